#!/usr/bin/env python3
"""Starts "$ZUB" PROGRAM with its standard output in out.txt (or on a
pseudo-terminal with --pty) and an open, empty standard input, waits DELAY
seconds, sends SIGNAL (none for "-"), then prints the exit status (the
shell's form: 128 + signal number when killed) and what reached the output.

usage: kill_run.py [--pty] PROGRAM DELAY SIGNAL
"""
import os
import pty
import select
import signal
import subprocess
import sys
import time

args = sys.argv[1:]
use_pty = args[0] == "--pty"
if use_pty:
    args = args[1:]
prog, delay, sig = args[0], float(args[1]), args[2]
r, w = os.pipe()
if use_pty:
    master, slave = pty.openpty()
    p = subprocess.Popen([os.environ["ZUB"], prog], stdin=r, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    seen = b""
    end = time.time() + delay
    while time.time() < end:
        ready, _, _ = select.select([master], [], [], max(0, end - time.time()))
        if ready:
            try:
                seen += os.read(master, 4096)
            except OSError:
                break
    print("seen before the signal: %r" % seen.decode("latin-1").replace("\r\n", "\n"))
else:
    with open("out.txt", "w") as f:
        p = subprocess.Popen([os.environ["ZUB"], prog], stdin=r, stdout=f, stderr=subprocess.DEVNULL)
        time.sleep(delay)
if sig != "-":
    p.send_signal(getattr(signal, "SIG" + sig))
rc = p.wait()
os.close(w)
print("status %d" % (128 - rc if rc < 0 else rc))
if not use_pty:
    sys.stdout.write(open("out.txt").read())
