#!/usr/bin/env python3
"""Writes random, mostly valid zub programs for the run-time fuzzer.

generate(seed) returns (program text, standard input text). The programs are
deterministic (no clock, no random numbers, no environment) and end on their
own: loops have small constant bounds and guards that `continue` cannot
skip, jumps go forward, recursion is bounded by its argument. What they may
do is odd: indices out of range, strings cut at odd places, NaN and
infinities, errors of every kind, which every build must report alike.
"""
import random

NUM_VARS = ["a", "b", "c", "d", "e"]
STR_VARS = ["s$", "t$", "u$"]
ODD_NUMBERS = ["0", "1", "-1", "2", "3", "7", "0.5", "-0.25", "1e300", "-1e300", "1e-300", "2147483647",
               "2147483648", "-2147483649", "4294967296", "1e16", "3.999999", "255", "256", "-0"]
STR_LITERALS = ['""', '"a"', '"hello world"', '" x "', '"12.5e3"', '"a,b,,c"', '"|:|"', '"\\t\\n"',
                '"ABCdef"', '"   "', '"-7"', '"0x1f"', '"nan"', '"1e999"']
NUM_FUNCS1 = ["sin", "cos", "tan", "atan", "exp", "log", "sqrt", "sqr", "int", "frac", "abs", "sig", "asin", "acos"]
NUM_FUNCS2 = ["mod", "min", "max", "atan", "and", "or", "eor", "log"]
PICTURES = ['"#####"', '"##.##"', '"#,###.##"', '"#"', '".##"', '"###,###,###,###,###.#"', '"%8.3f"', '"%12g"',
            '"%+.2e"', '"%-6.0f"', '"%08.2f"', '"#########################"', '"%.0f"', '"%21.0f"']
