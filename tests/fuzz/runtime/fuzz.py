#!/usr/bin/env python3
"""The run-time fuzzer: runs generated programs (generate.py) in three ways
and compares what they do.

Each program runs in a scratch folder of its own, with the standard input
the generator chose:
  * fast: the release build as is;
  * plain: the release build with -infolevel debug, where every command runs
    unfused (its trace on standard error is not compared);
  * sanitized: the Address- and UndefinedBehaviorSanitizer build, under a
    memory limit.
All three must give the same standard output and exit code, and fast and
sanitized the same messages. A sanitizer report, a crash (a signal, or the
interpreter's own fault message), a time-out or a difference is a finding:
the program is kept in the findings folder with what went wrong.

A program whose fast run takes longer than HEAVY seconds is heavy: traced
and sanitized it could take minutes without anything being wrong (a trace
line per command; the sanitizer build's checks), so for it the plain run
is ZUB_TIER_TEST=plain without the trace and the sanitized run is left out.

usage: fuzz.py --release ZUB --asan ZUB [--seconds N] [--jobs N] [--seed N] [--out DIR]
Prints the figures at the end; exits 1 when there was any finding.
"""
import argparse
import concurrent.futures as cf
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import generate  # noqa: E402

TIME_LIMIT = 20          # seconds per run (the sanitizer build is slow)
PLAIN_TIME_LIMIT = 90    # the unfused run writes a trace line per command
HEAVY = 0.5              # seconds of the fast run past which a program is heavy
MEMORY_LIMIT = 2 << 30   # bytes of address space for the release build
CRASH_TEXTS = ("segmentation fault, cannot proceed", "floating point exception, cannot proceed")
# A run that ran out of memory: the release build under its address-space
# limit, the sanitizer build under its resident-size limit. The two limits
# are not the same, so such a program is counted, not compared.
MEMORY_TEXTS = ("Can't malloc", "hard rss limit exhausted", "allocator is out of memory",
                "requested allocation size")
SANITIZER_TEXTS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "AddressSanitizer:DEADLYSIGNAL")


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run(cmd, stdin, cwd, env, preexec, keep_stderr=True):
    try:
        p = subprocess.run(cmd, input=stdin.encode(), cwd=cwd, env=env, preexec_fn=preexec,
                           timeout=TIME_LIMIT if keep_stderr else PLAIN_TIME_LIMIT,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE if keep_stderr else subprocess.DEVNULL)
        return p.returncode, p.stdout, p.stderr or b""
    except subprocess.TimeoutExpired:
        return None, b"", b""


def scratch_run(cmd, text, stdin, env, preexec, keep_stderr=True):
    d = tempfile.mkdtemp(prefix="zubfuzz")
    try:
        with open(os.path.join(d, "prog.zub"), "w") as f:
            f.write(text)
        return run(cmd + ["prog.zub"], stdin, d, env, preexec, keep_stderr)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def check(seed, release, asan):
    text, stdin = generate(seed)
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(k, None)
    env.update(LC_ALL="C", TZ="UTC", QT_QPA_PLATFORM="offscreen")
    aenv = dict(env, ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:hard_rss_limit_mb=2048:abort_on_error=0",
                UBSAN_OPTIONS="print_stacktrace=1")
    started = time.monotonic()
    fast = scratch_run([release], text, stdin, env, limit_memory)
    heavy = fast[0] is not None and time.monotonic() - started > HEAVY
    if heavy:
        plain = scratch_run([release], text, stdin, dict(env, ZUB_TIER_TEST="plain"), limit_memory)
        san = None
    else:
        plain = scratch_run([release, "-infolevel", "debug"], text, stdin, env, limit_memory, keep_stderr=False)
        san = scratch_run([asan], text, stdin, aenv, no_core)
    problems = []
    memory = False
    runs = [("fast", fast), ("plain", plain)] + ([("sanitized", san)] if san else [])
    for name, (rc, out, err) in runs:
        e = err.decode("latin-1")
        if any(t in e for t in MEMORY_TEXTS):
            memory = True
            continue
        if rc is None:
            problems.append(("timeout", name))
        elif any(t in e for t in SANITIZER_TEXTS):
            problems.append(("sanitizer", name))
        elif rc < 0 or any(t in e for t in CRASH_TEXTS):
            problems.append(("crash", name))
    if memory:
        problems = [p for p in problems if p[0] == "sanitizer"]
        return seed, text, stdin, problems, runs, True, heavy
    if not problems:
        if (fast[0], fast[1]) != (plain[0], plain[1]) or (heavy and fast[2] != plain[2]):
            problems.append(("fast/plain", "output or exit code" + (", messages" if heavy else "")))
        if san and (fast[0], fast[1], fast[2]) != (san[0], san[1], san[2]):
            problems.append(("fast/sanitized", "output, messages or exit code"))
    return seed, text, stdin, problems, runs, False, heavy


def save(out, seed, text, stdin, problems, runs):
    os.makedirs(out, exist_ok=True)
    base = os.path.join(out, "seed-%d" % seed)
    with open(base + ".zub", "w") as f:
        f.write(text)
    with open(base + ".stdin", "w") as f:
        f.write(stdin)
    with open(base + ".txt", "w", encoding="latin-1") as f:
        f.write("problems: %r\n" % problems)
        for name, (rc, o, e) in runs:
            f.write("=== %s: exit %r\n--- stdout\n%s\n--- stderr\n%s\n" % (name, rc, o.decode("latin-1")[-4000:],
                                                                         e.decode("latin-1")[-8000:]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--release", required=True)
    ap.add_argument("--asan", required=True)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("--out", default="build-fuzz/runtime-findings")
    a = ap.parse_args()
    release, asan = os.path.abspath(a.release), os.path.abspath(a.asan)
    end = time.time() + a.seconds
    counts = {"programs": 0, "memory": 0, "sanitizer": 0, "crash": 0, "timeout": 0, "fast/plain": 0, "fast/sanitized": 0,
              "heavy": 0}
    seed = a.seed
    print("run-time fuzzer: first seed %d, %g s, %d jobs" % (a.seed, a.seconds, a.jobs), flush=True)
    with cf.ThreadPoolExecutor(a.jobs) as pool:
        pending = set()
        while True:
            while time.time() < end and len(pending) < a.jobs * 2:
                pending.add(pool.submit(check, seed, release, asan))
                seed += 1
            if not pending:
                break
            done, pending = cf.wait(pending, return_when=cf.FIRST_COMPLETED)
            for fut in done:
                s, text, stdin, problems, runs, memory, heavy = fut.result()
                counts["programs"] += 1
                counts["memory"] += memory
                counts["heavy"] += heavy
                kinds = set(k for k, _ in problems)
                for k in kinds:
                    counts[k] += 1
                if problems:
                    save(a.out, s, text, stdin, problems, runs)
                    print("finding: seed %d: %s" % (s, ", ".join("%s (%s)" % p for p in problems)), flush=True)
    print("programs %(programs)d (%(memory)d ran out of memory, %(heavy)d heavy), sanitizer reports %(sanitizer)d, crashes %(crash)d, time-outs %(timeout)d, "
          "fast/plain differences %(fast/plain)d, fast/sanitized differences %(fast/sanitized)d" % counts)
    found = sum(v for k, v in counts.items() if k not in ("programs", "memory", "heavy"))
    if found:
        print("findings kept in %s" % a.out)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
