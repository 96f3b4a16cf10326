"""Runs the interpreter on a terminal of its own and reads that terminal back.

A test script imports this module, starts a program with `Term.start`, types
keys with `keys`, waits for text with `wait_for` and reads the screen with
`screen` (plain text) or `cells` (character, colours and reverse of every
cell). The program runs under a private tmux server, inside a small shell
script that records the terminal modes before and after the interpreter and
prints BEFORE and AFTER around it, so a test can see that the user's terminal
came back: the same modes, the normal screen, a visible cursor.

Scripts are run as `python3 test_x.py --zub PATH`.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

COLOURS = {30: "black", 31: "red", 32: "green", 33: "yellow", 34: "blue", 35: "magenta", 36: "cyan", 37: "white"}


def arguments():
    p = argparse.ArgumentParser()
    p.add_argument("--zub", required=True)
    return p.parse_args()


class Failure(Exception):
    pass


class Term:
    def __init__(self, zub, width=80, height=24):
        if not shutil.which("tmux"):
            raise Failure("tmux is not installed (scripts/deps installs it)")
        self.zub = os.path.abspath(zub)
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="zubterm-")
        self.socket = f"zubterm-{os.getpid()}-{id(self)}"

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                           capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def start(self, program, args="", env=""):
        """env: NAME=value words for the interpreter's environment."""
        with open(os.path.join(self.dir, "prog.zub"), "w") as f:
            f.write(program)
        with open(os.path.join(self.dir, "run.sh"), "w") as f:
            f.write("trap : INT QUIT\n"
                    "stty -g > before.txt\n"
                    "echo BEFORE\n"
                    f"env {env} '{self.zub}' {args} prog.zub 2> stderr.txt\n"
                    "echo $? > status.txt\n"
                    "stty -g > after.txt\n"
                    "echo AFTER\n"
                    "exec sleep 600\n")
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-s", "t",
                  "-c", self.dir, "sh run.sh")
        self.tmux("set-option", "-t", "t", "status", "off")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t").split("\n")

    def info(self, fmt):
        return self.tmux("display-message", "-p", "-t", "t", fmt).strip()

    def wait_for(self, pred, what, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if pred():
                return
            time.sleep(0.05)
        raise Failure(f"timed out waiting for {what}; screen:\n" + "\n".join(self.screen()))

    def wait_text(self, text, timeout=30):
        self.wait_for(lambda: any(text in line for line in self.screen()), repr(text), timeout)

    def finished(self):
        return os.path.exists(os.path.join(self.dir, "after.txt"))

    def wait_end(self, timeout=30):
        self.wait_for(lambda: self.finished() and any("AFTER" in l for l in self.screen()),
                      "the interpreter to end", timeout)

    def file(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def check_restored(self):
        """The user's terminal is back: modes, normal screen, visible cursor."""
        self.wait_end()
        expect(self.file("before.txt") == self.file("after.txt"), "terminal modes restored")
        expect(self.info("#{alternate_on}") == "0", "normal screen restored")
        expect(self.info("#{cursor_flag}") == "1", "cursor visible again")
        text = self.screen()
        expect(any("BEFORE" in l for l in text), "the shell's screen is back")

    def cells(self):
        """Rows of (char, fg, bg, reverse) from the pane's escape sequences."""
        raw = self.tmux("capture-pane", "-p", "-e", "-t", "t").split("\n")
        rows = []
        for line in raw:
            fg, bg, rev = "default", "default", False
            row = []
            i = 0
            while i < len(line):
                m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
                if m:
                    codes = [int(c) if c else 0 for c in m.group(1).split(";")]
                    for c in codes:
                        if c == 0:
                            fg, bg, rev = "default", "default", False
                        elif c == 7:
                            rev = True
                        elif c == 27:
                            rev = False
                        elif 30 <= c <= 37:
                            fg = COLOURS[c]
                        elif c == 39:
                            fg = "default"
                        elif 40 <= c <= 47:
                            bg = COLOURS[c - 10]
                        elif c == 49:
                            bg = "default"
                    i += len(m.group(0))
                    continue
                if line[i] == "\x1b":  # other sequences carry no cell
                    m = re.match(r"\x1b[\[\]][^a-zA-Z]*[a-zA-Z]", line[i:])
                    i += len(m.group(0)) if m else 1
                    continue
                row.append((line[i], fg, bg, rev))
                i += 1
            rows.append(row)
        return rows

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)


def expect(cond, what):
    if not cond:
        raise Failure("expected: " + what)


def main(test):
    """Runs test(term) with a fresh terminal and reports the outcome."""
    args = arguments()
    term = Term(args.zub)
    try:
        test(term)
    except Failure as e:
        print("FAILED:", e)
        try:
            print("stderr of the interpreter:\n" + term.file("stderr.txt"))
        except OSError:
            pass
        term.close()
        sys.exit(1)
    term.close()
    print("passed")
