
def main():
    s = 0
    for i in range(1, 10000001):
        x = i * 2 + 1
        if x > 100:
            s = s + x / 3
        else:
            s = s - 1
    print(int(s))

main()
