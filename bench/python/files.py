
def main():
    name = "/tmp/py_bench_files.txt"
    with open(name, "w") as f:
        for i in range(1, 500001):
            f.write("line " + str(i) + "\n")
    n = t = 0
    with open(name) as f:
        for l in f:
            n += 1
            t += len(l.rstrip("\n"))
    print(n, t)

main()
