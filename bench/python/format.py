
def main():
    s = 0
    for i in range(1, 100001):
        a = "%10.3f" % (i / 7)
        b = "%8.2f" % (i * 0.75)
        s += len(a) + len(b)
        print("%8.3f" % (i / 30))
    print(s)

main()
