#!/usr/bin/env python3
"""The editor files in editors/ against the scanner's keywords.

Fails when a file differs from what tools/gen_editors.py makes of the
current frontend/scanner.l (so a new keyword cannot be missing from them),
when a file is not well-formed, when the guide's list of reserved words is
not the scanner's, and when the highlighting of a sample line is wrong: in
the TextMate grammar (its patterns run under Python's re, which reads these
patterns as Oniguruma does) and, where vim is installed, in the Vim file.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import gen_editors  # noqa: E402
import zubsyntax  # noqa: E402

problems = []


def check(cond, what):
    if not cond:
        problems.append(what)


# 1. the files are what the generator makes of the scanner
for name, text in gen_editors.files().items():
    path = os.path.join(ROOT, "editors", name)
    try:
        with open(path) as f:
            have = f.read()
    except OSError:
        have = None
    check(have == text, f"editors/{name} is out of date: run tools/gen_editors.py")
    if name.endswith(".json"):
        json.loads(text)
    if name.endswith((".xml", ".lang")):
        xml.dom.minidom.parseString(text)

# every word of the scanner is in some group (symbols and blank forms aside)
grouped = set(sum(gen_editors.groups().values(), []))
for word, tok in zubsyntax.keywords():
    if re.fullmatch(r"[a-z_][a-z0-9_-]*\$?", word) and tok not in gen_editors.COMMENT:
        check(word in grouped, f"keyword {word} is in no highlighting group")

# 2. the guide lists exactly the reserved words
with open(os.path.join(ROOT, "docs", "guide.md")) as f:
    guide = f.read()
m = re.search(r"<!-- reserved-words -->(.*?)<!-- end reserved-words -->", guide, re.S)
check(m is not None, "docs/guide.md has no reserved-words list")
if m:
    listed = re.findall(r"`([^`]+)`", m.group(1))
    want = zubsyntax.reserved_words()
    check(listed == want, "the guide's reserved words differ from the scanner's: missing "
          + str(sorted(set(want) - set(listed))) + ", extra " + str(sorted(set(listed) - set(want))))

# 3. a sample line through the TextMate patterns
SAMPLE = 'if text$ = "a\\"b" then print left$(count2, 3) : endif // note'
WANT = [("if", "keyword.control"), ("text$", "variable.other.string"), ('"a\\"b"', "string.quoted"),
        ("then", "keyword.control"), ("print", "support.function"), ("left$", "support.function"),
        ("count2", None), ("3", "constant.numeric"), ("endif", "keyword.control"),
        ("// note", "comment.line")]
with open(os.path.join(ROOT, "editors", "vscode", "syntaxes", "zub.tmLanguage.json")) as f:
    grammar = json.load(f)


def tm_tokens(line):
    pats = []
    for p in grammar["patterns"]:
        if "match" in p:
            pats.append((re.compile(p["match"]), p["name"]))
        else:
            pats.append((re.compile(re.escape(p["begin"]) + r'(?:\\.|[^"\\])*' + re.escape(p["end"])), p["name"]))
    pos, out = 0, []
    while pos < len(line):
        best = None
        for rx, name in pats:
            mm = rx.search(line, pos)
            if mm and mm.end() > mm.start() and (best is None or mm.start() < best[0].start()):
                best = (mm, name)
        if not best:
            break
        mm, name = best
        out.append((mm.group(0), name))
        pos = mm.end()
    return out


got = tm_tokens(SAMPLE)
for text, scope in WANT:
    hits = [n for t, n in got if t == text]
    if scope is None:
        check(not hits, f"TextMate: {text} must not be highlighted, got {hits}")
    else:
        check(any(h.startswith(scope) for h in hits), f"TextMate: {text} should be {scope}, got {got}")

# 4. the same line in vim, when vim is there
if shutil.which("vim"):
    d = tempfile.mkdtemp()
    try:
        sample = os.path.join(d, "t.zub")
        with open(sample, "w") as f:
            f.write(SAMPLE + "\n")
        out = os.path.join(d, "out.txt")
        vimdir = os.path.join(ROOT, "editors", "vim")
        cols = []
        for text, scope in WANT:
            cols.append(SAMPLE.index(text) + 1)
        cmd = ("let r=[]|" + "|".join(f"call add(r, synIDattr(synID(1,{c},1),'name'))" for c in cols)
               + f"|call writefile(r, '{out}')|qa!")
        subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "--cmd", f"set rtp^={vimdir}",
                        "--cmd", "filetype on", "--cmd", "syntax on", "-c", cmd, sample],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        names = open(out).read().split("\n") if os.path.exists(out) else []
        check(len(names) >= len(WANT), "vim: no highlighting read back")
        vim_want = {"keyword.control": "zubControl", "support.function": "zubBuiltin", "string.quoted": "zubString",
                    "constant.numeric": "zubNumber", "comment.line": "zubComment", "variable.other.string": "",
                    None: ""}
        for (text, scope), got_name in zip(WANT, names):
            check(got_name == vim_want[scope], f"vim: {text} should be {vim_want[scope] or 'plain'}, got {got_name}")
    finally:
        shutil.rmtree(d, ignore_errors=True)
else:
    print("vim not installed: its syntax file is checked only against the keywords")

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("editor files and reserved words agree with the scanner")
