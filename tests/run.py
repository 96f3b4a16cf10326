#!/usr/bin/env python3
"""Runs one test file against the interpreter and compares what it printed.

Two kinds of file:

* A program, NAME.zub. Directives are comments written after `//`, usually
  on the very line whose output they describe:

      print 1 + 2            // expect: 3
      print "a";             // expect-noeol: a
      error "boom"           // expect-stderr: ---Error in NAME.zub, line 2: boom
                             // expect-stderr-match: ^---Dump: .*
      // expect-exit: 1          (default 0)
      // args: -infolevel note   (options before the file name)
      // argv: a b               (program arguments after the file name)
      // stdin: a line of input  (one line each; several lines accumulate)
      // env: NAME=value
      // timeout: 20             (seconds, default 10; stretched, see SLACK)
      // also-plain              (run again with -infolevel debug, where every
                                  command runs by its plain handler, and
                                  require the same stdout and exit code
                                  (stderr, the trace, is not compared); and
                                  with ZUB_TIER_TEST set to each mode of
                                  modes.py, requiring the same stdout, stderr
                                  and exit code)

  In `args`, `argv`, `stdin` and `env`, `{tmp}` stands for a fresh folder
  made for this run and removed after it (for files a program writes).

  `expect-match` / `expect-stderr-match` compare one line with a Python
  regular expression. Standard output and standard error are compared whole:
  every line must be expected, in order. The program runs in its own folder
  and is named by its base name, so messages read "in NAME.zub, line N".

* A command table, NAME.cli: cases separated by lines `=== title`.

      === version goes to stderr
      $ zub -version             command line (shell words); zub is the interpreter,
                                 zub-compress the compressor, {tmp} a fresh folder
      < a line of standard input
      > a line of standard output        (`>` alone: an empty line)
      ~> a regular expression for one line of standard output
      ! a line of standard error
      ~! a regular expression for one line of standard error
      >| text without a final newline    (last output line only)
      ? 1                        expected exit code (default 0)
      @ file.zub                 a file in {tmp}, its text in the lines below,
      | print 1                  one per `|` line
      % sh: shell command        run in {tmp} before the case (setup)
      % env: NAME=value
      % timeout: 20
      % tiers                    run the case again with ZUB_TIER_TEST set to
                                 each mode of modes.py, each in a fresh {tmp}:
                                 stdout, stderr and exit code must equal the
                                 fast run's
      % some                     the expected lines need only appear in this
                                 order, other lines between them (for output
                                 too long to list, compared whole by % tiers)
      % mask: REGEX              with % tiers: what the runs may differ in
      % skip-if: shell command   the case is skipped when the command succeeds

  `{tmp}` and `{src}` (the folder of the .cli file) are substituted in commands.
"""
import argparse
import atexit
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import modes

PROG_DIRECTIVE = re.compile(r"//\s*(expect-stderr-match|expect-stderr|expect-match|expect-noeol|expect-exit|expect|also-plain|args|argv|stdin|env|timeout)(?::\s?|\s*$)(.*)$")


class Expect:
    def __init__(self):
        self.out = []  # (kind, text) kind: 'lit', 're'
        self.err = []
        self.out_noeol = False
        self.exit = 0
        self.some = False  # the expected lines need only appear in order


def compare(label, got, expected, noeol=False):
    """Compare text `got` with the expected lines; return a list of problems."""
    problems = []
    if noeol:
        if got.endswith("\n"):
            problems.append(f"{label}: expected no newline at the end")
        lines = got.split("\n")
    else:
        if got and not got.endswith("\n"):
            problems.append(f"{label}: output does not end with a newline")
            lines = got.split("\n")
        else:
            lines = got.split("\n")[:-1] if got else []
    for i in range(max(len(lines), len(expected))):
        g = lines[i] if i < len(lines) else None
        e = expected[i] if i < len(expected) else None
        if e is None:
            problems.append(f"{label} line {i+1}: unexpected {g!r}")
        elif g is None:
            problems.append(f"{label} line {i+1}: missing {e[1]!r}")
        elif e[0] == "lit" and g != e[1]:
            problems.append(f"{label} line {i+1}: expected {e[1]!r}, got {g!r}")
        elif e[0] == "re" and not re.search(e[1], g):
            problems.append(f"{label} line {i+1}: {g!r} does not match /{e[1]}/")
    return problems


