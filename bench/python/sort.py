
def main():
    n = 2000000
    flag = [0] * (n + 1)
    count = 0
    for i in range(2, n + 1):
        if flag[i] == 0:
            count += 1
            for j in range(i * i, n + 1, i):
                flag[j] = 1
    m = 100000
    a = [0] * (m + 1)
    seed = 42
    for i in range(1, m + 1):
        seed = (seed * 1103515245 + 12345) % 2147483648
        a[i] = seed
    gap = m // 2
    while gap > 0:
        for i in range(gap + 1, m + 1):
            t = a[i]
            j = i
            while j > gap and a[j - gap] > t:
                a[j] = a[j - gap]
                j = j - gap
            a[j] = t
        gap //= 2
    ok = 1
    for i in range(2, m + 1):
        if a[i - 1] > a[i]:
            ok = 0
    print(count, ok)

main()
