
def main():
    a = ""
    for i in range(1, 1000001):
        a = a + chr(97 + i % 26)
    n = 0
    p = 0
    while True:
        p = a.find("xyz", p)
        if p < 0:
            break
        n += 1
        p += 1
    c = 0
    for i in range(0, 500000):
        if a[i:i + 2] == "ab":
            c += 1
    print(len(a), n, c)

main()
