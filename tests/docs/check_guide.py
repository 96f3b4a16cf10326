#!/usr/bin/env python3
"""Runs the code blocks of a markdown document and checks what they print.

A fenced block whose info string starts with `zub` is a program. The blocks
that follow it directly (only blank lines between) say what it does:

    ```input        its standard input
    ```drive        a zub-drive script: the program runs under zub-drive,
                    which performs these user steps (needs --drive)
    ```output       its standard output, exactly
    ```stderr       its standard error, exactly

A program without an output block must compile (`zub -check`). Words after
`zub` in the info string:

    file=NAME       not a program: the text is written to NAME beside the next
                    program (a library to import, a data file to read)
    exit=N          the expected exit code (default 0)
    pending         only compiled, not run: its statements are not available
                    in this build yet (counted and reported as pending)
    norun           never run (interactive programs, the terminal)

Programs run in a fresh folder as prog.zub, with Qt's offscreen platform, so
windows open headless. Usage: check_guide.py --zub PATH [--drive PATH] FILE.md
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(.*)$")


def blocks(text):
    """(line, info, body) for every fenced block, in order."""
    out = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m and m.group(1).strip():
            start, info, body = i + 1, m.group(1).strip(), []
            i += 1
            while i < len(lines) and lines[i] != "```":
                body.append(lines[i])
                i += 1
            out.append((start, info, "\n".join(body) + "\n" if body else "", i))
        i += 1
    return out, lines


def programs(text):
    """Each program with its attached blocks and pending files."""
    found, lines = blocks(text)
    result = []
    files = {}
    k = 0
    while k < len(found):
        line, info, body, end = found[k]
        words = info.split()
        k += 1
        if words[0] != "zub":
            continue
        opts = dict(w.split("=", 1) if "=" in w else (w, True) for w in words[1:])
        if "file" in opts:
            files[opts["file"]] = body
            continue
        prog = {"line": line, "text": body, "opts": opts, "files": files}
        files = {}
        # blocks directly after this one (separated by blank lines only)
        while k < len(found):
            nline, ninfo, nbody, nend = found[k]
            between = lines[end + 1:nline - 1]
            if any(l.strip() for l in between) or ninfo not in ("input", "drive", "output", "stderr"):
                break
            prog[ninfo] = nbody
            end = nend
            k += 1
        result.append(prog)
    return result


def run(zub, prog, drive=None):
    d = tempfile.mkdtemp(prefix="zubguide-")
    try:
        for name, body in prog["files"].items():
            with open(os.path.join(d, name), "w") as f:
                f.write(body)
        with open(os.path.join(d, "prog.zub"), "w") as f:
            f.write(prog["text"])
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        check = ("output" not in prog and "stderr" not in prog) or "pending" in prog["opts"]
        args = [zub, "-check", "prog.zub"] if check else [zub, "prog.zub"]
        if "drive" in prog and not check:
            with open(os.path.join(d, "script.txt"), "w") as f:
                f.write(prog["drive"])
            args = [drive, "script.txt", "prog.zub"]
        try:
            r = subprocess.run(args, cwd=d, input=prog.get("input", "").encode(), env=env,
                               capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return ["timed out after 30 s"]
        out, err = r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")
        problems = []
        want_exit = 0 if check else int(prog["opts"].get("exit", 0))
        if r.returncode != want_exit and not (want_exit < 0 and r.returncode == 256 + want_exit):
            problems.append(f"exit code {r.returncode}, expected {want_exit}")
        if check:
            # -check also notes changed behaviour of some forms: warnings only
            errors = [l for l in err.splitlines() if not l.startswith("---Warning")]
            if errors or r.returncode:
                problems.append("does not compile:\n" + err)
        else:
            if out != prog.get("output", ""):
                problems.append("standard output differs\n--- expected\n" + prog.get("output", "")
                                + "--- got\n" + out)
            if err != prog.get("stderr", ""):
                problems.append("standard error differs\n--- expected\n" + prog.get("stderr", "")
                                + "--- got\n" + err)
        return problems
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--zub", required=True)
    p.add_argument("--drive")
    p.add_argument("file")
    a = p.parse_args()
    a.zub = os.path.abspath(a.zub)
    if a.drive:
        a.drive = os.path.abspath(a.drive)
    with open(a.file) as f:
        progs = programs(f.read())
    failed = ran = pending = 0
    for prog in progs:
        if "norun" in prog["opts"]:
            continue
        if "drive" in prog and not a.drive:
            continue
        if "pending" in prog["opts"]:
            pending += 1
        else:
            ran += 1
        problems = run(a.zub, prog, a.drive)
        if problems:
            failed += 1
            print(f"{a.file}:{prog['line']}: " + "\n".join(problems))
    print(f"{ran} blocks run, {failed} failed, {pending} pending (only compiled: widgets not in this build)")
    sys.exit(1 if failed or not ran else 0)


if __name__ == "__main__":
    main()
