#!/usr/bin/env python3
"""Keeps docs/reference.md true to the grammar, the scanner and the tables.

    tools/reference.py           rewrite the generated index of forms
    tools/reference.py --check   fail (exit 1) with a list of what disagrees

The reference describes each statement and function under a heading, with
its forms in a fenced block marked `forms`, one form a line, written with
argument names: a name ending in $ is a string, a plain name a number,
#name a stream, name() and name$() arrays, ... any arguments. Forms that the
grammar builds from several parts (print, if, for, assignments, ...) stand
in blocks marked `syntax` and are not compared form by form.

The check fails when a form of the grammar is described nowhere, when a
`forms` line is no form of the grammar, when a function code of
builtins/functions.def (or a GUI command type of engine/commands.def) has
no described form, when a keyword of the scanner, a
peek or poke key of the built-ins or a message text of the GUI is not in the
reference, and when the generated index is not up to date.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zubsyntax  # noqa: E402

ROOT = zubsyntax.ROOT
REFERENCE = os.path.join(ROOT, "docs", "reference.md")
KIND = {"function": "number", "gui_function": "number", "string_function": "string",
        "gui_string_function": "string", "gui_statement": "statement", "statement": "statement",
        "expression": "number"}


def render(form):
    """A form tuple as readable text: left$(s$, n)."""
    out = ""
    for w in form:
        w = {"s": "s$", "#n": "#n"}.get(w, w)
        if w in (",", ")"):
            out += w
        elif w == "(" and out and out[-1] != " ":
            out += w
        elif out.endswith("("):
            out += w
        else:
            out += (" " if out else "") + w
    return out.replace(",", ", ").replace(",  ", ", ")


def reference_blocks(text):
    """[(heading, kind, line)] for every line of the forms and syntax blocks."""
    out, heading, kind = [], "", None
    for line in text.split("\n"):
        if kind is None:
            m = re.match(r"^#{2,4} (.*)", line)
            if m:
                heading = m.group(1).strip()
            if line.strip() in ("```forms", "```syntax"):
                kind = line.strip()[3:]
            continue
        if line.strip() == "```":
            kind = None
            continue
        if line.strip():
            out.append((heading, kind, line.strip()))
    return out


def anchor(heading):
    a = re.sub(r"[^\w\- ]", "", heading.lower()).strip().replace(" ", "-")
    return a


def index_table(grammar, described):
    rows = ["| form | kind | described in |", "|---|---|---|"]
    seen = set()
    for rule, alts in grammar.items():
        for expansions in alts:
            text = render(expansions[-1] if len(expansions) > 1 and "to" in expansions[-1] else expansions[0])
            if text in seen:
                continue
            seen.add(text)
            where = next((described[e] for e in expansions if e in described), None)
            link = f"[{where}](#{anchor(where)})" if where else "—"
            rows.append(f"| `{text}` | {KIND[rule]} | {link} |")
    return "\n".join(rows) + "\n"


def peek_keys():
    with open(os.path.join(ROOT, "builtins", "system.cpp")) as f:
        src = f.read()
    keys = set(re.findall(r'strcmp\((?:key|sval), "([^"]+)"\)', src))
    keys |= set(re.findall(r'\{"([a-z-]+)", zi_', src))
    return sorted(keys)


def gui_messages():
    """The fixed parts of the message texts the GUI sends to programs."""
    texts = set()
    for d in ("gui/bridge", "gui/widgets", "gui/platform"):
        folder = os.path.join(ROOT, d)
        for name in sorted(os.listdir(folder)):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name)) as f:
                    texts |= set(re.findall(r'"(?:[^"]*:)?(_[A-Z][A-Za-z]+)[:|]', f.read()))
    return sorted(texts)


def build(text):
    """(new text with the index regenerated, list of problems)"""
    grammar = zubsyntax.forms()
    known = {}
    for rule, alts in grammar.items():
        for expansions in alts:
            for e in expansions:
                known[e] = rule
    problems = []
    described = {}
    for heading, kind, line in reference_blocks(text):
        if kind != "forms":
            continue
        form = zubsyntax.normalize(line)
        if form not in known:
            problems.append(f"reference form `{line}` ({render(form)}) is no form of the grammar")
        described.setdefault(form, heading)
    for rule, alts in grammar.items():
        for expansions in alts:
            if not any(e in described for e in expansions):
                problems.append(f"{KIND[rule]} form `{render(expansions[0])}` is not described")
    # every function code of builtins/functions.def has a described form
    reached = zubsyntax.reached_codes()
    for code, family in zubsyntax.definitions("functions"):
        found = reached.get(code, [])
        if not found:
            problems.append(f"function code {code} ({family}) is reached by no form of the grammar")
        elif not any(f in described for f in found):
            problems.append(f"function code {code}: its form `{render(found[0])}` is not described")
    # and every GUI command type that a statement appends
    for ctype, family in zubsyntax.definitions("commands"):
        found = reached.get(ctype, [])
        if family == "gui" and found and not any(f in described for f in found):
            problems.append(f"GUI command {ctype}: its form `{render(found[0])}` is not described")
    words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*\$?", text.lower()))
    for w in zubsyntax.reserved_words():
        if w not in words:
            problems.append(f"keyword {w} does not appear in the reference")
    for k in peek_keys():
        if f'"{k}"' not in text:
            problems.append(f'peek/poke key "{k}" is not in the reference')
    for m in gui_messages():
        if m not in text:
            problems.append(f"GUI message text {m} is not in the reference")
    new = re.sub(r"(<!-- forms-index -->\n).*?(<!-- end forms-index -->)",
                 lambda mm: mm.group(1) + index_table(grammar, described) + mm.group(2), text, flags=re.S)
    if "<!-- forms-index -->" not in text:
        problems.append("the reference has no <!-- forms-index --> block")
    return new, problems


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--check", action="store_true")
    p.add_argument("--file", default=REFERENCE)
    a = p.parse_args()
    with open(a.file) as f:
        text = f.read()
    new, problems = build(text)
    if a.check:
        if new != text:
            problems.append("the index of forms is out of date: run tools/reference.py")
        if problems:
            print("\n".join(problems))
            sys.exit(1)
        print("the reference agrees with the grammar, the keywords and the tables")
        return
    with open(a.file, "w") as f:
        f.write(new)
    if problems:
        print("\n".join(problems))


if __name__ == "__main__":
    main()