BAD_PICTURES = ['"##.##.#"', '"abc"', '"%d"', '"%s"', '"%999999f"']


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.lines = []
        self.labels = 0
        self.guards = 0
        self.subs = []       # (name, is_string)
        self.gosubs = []     # label names to emit after the main program
        self.depth = 0       # expression nesting
        self.files = 0
        self.in_sub = False

    def pick(self, xs):
        return self.r.choice(xs)

    def chance(self, p):
        return self.r.random() < p

    # ------------------------------------------------------------ expressions

    def num(self, d=0):
        r = self.r
        if d > 4 or r.random() < 0.25:
            return self.pick(ODD_NUMBERS) if r.random() < 0.4 else self.pick(NUM_VARS + [str(r.randint(0, 20))])
        k = r.randint(0, 13)
        if k <= 3:
            op = self.pick(["+", "-", "*", "/", "+", "-", "*", "^"])
            if op == "^" and self.chance(0.97):  # mostly a power that is a real number
                return "(abs(%s) ^ %s)" % (self.num(d + 1), self.pick(["2", "0.5", "3", "1.5"]))
            return "(%s %s %s)" % (self.num(d + 1), op, self.num(d + 1))
        if k == 4:
            return "(%s %s %s)" % (self.num(d + 1), self.pick(["<", ">", "<=", ">=", "=", "<>"]), self.num(d + 1))
        if k == 5:
            return "(%s %s %s)" % (self.num(d + 1), self.pick(["and", "or"]), self.num(d + 1))
        if k == 6:
            return "%s(%s)" % (self.pick(NUM_FUNCS1), self.num(d + 1))
        if k == 7:
            return "%s(%s, %s)" % (self.pick(NUM_FUNCS2), self.num(d + 1), self.num(d + 1))
        if k == 8:
            if self.chance(0.2):
                return "dec(%s)" % self.pick(['"ff"', '"0"', '"7FfF"', '"100000000"', 'hex$(%s)' % self.num(d + 1)])
            return self.pick(["len(%s)", "val(%s)", "asc(%s)"]) % self.str(d + 1)
        if k == 9:
            return "instr(%s, %s)" % (self.str(d + 1), self.str(d + 1)) if self.chance(0.5) else \
                "rinstr(%s, %s, %s)" % (self.str(d + 1), self.str(d + 1), self.num(d + 1))
        if k == 10:
            return "n(%s)" % self.index(d)
        if k == 11 and self.subs:
            name, is_str = self.pick(self.subs)
            if not is_str:
                return "%s(%s)" % (name, self.r.randint(-1, 12))
        if k == 12:
            return "-" + self.num(d + 1)
        if k == 13:
            return "(not %s)" % self.num(d + 1)
        return self.pick(NUM_VARS)

    def picture(self):
        return self.pick(BAD_PICTURES) if self.chance(0.03) else self.pick(PICTURES)

    def index(self, d):
        if self.chance(0.97):
            return str(self.r.randint(0, 5))
        return self.pick(["-1", "6", "100", "2.7", "1e10", "0/0"] + [self.num(d + 2)])

    def str(self, d=0):
        r = self.r
        if d > 4 or r.random() < 0.3:
            return self.pick(STR_LITERALS + STR_VARS)
        k = r.randint(0, 12)
        if k <= 2:
            return "%s + %s" % (self.str(d + 1), self.str(d + 1))
        if k == 3:
            return "%s(%s, %s)" % (self.pick(["left$", "right$"]), self.str(d + 1), self.num(d + 2))
        if k == 4:
            return "mid$(%s, %s, %s)" % (self.str(d + 1), self.num(d + 2), self.num(d + 2)) if self.chance(0.6) \
                else "mid$(%s, %s)" % (self.str(d + 1), self.num(d + 2))
        if k == 5:
            return "%s(%s)" % (self.pick(["upper$", "lower$", "ltrim$", "rtrim$", "trim$"]), self.str(d + 1))
        if k == 6:
            return "str$(%s)" % self.num(d + 1) if self.chance(0.5) else \
                "str$(%s, %s)" % (self.num(d + 1), self.picture())
        if k == 7:
            return "chr$(%s)" % (self.r.randint(32, 126) if self.chance(0.97) else self.num(d + 1))
        if k == 8:
            return "%s(%s)" % (self.pick(["hex$", "bin$"]), self.num(d + 1))
        if k == 9:
            return "w$(%s)" % self.index(d)
        if k == 10 and any(s for s, st in self.subs if st):
            name = self.pick([s for s, st in self.subs if st])
            return "%s(%s)" % (name, self.r.randint(-1, 12))
        if k == 11:
            return "str$(%s, %s, %s)" % (self.num(d + 1), self.picture(), self.pick(['".,"', '",."', '""']))
        return self.pick(STR_VARS)

    # ------------------------------------------------------------ statements

    def emit(self, text, ind):
        self.lines.append("  " * ind + text)

    def label(self):
        self.labels += 1
        return "l%d" % self.labels

    def guard(self):
        self.guards += 1
        return "g%d" % self.guards

    def block(self, ind, loops, n=None):
        for _ in range(n if n is not None else self.r.randint(1, 4)):
            self.statement(ind, loops)

    def statement(self, ind, loops):
        r = self.r
        k = r.randint(0, 29)
        if ind > 5 and k >= 12:
            k = r.randint(0, 11)
        if k <= 2:
            self.emit("%s = %s" % (self.pick(NUM_VARS), self.num()), ind)
        elif k <= 4:
            # most strings are held short, so that loops cannot double them
            # into gigabytes
            text = self.str() if self.chance(0.03) and not self.in_sub else \
                "left$(%s, %d)" % (self.str(), self.r.randint(0, 300))
            self.emit("%s = %s" % (self.pick(STR_VARS), text), ind)
        elif k == 5:
            self.emit("n(%s) = %s" % (self.index(0), self.num()), ind)
        elif k == 6:
            self.emit("w$(%s) = left$(%s, 500)" % (self.index(0), self.str()), ind)
        elif k <= 8:
            items = [self.num() if self.chance(0.5) else self.str() for _ in range(r.randint(1, 3))]
            self.emit("print " + ", ".join(items) + (";" if self.chance(0.1) else ""), ind)
        elif k == 9:
            self.emit("print %s using %s" % (self.num(), self.picture()), ind)
        elif k == 10:
            self.emit("if %s then" % self.num(), ind)
            self.block(ind + 1, loops)
            if self.chance(0.5):
                self.emit("elsif %s then" % self.num(), ind)
                self.block(ind + 1, loops)
            if self.chance(0.5):
                self.emit("else", ind)
                self.block(ind + 1, loops)
            self.emit("endif", ind)
        elif k == 11:
            if loops:
                lv = r.randint(1, loops + (1 if self.chance(0.05) else 0))
                self.emit("if %s %s %d" % (self.num(), self.pick(["break", "continue"]), lv), ind)
            else:
                self.emit("print \"no loop\"", ind)
        elif k == 12:
            v = self.guard()
            self.emit("for %s = %s to %s%s" % (v, r.randint(-2, 2), r.randint(0, 4),
                                              " step %s" % self.pick(["1", "2", "-1", "0.5"]) if self.chance(0.3) else ""), ind)
            self.block(ind + 1, loops + 1)
            self.emit("next %s" % v, ind)
        elif k == 13:
            v = self.guard()
            self.emit("%s = 0" % v, ind)
            self.emit("while (%s < %d)" % (v, r.randint(0, 4)), ind)
            self.emit("%s = %s + 1" % (v, v), ind + 1)
            self.block(ind + 1, loops + 1)
            self.emit("wend", ind)
        elif k == 14:
            v = self.guard()
            self.emit("%s = 0" % v, ind)
            self.emit("repeat", ind)
            self.emit("%s = %s + 1" % (v, v), ind + 1)
            # a continue restarts the body without testing the condition
            self.emit("if %s > 4 break" % v, ind + 1)
            self.block(ind + 1, loops + 1)
            self.emit("until (%s >= %d)" % (v, r.randint(1, 4)), ind)
        elif k == 15:
            v = self.guard()
            self.emit("%s = 0" % v, ind)
            self.emit("do", ind)
            self.emit("%s = %s + 1" % (v, v), ind + 1)
            self.emit("if %s > %d break" % (v, r.randint(1, 4)), ind + 1)
            self.block(ind + 1, loops + 1)
            self.emit("loop", ind)
        elif k == 16:
            if self.chance(0.5):
                self.emit("switch %s" % self.num(), ind)
                cases = [str(r.randint(-1, 3)) for _ in range(r.randint(1, 3))]
            else:
                self.emit("switch %s" % self.str(), ind)
                cases = [self.pick(STR_LITERALS) for _ in range(r.randint(1, 3))]
            for cs in cases:
                self.emit("case %s" % cs, ind)
                self.block(ind + 1, loops + 1, r.randint(0, 2))
                if self.chance(0.4):
                    self.emit("break", ind + 1)
            if self.chance(0.5):
                self.emit("default", ind)
                self.block(ind + 1, loops + 1, r.randint(0, 2))
            self.emit("end switch", ind)
        elif k == 17:
            l = self.label()
            self.emit("if %s goto %s" % (self.num(), l), ind)
            self.block(ind, loops, r.randint(1, 2))
            self.emit("label %s" % l, ind)
        elif k == 18 and not self.in_sub:
            l = "gs%d" % (len(self.gosubs) + 1)
            self.gosubs.append(l)
            self.emit("gosub %s" % l, ind)
        elif k == 19:
            items = [self.pick(ODD_NUMBERS) if self.chance(0.5) else self.pick(STR_LITERALS) for _ in range(r.randint(1, 4))]
            l = self.label()
            self.emit("label %s" % l, ind)
            self.emit("data " + ", ".join(items), ind)
            self.emit("restore %s" % l, ind)
            # READ takes the items in order, mostly of the right kind
            kinds = [x.startswith('"') for x in items][:r.randint(1, len(items))]
            if self.chance(0.05):
                kinds = [not k for k in kinds]
            targets = [self.pick(STR_VARS) if k else self.pick(NUM_VARS) for k in kinds]
            self.emit("read " + ", ".join(targets), ind)
            if self.chance(0.2):
                self.emit("restore", ind)
        elif k == 20:
            if self.subs and self.chance(0.7):
                name, is_str = self.pick(self.subs)
                self.emit("print execute%s(\"%s\", %d)" % ("$" if is_str else "", name, r.randint(0, 8)), ind)
            else:
                self.emit("compile \"%s = %s\"" % (self.pick(NUM_VARS), self.pick(ODD_NUMBERS)), ind)
        elif k == 21:
            fn = self.pick(["token", "split"])
            sep = ", %s" % self.pick(['" "', '","', '""', '",;"', "t$"]) if self.chance(0.6) else ""
            # into an array of its own: token and split resize it
            self.emit("print %s(%s, p$()%s), p$(%s)" % (fn, self.str(), sep, r.randint(0, 1)), ind)
        elif k == 22:
            self.file_ops(ind)
        elif k == 23:
            self.emit("input %s" % self.pick(STR_VARS + NUM_VARS), ind)
        elif k == 24:
            self.emit("line input %s" % self.pick(STR_VARS), ind)
        elif k == 25 and self.subs:
            name, is_str = self.pick(self.subs)
            self.emit("%s(%d)" % (name, r.randint(-1, 10)), ind)
        elif k == 26:
            v = self.pick(STR_VARS)
            self.emit("if len(%s) < 5000 %s = %s + %s" % (v, v, v, self.str()), ind)
        elif k == 27:
            self.emit("dim n(%d), w$(%d)" % (r.randint(5, 9), r.randint(5, 9)), ind)
        elif k == 28:
            self.emit("%s = %s" % (self.pick(NUM_VARS), "+".join(self.pick(NUM_VARS + ["1"]) for _ in range(r.randint(20, 300)))), ind)
        else:
            self.emit("print \"%s\", %s" % (self.label(), self.num()), ind)

    def file_ops(self, ind):
        r = self.r
        name = '"f%d.txt"' % r.randint(1, 3)
        n = r.randint(1, 4)
        mode = self.pick(["w", "a", "r", "rb"])
        self.emit("if open(#%d, %s, \"%s\") then" % (n, name, mode), ind)
        for _ in range(r.randint(1, 3)):
            k = r.randint(0, 5)
            if self.chance(0.9):  # mostly what the mode allows
                k = self.pick([0, 1, 2, 4] if mode in ("w", "a") else [1, 2, 3, 5])
            if k == 0:
                self.emit("print #%d %s" % (n, self.str()), ind + 1)
            elif k == 1:
                self.emit("seek #%d, %s%s" % (n, r.randint(-3, 20), ", \"%s\"" % self.pick(["begin", "end", "here", "bad"]) if self.chance(0.6) else ""), ind + 1)
            elif k == 2:
                self.emit("print tell(#%d), eof(#%d)" % (n, n), ind + 1)
            elif k == 3:
                self.emit("if not eof(#%d) line input #%d %s" % (n, n, self.pick(STR_VARS)), ind + 1)
            elif k == 4:
                self.emit("poke #%d, %s" % (n, r.randint(0, 255)), ind + 1)
            else:
                self.emit("print peek(#%d)" % n, ind + 1)
        if self.chance(0.8):
            self.emit("close #%d" % n, ind + 1)
        self.emit("endif", ind)

    def sub(self, idx):
        is_str = self.chance(0.4)
        name = "f%d%s" % (idx, "$" if is_str else "")
        self.emit("sub %s(k)" % name, 0)
        self.in_sub = True
        self.emit("local x, y$", 1)
        self.emit("if k <= 0 return %s" % (self.str() if is_str else self.num()), 1)
        saved = self.subs
        self.subs = saved + [(name, is_str)]  # itself, with a smaller argument
        self.subs = [s for s in self.subs if s != (name, is_str)]
        self.block(1, 0, self.r.randint(0, 3))
        self.subs = saved
        if is_str:
            # each level adds a short piece: a global string added whole
            # could double at every level
            piece = "left$(%s, 20)" % self.str(3)
            self.emit("return %s + %s(k - 1)" % (piece, name) if self.chance(0.5)
                      else "return %s(k - 1) + %s" % (name, piece), 1)
        else:
            self.emit("return %s(k - 1) + %s" % (name, self.num(3)), 1)
        self.emit("end sub", 0)
        self.in_sub = False
        self.subs = saved + [(name, is_str)]

    def program(self):
        self.emit("dim n(5), w$(5), p$(1)", 0)
        for i in range(self.r.randint(0, 3)):
            self.sub(i + 1)
        self.block(0, 0, self.r.randint(4, 25))
        self.emit("print \"end\", a, b, s$", 0)
        self.emit("end", 0)
        for l in self.gosubs:
            self.emit("label %s" % l, 0)
            saved, self.gosubs = self.gosubs, []
            self.block(1, 0, self.r.randint(0, 2))
            # a gosub inside a gosub's body would need its own label: none
            self.lines = [x for x in self.lines if not x.strip().startswith("gosub ")] if self.gosubs else self.lines
            self.gosubs = saved
            self.emit("return", 1)
        stdin = "".join(self.pick(["42\n", "hello\n", "\n", "1 2 3\n", "-1e5,x\n", "  spaced  \n"])
                        for _ in range(self.r.randint(0, 4)))
        return "\n".join(self.lines) + "\n", stdin


def generate(seed):
    return Gen(seed).program()


if __name__ == "__main__":
    import sys
    text, stdin = generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    sys.stdout.write(text)
