#!/usr/bin/env python3
"""Generates small random programs (numeric and string statements, loops,
arrays, appends, subroutines and recursions that switch a trace on, errors) and runs each with the fused forms and
again with ZUB_TIER_TEST set to plain, step and random points: standard
output, standard error and exit code must be the same in every mode.

    tests/fuzz/tiers.py --zub build/zub [--count 150] [--seed 1] [--keep DIR]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import modes  # noqa: E402

MODES = ["plain", "step", "random:7"]
NUM_VARS = ["a", "b", "c"]
LOOP_VARS = ["i", "j"]


class Gen:
    def __init__(self, rnd):
        self.r = rnd
        self.loops = []  # loop variables in scope

    def num(self, d=0):
        r = self.r
        if d >= 3 or r.random() < 0.3:
            k = r.random()
            if k < 0.35:
                return r.choice(["0", "1", "2", "3", "7", "10", "0.5", "-1", "2.25"])
            return r.choice(NUM_VARS + self.loops) if self.loops or k < 0.8 else r.choice(NUM_VARS)
        k = r.randrange(13)
        if k == 12:
            if r.random() < 0.2:
                return f"instr({self.str(d + 1)}, {self.str(d + 1)}, {self.num(d + 1)})"
            if r.random() < 0.4:
                return f"instr({self.str(d + 1)}, {self.str(d + 1)})"
            return f"({self.str(d + 1)} {r.choice(['=', '<>', '<', '>='])} {self.str(d + 1)})"
        if k < 5:
            op = r.choice(["+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>", " and ", " or "])
            return f"({self.num(d + 1)}{op}{self.num(d + 1)})"
        if k == 5:
            return f"-{self.num(d + 1)}"
        if k == 6:
            return f"mod({self.num(d + 1)}, {r.choice(['3', '7', self.num(d + 1)])})"
        if k == 7:
            return f"int({self.num(d + 1)})"
        if k == 8:
            return f"len({self.str(d + 1)})"
        if k == 9:
            return f"n({self.index(d + 1)})"
        if k == 10:
            return f"m({self.index(d + 1, 4)}, {self.index(d + 1, 4)})"
        return f"f({self.num(d + 1)})"

    def index(self, d, size=10):
        if self.r.random() < 0.08:
            return self.num(d)  # may be out of range: an error both ways
        return f"mod(abs(int({self.num(d)})), {size + 1})"

    def str(self, d=0):
        r = self.r
        if d >= 3 or r.random() < 0.35:
            return r.choice(['"ab"', '""', '"xyz"', "s$", "t$", '"Q"'])
        k = r.randrange(8)
        if k == 0:
            return f"str$({self.num(d + 1)})"
        if k == 1:
            return f"mid$({self.str(d + 1)}, {self.num(d + 1)}, {self.num(d + 1)})"
        if k == 2:
            return f"left$({self.str(d + 1)}, {self.num(d + 1)})"
        if k == 3:
            return f"chr$(65 + mod(abs(int({self.num(d + 1)})), 26))"
        if k == 4:
            return f"w$({self.index(d + 1, 6)})"
        if k == 5:
            return f"{r.choice(['upper$', 'lower$'])}({self.str(d + 1)})"
        if k == 6:
            return f"right$({self.str(d + 1)}, 2)"
        return f"({self.str(d + 1)} + {self.str(d + 1)})"

    def items(self):
        # appended items read variables only in part, so texts grow slowly
        out = []
        for _ in range(self.r.randrange(1, 4)):
            s = self.str(1)
            out.append(f"left$({s}, 3)" if "$" in s and not s.startswith(("str$", "chr$")) else s)
        return " + ".join(out)

    def stmt(self, depth):
        r = self.r
        k = r.randrange(24)
        if k < 3:
            return [f"{r.choice(NUM_VARS)} = {self.num()}"]
        if k in (22, 23):
            # subroutines of numbers alone, which run natively
            call = f"q({r.randrange(5)}, {self.num(1)})"
            if r.random() < 0.3:
                call = f"u({self.num(1)}, {self.num(1)}) + q({r.randrange(4)}, q(1, {self.num(2)}))"
            return [f"for qi = 1 to {r.randrange(1, 12)} : c = c + {call} : next qi", "print c"]
        if k == 3:
            v = r.choice(["s$", "t$"])
            return [f"{v} = {v} + {self.items()}"]
        if k == 4:
            i = self.index(1, 6)
            j = i if r.random() < 0.8 else self.index(1, 6)
            return [f"w$({i}) = w$({j}) + {self.items()}"]
        if k == 5:
            return [f"n({self.index(1)}) = {self.num()}"]
        if k == 6:
            return [f"m({self.index(1, 4)}, {self.index(1, 4)}) = {self.num()}"]
        if k == 7:
            return [r.choice([f"print {self.num()}", f"print {self.str()}", "print len(s$), len(t$)"])]
        if k == 8:
            return [f'{r.choice(["s$", "t$"])} = {self.items()}']
        if k == 9 and depth < 2:
            body = self.block(depth + 1)
            other = self.block(depth + 1) if r.random() < 0.5 else []
            return [f"if {self.num()} then"] + body + (["else"] + other if other else []) + ["endif"]
        if k in (10, 11) and depth < 2:
            free = [v for v in LOOP_VARS if v not in self.loops]
            if free:
                v = free[0]
                lo, hi = r.randrange(-2, 4), r.randrange(0, 12)
                step = r.choice(["", "", " step 2", " step -1", " step 0.5"])
                if step == " step -1":
                    lo, hi = hi, lo
                self.loops.append(v)
                body = self.block(depth + 1)
                self.loops.pop()
                return [f"for {v} = {lo} to {hi}{step}"] + body + [f"next {v}"]
        if k == 12:
            return [r.choice([f"c = c + g({self.num()}, {self.str()})", "restore : read a, b", "read c",
                              "restore : read a, b, c, a, b, c, a, b, t$", "read t$"])]
        if k == 13 and depth < 2:
            body = self.block(depth + 1)
            k = f"k{depth}"  # a counter of its own for each depth, so every loop ends
            return [f"{k} = 0", f"while ({k} < 4 and {self.num()})", f"  {k} = {k} + 1"] + body + ["wend"]
        if k == 15:
            # items that read the target itself, bounded so texts stay small
            if r.random() < 0.5:
                v = r.choice(["s$", "t$"])
                return [f"if len({v}) < 200 {v} = {v} + {v} + mid$({v}, {self.num(2)}) + {self.items()}"]
            a = r.choice(["w$", "v$"])
            i = self.index(1, 2 if a == "v$" else 6)
            return [f"if len({a}({i})) < 200 {a}({i}) = {a}({i}) + {a}({i}) + mid$({a}({i}), 2, {self.num(2)})"]
        if k == 16:
            # arrays enlarged, refilled or changed in place between appends
            return [r.choice([f"dim w$({r.randrange(6, 9)})", f"dim n({r.randrange(10, 13)})",
                              f'c = token("a b " + {self.str(1)}, v$())',
                              f'c = split("x,y," + {self.str(1)}, v$(), ",")',
                              f"mid$(w$({self.index(1, 6)}), {self.num(2)}, {self.num(2)}) = {self.str(1)}",
                              f"mid$(s$, {self.num(2)}) = {self.str(1)}",
                              "restore : read a, b, v$(1)"])]
        if k == 17:
            a = r.choice(["w$", "v$"])
            i = self.index(1, 2 if a == "v$" else 6)
            return [f"{a}({i}) = {a}({i}) + {self.items()}", f"print {a}({i}), len({a}({i}))"]
        if k == 18:
            # a callee changes the target, enlarges the array or shadows a global
            v = r.choice(["s$", "t$", f"w$({self.index(1, 6)})"])
            return [f"{v} = {v} + h$({self.num()}) + {self.items()}"]
        if k == 19:
            return [f"e({self.num()})", "print len(s$), len(w$(1))"]
        if k in (20, 21):
            # a recursion with a local, a static and a string parameter, which
            # switches a trace on two levels above its bottom and off there;
            # now and then an argument missing, one too many or of the wrong kind
            n = self.index(1, 3)
            call = r.choice([f"r({n}, {self.str(1)})", f"r({n})", f'execute("r", {n}, {self.str(1)})',
                             f"r({n}, {self.str(1)}) + r({n}, s$)"])
            if r.random() < 0.03:
                call = r.choice([f"r({n}, s$, 1)", f'r("{n}")', f"r({n}, {n})"])
            return [f"c = c + {call}"]
        return [f"{r.choice(NUM_VARS)} = {r.choice(NUM_VARS)} + {self.num()}"]

    def pnum(self, d=0, calls=True):
        """A numeric expression of the parameters d and x of q and u, their
    local k and the global a."""
        r = self.r
        if d >= 3 or r.random() < 0.3:
            return r.choice(["d", "x", "x", "k", "a", "1", "2", "0", "0.5", "-3"])
        k = r.randrange(10)
        if k < 5:
            op = r.choice(["+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>"])
            return f"({self.pnum(d + 1, calls)}{op}{self.pnum(d + 1, calls)})"
        if k == 5:
            return f"-{self.pnum(d + 1, calls)}"
        if k == 6:
            return f"not ({self.pnum(d + 1, calls)})"
        if k == 7 and calls and d < 2:
            return f"q(d - 1, {self.pnum(d + 1, calls)})"
        if k == 8 and calls and d < 2:
            return f"u({self.pnum(d + 1, calls)}, {self.pnum(d + 1, calls)})"
        return f"({self.pnum(d + 1, calls)} + {self.pnum(d + 1, calls)})"

    def native_subs(self):
        r = self.r
        body = ["sub q(d, x)", "  local k", f"  if d <= 0 return {self.pnum(1, False)}"]
        for _ in range(r.randrange(1, 4)):
            k = r.randrange(6)
            if k == 0:
                body.append(f"  x = {self.pnum()}")
            elif k == 4:
                body.append(f"  k = k + {self.pnum()}")
            elif k == 5:
                body.append(f"  b = {self.pnum(1)}")
            elif k == 1:
                body += [f"  if {self.pnum(1)} then", f"    x = {self.pnum()}", "  else",
                         f"    return {self.pnum()}", "  endif"]
            elif k == 2:
                body.append(f"  if {self.pnum(1)} return {self.pnum()}")
            else:
                body += [f"  if {self.pnum(1)} then", f"    x = x + {self.pnum()}", "  endif"]
        body += [f"  return {self.pnum()}", "end sub",
                 "sub u(d, x)", "  local k", f"  if {self.pnum(1, False)} return {self.pnum(1, False)}",
                 f"  return {self.pnum(0, False)}", "end sub"]
        return body

    def block(self, depth):
        out = []
        for _ in range(self.r.randrange(1, 5)):
            out += ["  " * depth + s for s in self.stmt(depth)]
        return out

    def program(self):
        lines = ["dim n(10), m(4, 4), w$(6), v$(2)", 's$ = "s"', 't$ = ""']
        lines += self.block(0)
        lines += ["print a, b, c, len(s$), len(t$)", "print s$", "print t$",
                  "for i = 0 to 6 : print w$(i) : next i",
                  "for i = 0 to 10 : print n(i); : next i", "print",
                  "sub f(x)", "  local k", "  k = x * 2", "  return k + a", "end sub",
                  "sub g(x, y$)", "  static z", "  z = z + 1", "  t$ = t$ + left$(y$, 1)",
                  "  return z + x", "end sub",
                  "sub h$(x)", "  if x > 1 dim w$(7)", "  w$(1) = w$(1) + \"h\"", "  if len(s$) < 300 s$ = s$ + \"H\"",
                  "  return left$(s$, 2)", "end sub",
                  "sub e(x)", "  local s$, w$(3)", "  s$ = s$ + str$(x) + \"e\"", "  w$(1) = w$(1) + s$ + s$",
                  "  if x > 0 and x < 4 e(x - 1)", "  print s$, w$(1)", "end sub",
                  "sub r(n, p$)", "  local k", "  static z", "  z = z + 1", "  k = n + len(p$)",
                  "  if n = 2 and a >= b poke \"infolevel\", \"debug\"", "  if not (n >= 1 and n < 5) then",
                  "    poke \"infolevel\", \"warning\"", "    return k + z", "  endif",
                  "  return r(n - 1, left$(p$ + \"r\", 5)) * 2 + k - numparams", "end sub",
                  "data 1, 2.5, -3, 4, 5, 6, 7, 8, \"rd\""] + self.native_subs()
        return "\n".join(lines) + "\n"


def run(zub, path, mode, notes):
    env = dict(os.environ, LC_ALL="C")
    if mode:
        env["ZUB_TIER_TEST"] = mode
    # at note level divisions by zero inside fused code are reported too
    p = subprocess.run([zub] + (["-infolevel", "note"] if notes else []) + [path],
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=env, timeout=60)
    return p.returncode, p.stdout, modes.masked(p.stderr.decode("latin-1")).encode("latin-1")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub", required=True)
    ap.add_argument("--count", type=int, default=150)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", help="folder for the programs that differ")
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    bad = 0
    with tempfile.TemporaryDirectory(prefix="zubtiers") as tmp:
        for n in range(a.count):
            text = Gen(rnd).program()
            path = os.path.join(tmp, f"p{n}.zub")
            with open(path, "w") as f:
                f.write(text)
            want = run(a.zub, path, None, n % 2)
            for mode in MODES:
                got = run(a.zub, path, mode, n % 2)
                if got != want:
                    bad += 1
                    print(f"program {n} (seed {a.seed}) differs with ZUB_TIER_TEST={mode}")
                    print(text)
                    print("fused:", want)
                    print(f"{mode}:", got)
                    if a.keep:
                        os.makedirs(a.keep, exist_ok=True)
                        with open(os.path.join(a.keep, f"p{n}.zub"), "w") as f:
                            f.write(text)
                    break
    print(f"{a.count} programs, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
