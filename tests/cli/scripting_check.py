#!/usr/bin/env python3
"""Drives programs that receive scripting messages, and clients of their
socket, for scripting.cli. Runs in the case's folder, with the runtime
folder run/ (XDG_RUNTIME_DIR) made private here; "$ZUB" is the interpreter.

usage: scripting_check.py CASE    (slow, unconfirmed, burst, folder, link)
Prints what the programs printed and what the clients saw.
"""
import glob
import os
import socket
import struct
import subprocess
import sys
import threading
import time

ZUB = os.environ["ZUB"]
ENV = dict(os.environ, XDG_RUNTIME_DIR=os.path.abspath("run"), QT_QPA_PLATFORM="offscreen")

# A receiver: opens its window, says it is ready, then collects the
# scripting texts until it has `want` of them or `polls` polls went by, and
# prints them (or their number) before it ends.
RECEIVER = '''// MIMETYPE "%(sig)s"
window open 0,0 to 100,100, "win", "Receiver"
m$ = message$
open #1, "%(name)s.ready", "w" : close #1
n = 0 : t = 0 : all$ = ""
repeat
  m$ = message$
  p = instr(m$, "_Scripting:")
  while (p > 0)
    n = n + 1
    q = instr(m$, "|", p)
    if %(show)d all$ = all$ + mid$(m$, p + 11, q - p - 11) + " "
    p = instr(m$, "_Scripting:", q)
  wend
  t = t + 1
until (n >= %(want)d or t > %(polls)d)
if %(show)d then print all$ else print n endif
exit
'''


def receiver(name, sig, want, polls, show=1):
    with open(name + ".zub", "w") as f:
        f.write(RECEIVER % dict(sig=sig, name=name, want=want, polls=polls, show=show))
    p = subprocess.Popen([ZUB, name + ".zub"], env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for _ in range(400):
        if os.path.exists(name + ".ready"):
            break
        time.sleep(0.025)
    return p


def finish(p):
    out, err = p.communicate(timeout=30)
    sys.stdout.write(out)
    for line in err.splitlines():
        print("stderr: " + line.replace(os.path.abspath("."), "{tmp}").replace("/tmp/zub-%d" % os.getuid(), "/tmp/zub-UID"))
    print("status %d" % p.returncode)


def send(sig, text):
    r = subprocess.run([ZUB, "-execute", 'print message send "%s", "%s"' % (sig, text)], env=ENV,
                       stdout=subprocess.PIPE, text=True, timeout=30)
    return r.stdout.strip()


def connect(sock_glob):
    path = glob.glob(sock_glob)[0]
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    return s


def case_slow():
    # a client that declares 30 bytes and sends one a second holds up
    # neither other senders nor the receiver's exit
    sig = "application/x-vnd.zub-test-slow"
    p = receiver("slow", sig, 1, 300)
    c = connect("run/zub/*.sock")
    c.send(struct.pack("=I", 30))

    def trickle():
        try:
            for _ in range(29):
                c.send(b"a")
                time.sleep(0.5)
        except OSError:
            pass
    t = threading.Thread(target=trickle, daemon=True)
    t.start()
    time.sleep(0.2)
    start = time.time()
    print("quick send:", send(sig, "quick"))
    finish(p)
    print("receiver done within 3 s:", time.time() - start < 3)


def case_unconfirmed():
    # a sender that got its answer but never confirmed it (as one that gave
    # up waiting does) has nothing delivered
    sig = "application/x-vnd.zub-test-unconfirmed"
    p = receiver("unconfirmed", sig, 1, 100)
    c = connect("run/zub/*.sock")
    c.send(struct.pack("=I", 4) + b"lost")
    print("answer to the unconfirmed text:", c.recv(1)[0])
    c.close()
    print("confirmed send:", send(sig, "kept"))
    finish(p)


def case_burst():
    # 24 senders of 200 messages each at once: every send succeeds
    sig = "application/x-vnd.zub-test-burst"
    p = receiver("burst", sig, 24 * 200, 1500, show=0)
    with open("sender.zub", "w") as f:
        f.write('for i = 1 to 200\n  r = message send "%s", "m"\n  if r <> 0 print "failed ", r\nnext i\n' % sig)
    senders = [subprocess.Popen([ZUB, "sender.zub"], env=ENV, stdout=subprocess.PIPE, text=True) for _ in range(24)]
    failures = sum(len(s.communicate(timeout=60)[0].split("\n")) - 1 for s in senders)
    print("failed sends:", failures)
    finish(p)


def case_folder():
    # the runtime folder is open to others: the receiver says so once and
    # listens in a private folder of its own, where senders find it
    os.chmod("run/zub", 0o755)
    sig = "zub.test.folder"
    p = receiver("folder", sig, 1, 100)
    print("send:", send(sig, "found"))
    finish(p)


def case_link():
    # the socket's name in the runtime folder is a link to another
    # program's socket: the receiver refuses it and listens elsewhere, and a
    # sender never follows the link, so the other program gets nothing
    decoy = receiver("decoy", "zub.test.decoy", 1, 60)
    os.symlink("zub.test.decoy.sock", "run/zub/zub.test.link.sock")
    p = receiver("link", "zub.test.link", 1, 100)
    print("send:", send("zub.test.link", "right"))
    finish(p)
    print("decoy:")
    finish(decoy)


os.makedirs("run/zub", mode=0o700, exist_ok=True)
os.chmod("run", 0o700)
os.chmod("run/zub", 0o700)
globals()["case_" + sys.argv[1]]()
