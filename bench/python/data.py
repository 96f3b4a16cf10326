
def main():
    data = [1, "one", 2, "two", 3, "three", 4, "four", 5, "five",
            6, "six", 7, "seven", 8, "eight", 9, "nine", 10, "ten"]
    s = 0
    for k in range(200000):
        pos = 0
        for j in range(10):
            a = data[pos]; b = data[pos + 1]; pos += 2
            s += a + len(b)
    print(s)

main()
