def f0(x): return x
def f1(x): return 2 * x
def f2(x): return 3 * x

def main():
    g = globals()
    s = 0
    for i in range(1, 300001):
        s += g["f" + str(i % 3)](i)
    print(s)

main()
