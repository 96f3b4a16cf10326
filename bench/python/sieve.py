def main():
    n = 5000000
    flag = [0] * (n + 1)
    primes = 0
    for i in range(2, n + 1):
        if flag[i] == 0:
            primes += 1
            for j in range(i * i, n + 1, i):
                flag[j] = 1
    print(primes)

main()
