def main():
    t = "the quick brown fox jumps over the lazy dog"
    n = 0
    for i in range(1, 1000001):
        p = i % 39 + 1
        w = t[p - 1:p + 4]
        if t.find(w) + 1 == p:
            n += 1
        if w.upper() == "QUICK":
            n += len(w[:2])
        if w[-1:] == " ":
            n += 3
    print(n)

main()