def compare_some(label, got, expected):
    """Each expected line must match a line of `got`, in order, with any
    lines between them."""
    lines, i = got.split("\n"), 0
    for kind, text in expected:
        while i < len(lines) and not (lines[i] == text if kind == "lit" else re.search(text, lines[i])):
            i += 1
        if i == len(lines):
            return [f"{label}: no line {'matching /' + text + '/' if kind == 're' else repr(text)} in order"]
        i += 1
    return []


# Every time limit is a guard against hangs, not a measure of speed: the
# sanitizer build on a machine loaded with other suites runs a program many
# times slower than alone, so each limit is stretched by this factor.
SLACK = 6


def run(cmd, stdin_text, cwd, env, timeout):
    try:
        p = subprocess.run(cmd, input=stdin_text.encode("latin-1"), cwd=cwd, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout * SLACK)
    except subprocess.TimeoutExpired as e:
        return None, (e.stdout or b"").decode("latin-1"), (e.stderr or b"").decode("latin-1")
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def check(title, rc, out, err, exp):
    problems = []
    if rc is None:
        problems.append("timed out")
    elif rc != exp.exit:
        problems.append(f"exit code {rc}, expected {exp.exit}")
    if exp.some:
        problems += compare_some("stdout", out, exp.out)
        problems += compare_some("stderr", err, exp.err)
    else:
        problems += compare("stdout", out, exp.out, exp.out_noeol)
        problems += compare("stderr", err, exp.err)
    if problems:
        print(f"FAIL {title}")
        for p in problems:
            print("   ", p)
        print("    --- stdout ---")
        print("    " + out.replace("\n", "\n    "))
        print("    --- stderr ---")
        print("    " + err.replace("\n", "\n    "))
        return False
    return True


# Programs announce their signatures on sockets in the runtime folder; each
# run of this script gets a private one, so that the same test run at the same
# time by another build or checkout cannot answer for this one's programs.
RUNTIME_DIR = None


def base_env():
    global RUNTIME_DIR
    if RUNTIME_DIR is None:
        RUNTIME_DIR = tempfile.mkdtemp(prefix="zubrun")
        atexit.register(shutil.rmtree, RUNTIME_DIR, True)
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = RUNTIME_DIR
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["LC_ALL"] = "C"
    env["TZ"] = env.get("TZ", "UTC")
    return env


def run_program(path, zub):
    exp = Expect()
    args, argv, stdin, timeout = [], [], [], 10
    also_plain = False
    env = base_env()
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            for m in PROG_DIRECTIVE.finditer(line):
                kind, text = m.group(1), m.group(2)
                if kind == "expect":
                    exp.out.append(("lit", text))
                elif kind == "expect-noeol":
                    exp.out.append(("lit", text))
                    exp.out_noeol = True
                elif kind == "expect-match":
                    exp.out.append(("re", text))
                elif kind == "expect-stderr":
                    exp.err.append(("lit", text))
                elif kind == "expect-stderr-match":
                    exp.err.append(("re", text))
                elif kind == "expect-exit":
                    exp.exit = int(text)
                elif kind == "args":
                    args += shlex.split(text)
                elif kind == "argv":
                    argv += shlex.split(text)
                elif kind == "stdin":
                    stdin.append(text + "\n")
                elif kind == "env":
                    k, _, v = text.partition("=")
                    env[k.strip()] = v
                elif kind == "timeout":
                    timeout = float(text)
                elif kind == "also-plain":
                    also_plain = True
                break  # one directive per comment
    cwd = os.path.dirname(os.path.abspath(path))

    def once(mode, extra=(), slack=1):
        """One run with folders of its own; mode None is the fast run."""
        e = dict(env)
        with modes.private_folders(e) as folders:
            tmp = folders[0][0]
            sub = lambda t: t.replace("{tmp}", tmp)
            e = {k: sub(v) for k, v in e.items()}
            if mode:
                e["ZUB_TIER_TEST"] = mode
            cmd = [zub] + [sub(a) for a in args] + list(extra) + [os.path.basename(path)] + [sub(a) for a in argv]
            rc, out, err = run(cmd, sub("".join(stdin)), cwd, e, timeout * slack)
            return rc, out, err, folders

    rc, out, err, base_folders = once(None)
    ok = check(os.path.basename(path), rc, out, err, exp)
    if not ok or not also_plain:
        return ok
    def masked_once(mode):
        r, o, e, folders = once(mode, slack=3) if mode else (rc, out, err, base_folders)
        return r, modes.masked(o, folders), modes.masked(e, folders)

    # the run under the debug trace goes on beside the modes
    with ThreadPoolExecutor(max_workers=1) as pool:
        debug_run = pool.submit(once, None, ["-infolevel", "debug"], 6)
        problems = modes.differences(modes.run_modes(masked_once))
        rc2, out2, _, _ = debug_run.result()
    if rc2 != rc or out2 != out:
        print(f"FAIL {os.path.basename(path)}: unfused run (-infolevel debug) differs")
        print(f"    exit code {rc2}, expected {rc}")
        print("    --- stdout ---")
        print("    " + out2.replace("\n", "\n    "))
        return False
    if problems:
        print(f"FAIL {os.path.basename(path)}")
        print("\n".join("    " + p for p in problems))
        return False
    return True


