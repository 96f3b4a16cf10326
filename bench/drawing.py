#!/usr/bin/env python3
"""Drawing benchmarks, headless: the cost of appending 100,000 drawing
records to a view and of painting them once, and the time and peak memory
of animating frames of a bitmap drawn onto a view. Each figure is the
median of several runs, taken as the difference between a program and its
baseline, so that start-up and the interpreter's own loop do not count.

    bench/drawing.py [--zub build/zub] [--runs 5]
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from run import launcher  # noqa: E402


def run(zub, prog, args, runs):
    times, mems = [], []
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for _ in range(runs):
        p = subprocess.run([launcher(), zub, os.path.join(HERE, "drawing", prog)] + args,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd="/tmp", env=env)
        m = [l for l in p.stderr.decode(errors="replace").splitlines() if l.startswith("MEASURE ")]
        t, rss, rc = m[-1].split()[1:]
        if int(rc) != 0:
            sys.exit(f"{prog} {' '.join(args)}: exit {rc}")
        times.append(float(t) * 1000)
        mems.append(int(rss) / 1024.0)
    return statistics.median(times), max(mems)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub", default=os.path.join(HERE, "..", "build", "zub"))
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    zub = os.path.abspath(a.zub)
    n = "100000"
    loop, _ = run(zub, "records.zub", [n, "loop", "none"], a.runs)
    draw, _ = run(zub, "records.zub", [n, "draw", "none"], a.runs)
    show, _ = run(zub, "records.zub", [n, "draw", "show"], a.runs)
    paint, _ = run(zub, "records.zub", [n, "draw", "paint"], a.runs)
    print(f"appending {n} records: {draw - loop:.1f} ms (the loop alone: {loop:.1f} ms)")
    print(f"showing them: {show - draw:.1f} ms; painting all of them again: {paint - show:.1f} ms")
    for frames in ("100", "1000"):
        t, mem = run(zub, "animation.zub", [frames], a.runs)
        print(f"animating {frames} frames: {t:.1f} ms, peak {mem:.1f} MB")


if __name__ == "__main__":
    main()
