def main():
    a = ""
    for i in range(1, 200001):
        a += str(i % 10) + ","
    b = ""
    for i in range(1, 200001):
        b += a[i - 1]
    c = [""] * 10
    for i in range(1, 200001):
        c[i % 10] += "ab"
    print(len(a), len(b), len(c[3]), b[199989:199999])

main()