def run_cli(path, zub, compress):
    src = os.path.dirname(os.path.abspath(path))
    cases, cur = [], None
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("==="):
                cur = {"title": line[3:].strip(), "lines": []}
                cases.append(cur)
            elif cur is not None:
                cur["lines"].append(line)
    return all([run_case(case, zub, compress, src) for case in cases])


def run_case(case, zub, compress, src):
    exp = Expect()
    cmd, stdin, setup, timeout = None, [], [], 10
    files, curfile, envs = {}, None, []
    tiers, masks, skip_if = False, [], None

    for line in case["lines"]:
        if line.startswith("$ "):
            cmd = line[2:]
        elif line.startswith("< ") or line == "<":
            stdin.append(line[2:] + "\n")
        elif line.startswith("~> "):
            exp.out.append(("re", line[3:]))
        elif line.startswith(">| "):
            exp.out.append(("lit", line[3:]))
            exp.out_noeol = True
        elif line.startswith("> ") or line == ">":
            exp.out.append(("lit", line[2:]))
        elif line.startswith("~! "):
            exp.err.append(("re", line[3:]))
        elif line.startswith("! ") or line == "!":
            exp.err.append(("lit", line[2:]))
        elif line.startswith("? "):
            exp.exit = int(line[2:])
        elif line.startswith("@ "):
            curfile = line[2:].strip()
            files[curfile] = []
        elif line.startswith("| ") or line == "|":
            files[curfile].append(line[2:])
        elif line.startswith("% sh: "):
            setup.append(line[6:])
        elif line.startswith("% env: "):
            envs.append(line[7:].partition("="))
        elif line.startswith("% timeout: "):
            timeout = float(line[11:])
        elif line == "% tiers":
            tiers = True
        elif line == "% some":
            exp.some = True
        elif line.startswith("% mask: "):
            masks.append(line[8:])
        elif line.startswith("% skip-if: "):
            skip_if = line[11:]

    def once(mode):
        """The case with folders of its own; mode None is the fast run."""
        env = base_env()
        with modes.private_folders(env) as folders:
            tmp = folders[0][0]
            subst = lambda s: s.replace("{tmp}", tmp).replace("{src}", src)
            for k, _, v in envs:
                env[k.strip()] = subst(v)
            if mode:
                env["ZUB_TIER_TEST"] = mode
            for name, lines in files.items():
                with open(os.path.join(tmp, name), "w", encoding="latin-1") as f:
                    f.write("\n".join(lines) + ("\n" if lines else ""))
            env["ZUB"] = zub
            env["ZUB_COMPRESS"] = compress or ""
            for s in setup:
                subprocess.run(subst(s), shell=True, cwd=tmp, env=env, check=False)
            words = shlex.split(subst(cmd))
            if words and words[0] == "zub":
                words[0] = zub
            elif words and words[0] == "zub-compress":
                words[0] = compress
            rc, out, err = run(words, "".join(stdin), tmp, env, timeout * (3 if mode else 1))
            return rc, out, err, folders

    if skip_if and subprocess.run(skip_if, shell=True, env=dict(base_env(), ZUB=zub),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        print(f"skipped {case['title']}: {skip_if}")
        return True
    if not tiers:
        rc, out, err, _ = once(None)
        return check(case["title"], rc, out, err, exp)
    runs = modes.run_modes(lambda m: once(m))
    rc, out, err, _ = runs[0][1]
    if not check(case["title"], rc, out, err, exp):
        return False
    problems = modes.differences([(m, (r[0], modes.masked(r[1], r[3], masks), modes.masked(r[2], r[3], masks)))
                                  for m, r in runs])
    if problems:
        print(f"FAIL {case['title']}")
        print("\n".join("    " + p for p in problems))
        return False
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub", required=True)
    ap.add_argument("--compress")
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    ok = True
    for path in a.files:
        if path.endswith(".cli"):
            ok &= run_cli(path, os.path.abspath(a.zub), a.compress and os.path.abspath(a.compress))
        else:
            ok &= run_program(path, os.path.abspath(a.zub))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
