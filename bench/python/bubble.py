def main():
    m = 3000
    a = [0] * (m + 1)
    seed = 42
    for i in range(1, m + 1):
        seed = (seed * 16807) % 2147483647
        a[i] = seed
    for i in range(m - 1, 0, -1):
        for j in range(1, i + 1):
            if a[j] > a[j + 1]:
                a[j], a[j + 1] = a[j + 1], a[j]
    ok = 1
    for i in range(2, m + 1):
        if a[i - 1] > a[i]:
            ok = 0
    print(ok, a[1], a[m])

main()
