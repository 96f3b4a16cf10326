#!/usr/bin/env python3
"""Runs every benchmark with zub and with each peer interpreter installed
(Lua 5.4, Python 3, Gambas 3) and prints a table of median wall times,
peak resident memory, and zub's ratio to the fastest peer. LuaJIT's
interpreter (`luajit -joff`, running the Lua programs) is shown beside them
when it is installed but does not count as a peer. Before timing, each
program runs once and its output must equal zub's (white space aside).

    bench/run.py [--zub build/zub] [--runs 5] [NAME ...]
"""
import argparse
import atexit
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = [("lua", "lua5.4", "lua"), ("python", "python3", "py"), ("gambas", "gbs3", "gbs")]
# shown for reference, not a peer: (column, command, source folder, extension)
REFERENCE = [("luajit -joff", ["luajit", "-joff"], "lua", "lua")]


def output(cmd):
    """The program's standard output with all white space removed (peers
    separate printed items differently), or None when it fails."""
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd="/tmp")
    if p.returncode != 0:
        return None
    return b"".join(p.stdout.split())


_launcher = []


def launcher():
    """Compiles the small launcher that measures one run, once per run of
    this script, into a folder of its own (several runs at once on one
    machine must not rebuild each other's)."""
    if not _launcher:
        folder = tempfile.mkdtemp(prefix="zub_bench_")
        atexit.register(shutil.rmtree, folder, True)
        exe = os.path.join(folder, "measure")
        subprocess.run(["cc", "-O2", "-o", exe, os.path.join(HERE, "measure.c")], check=True)
        _launcher.append(exe)
    return _launcher[0]


def measure(cmd, runs):
    times, mems = [], []
    for _ in range(runs):
        p = subprocess.run([launcher()] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd="/tmp")
        lines = p.stderr.decode(errors="replace").strip().splitlines()
        m = [l for l in lines if l.startswith("MEASURE ")]
        if not m:
            return None, None, lines[-1:] or ["no measurement"]
        t, rss, rc = m[-1].split()[1:]
        if int(rc) != 0:
            other = [l for l in lines if not l.startswith("MEASURE ")]
            return None, None, other[-1:] or ["exit " + rc]
        times.append(float(t))
        mems.append(int(rss) / 1024.0)
    return statistics.median(times), max(mems), None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub", default=os.path.join(HERE, "..", "build", "zub"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    names = a.names or sorted(f[:-4] for f in os.listdir(os.path.join(HERE, "zub")) if f.endswith(".zub"))
    peers = [(n, [shutil.which(exe)], n, ext, True) for n, exe, ext in PEERS if shutil.which(exe)]
    peers += [(n, [shutil.which(cmd[0])] + cmd[1:], folder, ext, False)
              for n, cmd, folder, ext in REFERENCE if shutil.which(cmd[0])]
    head = ["benchmark", "zub"] + [p[0] for p in peers] + ["zub / fastest peer"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for name in names:
        runs = a.runs * 4 if name == "startup" else a.runs
        row = [name]
        zcmd = [os.path.abspath(a.zub), os.path.join(HERE, "zub", name + ".zub")]
        zout = output(zcmd)
        zt, zm, zerr = measure(zcmd, runs)
        row.append(f"{zt*1000:.1f} ms, {zm:.1f} MB" if zt is not None else "failed: " + " ".join(zerr))
        best = None
        for pname, cmd, folder, ext, counts in peers:
            src = os.path.join(HERE, folder, name + "." + ext)
            if not os.path.exists(src):
                row.append("-")
                continue
            if output(cmd + [src]) != zout:
                row.append("failed" if output(cmd + [src]) is None else "differs")
                continue
            t, m, err = measure(cmd + [src], runs)
            if t is None:
                row.append("failed")
                continue
            row.append(f"{t*1000:.1f} ms, {m:.1f} MB")
            if counts:
                best = t if best is None else min(best, t)
        row.append(f"{zt/best:.2f}" if zt is not None and best else "-")
        print("| " + " | ".join(row) + " |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
