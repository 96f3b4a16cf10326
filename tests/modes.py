"""Runs one program under every mode of the fast path and compares the runs.

The fast run (no ZUB_TIER_TEST) is the reference; ZUB_TIER_TEST=plain runs
every command by its plain handler, =step hands back to the plain loop at
every chance, =random:SEED at seeded random points. Standard output,
standard error and exit code must be byte-identical in every mode, once
what differs from run to run whatever the mode is masked: the timing
figures of the statistics line, the fresh folder a run is given, and what
a case names with `masks` (a regular expression per figure).

Used by run.py (`// also-plain` programs, `% tiers` cases of the command
tables) and by fuzz/tiers.py.
"""
import difflib
import re
import shutil
import tempfile
from concurrent.futures import ThreadPoolExecutor

MODES = ["plain", "step", "random:1", "random:2"]
TIMING = re.compile(r"compilation time \d+ second\(s\), execution \d+")


def masked(text, folders=(), masks=()):
    """`folders`: (path, name) of the run's own folders, shown by name."""
    text = TIMING.sub("compilation time N second(s), execution N", text or "")
    for path, name in folders:
        text = text.replace(path, name)
    for m in masks:
        text = re.sub(m, "<masked>", text)
    return text


class private_folders:
    """A fresh {tmp} for one run and a runtime folder of its own, where a
    program announces its signature (runs side by side must not meet
    there): `with private_folders(env) as folders`, env gaining
    XDG_RUNTIME_DIR; folders[0][0] is the {tmp} path."""

    def __init__(self, env):
        self.env = env

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="zubtest")
        self.runtime = tempfile.mkdtemp(prefix="zubrun")
        self.env["XDG_RUNTIME_DIR"] = self.runtime
        return [(self.tmp, "{tmp}"), (self.runtime, "{runtime}")]

    def __exit__(self, *exc):
        shutil.rmtree(self.tmp, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)


def run_modes(run_once, modes=MODES):
    """run_once(mode) -> (exit code, stdout, stderr), already masked, mode
    None being the fast run; returns [(mode, result)], the fast run first.
    The modes run side by side: each run must bring its own folders (see
    private_folders)."""
    with ThreadPoolExecutor(max_workers=len(modes) + 1) as pool:
        futures = [(m, pool.submit(run_once, m)) for m in [None] + list(modes)]
        return [(m, f.result()) for m, f in futures]


def differences(results):
    """Lines describing how each mode's run differs from the fast run."""
    (_, want), problems = results[0], []
    for mode, got in results[1:]:
        if got == want:
            continue
        problems.append(f"with ZUB_TIER_TEST={mode} the run differs from the fast run:")
        if got[0] != want[0]:
            problems.append(f"    exit code {got[0]}, fast {want[0]}")
        for name, a, b in (("stdout", want[1], got[1]), ("stderr", want[2], got[2])):
            if a != b:
                diff = list(difflib.unified_diff(a.splitlines(), b.splitlines(), f"{name} fast", f"{name} {mode}",
                                                 n=2, lineterm=""))
                problems += ["    " + l for l in diff[:60]]
                if len(diff) > 60:
                    problems.append(f"    ... {len(diff) - 60} more diff lines")
    return problems
