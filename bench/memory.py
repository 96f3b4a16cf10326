#!/usr/bin/env python3
"""Checks that memory stays flat over long runs: runs each part of
memory.zub (string building, calls with locals, arrays dimensioned again,
files opened and closed, execute and compile) at N and at 10 N passes and
compares the peak resident memory of the two runs. A part whose peak grows
by more than the margin is reported and the exit status is 1.

    bench/memory.py [--zub build/zub] [--passes 1000] [--margin-kb 512] [PART ...]
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run  # noqa: E402  (the launcher that measures one run)
PARTS = ["strings", "calls", "arrays", "files", "execute", "all"]


def peak_kb(zub, passes, part, scratch):
    """Runs one part and returns its peak resident memory in kilobytes,
    measured by the benchmarks' own launcher (a child of this script
    would count the script's memory in its peak)."""
    _, mb, err = run.measure([zub, os.path.join(HERE, "memory.zub"), str(passes), part, scratch], 1)
    if err:
        sys.exit("%d passes of %s: %s" % (passes, part, err[0]))
    return int(round(mb * 1024))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub", default="build/zub")
    ap.add_argument("--passes", type=int, default=1000)
    ap.add_argument("--margin-kb", type=int, default=512)
    ap.add_argument("parts", nargs="*", default=PARTS)
    args = ap.parse_args()
    zub = os.path.abspath(args.zub)
    n = args.passes
    grew = []
    with tempfile.TemporaryDirectory(prefix="zub_memory_") as folder:
        scratch = os.path.join(folder, "scratch.txt")
        print("| part | %d passes | %d passes | growth |" % (n, 10 * n))
        print("|---|---|---|---|")
        for part in args.parts:
            if part not in PARTS:
                sys.exit("unknown part %s (one of %s)" % (part, ", ".join(PARTS)))
            small = peak_kb(zub, n, part, scratch)
            large = peak_kb(zub, 10 * n, part, scratch)
            print("| %s | %d KB | %d KB | %+d KB |" % (part, small, large, large - small))
            if large - small > args.margin_kb:
                grew.append(part)
    if grew:
        print("memory grows with the number of passes: " + ", ".join(grew))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
