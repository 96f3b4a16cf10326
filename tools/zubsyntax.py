"""The language's words and forms, read from the scanner and the grammar.

The documentation, the editor files and their tests take the keywords from
frontend/scanner.l and the statement and function forms from
frontend/parser.y through this module, so a word or a form added to the
language shows up in every place that lists them.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCANNER = os.path.join(ROOT, "frontend", "scanner.l")
PARSER = os.path.join(ROOT, "frontend", "parser.y")

RULE = re.compile(r'^(\S+)\s+\{\s*(?:return\s+(t[A-Z0-9_]+)|yylval\.fnum\s*=\s*([0-9.]+))')


def _spelling(pattern):
    """The text a keyword pattern matches: end{BLANK}+if -> 'end if'."""
    p = pattern.replace("{BLANK}+", " ")
    if p.startswith('"') and p.endswith('"'):
        return p[1:-1]
    p = p.replace("\\$", "$")
    if re.fullmatch(r"[a-z_][a-z0-9_]*\$?( [a-z]+\$?)?|[a-z]+-[a-z]+\$?", p):
        return p
    return None


def keywords(path=SCANNER):
    """[(spelling, token)] of every keyword and operator rule, in scanner order.

    Constants (pi, euler, true, false) come with the token 'CONST', the
    comment and documentation words with 'REM', 'DOC', and `import` with
    'IMPORT'; numparams with 'NUMPARAMS'.
    """
    out = []
    with open(path) as f:
        text = f.read()
    rules = text.split("\n%%\n")[1]
    for line in rules.split("\n"):
        if not line or line[0] in " \t<{/[%":
            continue
        if line.startswith("numparams?"):
            out += [("numparam", "NUMPARAMS"), ("numparams", "NUMPARAMS")]
            continue
        if line.startswith("(doc|docu|documentation)"):
            out += [("doc", "DOC"), ("docu", "DOC"), ("documentation", "DOC")]
            continue
        if line.startswith("rem") and "rem" not in [w for w, _ in out]:
            out.append(("rem", "REM"))
            continue
        if line.startswith("import"):
            out.append(("import", "IMPORT"))
            continue
        m = RULE.match(line)
        if not m:
            continue
        word = _spelling(m.group(1))
        if word is None:
            continue
        out.append((word, m.group(2) or "CONST"))
    return out


def reserved_words(path=SCANNER):
    """The words that cannot be names, sorted: single words only."""
    words = {w for w, _ in keywords(path) if re.fullmatch(r"[a-z_][a-z0-9_]*\$?", w)}
    return sorted(words)


# ---------------------------------------------------------------- grammar

def _rules(path=PARSER, with_actions=False):
    """{nonterminal: [alternative, ...]} with each alternative a list of
    symbols, actions removed; with_actions: each alternative a pair of its
    symbols and the text of its actions."""
    with open(path) as f:
        text = f.read()
    body = text.split("\n%%\n")[1]
    # drop comments and actions ({...}, nested)
    body = re.sub(r"/\*.*?\*/", " ", body, flags=re.S)
    out, depth, i = [], 0, 0
    actions, current = [], []
    while i < len(body):
        c = body[i]
        if depth > 0 and c not in "{}":
            current.append(c)
        if c == "'" and depth == 0 and i + 2 < len(body) and body[i + 2] == "'":
            out.append(body[i:i + 3])
            i += 3
            continue
        if c in "\"'" and depth > 0:
            j = i + 1
            while j < len(body) and body[j] != c:
                j += 2 if body[j] == "\\" else 1
            i = j + 1
            continue
        if c == "{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c == "}":
            depth -= 1
            if depth == 0:
                out.append(" ACTION%d " % len(actions))
                actions.append("".join(current))
                current = []
            else:
                current.append(c)
        elif depth == 0:
            out.append(c)
        i += 1
    body = "".join(out)
    body = re.sub(r"//[^\n]*", " ", body)
    # character literals become single words, so ';' inside one is no end
    body = re.sub(r"%prec\s+\S+", " ", body)
    body = re.sub(r"'(.)'", lambda m: " CHAR%d " % ord(m.group(1)), body)
    rules = {}
    for part in body.split(";"):
        m = re.match(r"\s*(\w+)\s*:(.*)$", part, flags=re.S)
        if not m:
            continue
        alts = []
        for alt in m.group(2).split("|"):
            syms = [s for s in alt.split() if not s.startswith("%") and s != "%empty"]
            syms = ["'%s'" % chr(int(s[4:])) if s.startswith("CHAR") else s for s in syms]
            acts = " ".join(actions[int(s[6:])] for s in syms if s.startswith("ACTION"))
            syms = [s for s in syms if not s.startswith("ACTION")]
            alts.append((syms, acts) if with_actions else syms)
        rules[m.group(1)] = alts
    return rules


# how the reference writes each grammar symbol
ARG = {"expression": ["n"], "string_expression": ["s"], "coordinates": ["n", ",", "n"],
       "hashed_number": ["#n"], "string_arrayref": ["a$()"], "arrayref": ["a()"],
       "string_scalar_or_array": ["s"], "call_list": ["..."]}
RECT = [["n", ",", "n", ",", "n", ",", "n"], ["n", ",", "n", "to", "n", ",", "n"]]
TO = [[","], ["to"]]


def _token_words(path=SCANNER):
    """{token: first spelling}"""
    words = {}
    for w, t in keywords(path):
        words.setdefault(t, w)
    return words


def _expand(syms, words):
    """All written forms of one alternative, each a tuple of words."""
    forms = [[]]
    for s in syms:
        if s in ("rect",):
            choices = RECT
        elif s == "to":
            choices = TO
        elif s in ARG:
            choices = [ARG[s]]
        elif s.startswith("'"):
            choices = [[s[1:-1]]]
        elif s.startswith("t") and s in words:
            choices = [[words[s]]]
        else:
            return []
        forms = [f + c for f in forms for c in choices]
    return [tuple(f) for f in forms]


# Nonterminals whose alternatives are each one statement or function form.
FORM_RULES = ["function", "string_function", "gui_statement", "gui_function", "gui_string_function"]


def reached_codes(parser=PARSER, scanner=SCANNER):
    """{function code or command type: [written forms of the alternatives
    that append it]}, for the form rules and the statements."""
    words = _token_words(scanner)
    out = {}
    for rule, alts in _rules(parser, with_actions=True).items():
        for syms, acts in alts:
            names = re.findall(r"create_function\((f[A-Z0-9_]+)\)|cmd\(([A-Z0-9_]+)\)", acts)
            names = [a or b for a, b in names]
            if "create_openwin" in acts:
                names.append("OPENWIN")
            forms_ = _expand(syms, words)
            for n in names:
                out.setdefault(n, []).extend(forms_)
    return out


def definitions(name):
    """The rows of engine/commands.def (name "commands": (type, family)) or
    builtins/functions.def (name "functions": (code, family))."""
    path = os.path.join(ROOT, "engine", "commands.def") if name == "commands" else \
        os.path.join(ROOT, "builtins", "functions.def")
    if not os.path.exists(path):
        return []
    rows = []
    with open(path) as f:
        for line in f:
            m = re.match(r"\s*CMD\((\w+),\s*\d+,\s*\"[^\"]*\",\s*\w+,\s*(\w+)", line)
            if m:
                rows.append((m.group(1), m.group(2)))
            m = re.match(r"\s*FN\((\w+),\s*\d+,\s*\d+,\s*(\w+)", line)
            if m:
                rows.append((m.group(1), m.group(2)))
    return rows


def forms(parser=PARSER, scanner=SCANNER):
    """{rule: [[written form, ...] per alternative]} for the form rules, and
    for the statements made only of keywords and plain arguments."""
    rules = _rules(parser)
    words = _token_words(scanner)
    out = {}
    for r in FORM_RULES:
        out[r] = [e for e in (_expand(a, words) for a in rules.get(r, [])) if e]
    simple = []
    for a in rules.get("statement", []):
        if a and a[0].startswith("t") and a[0] in words:
            e = _expand(a, words)
            if e:
                simple.append(e)
    out["statement"] = simple
    # the functions that the grammar places among the expression rules
    exprs = []
    for a in rules.get("expression", []):
        if a and a[0] in words and a[0] != "tNOT":
            e = _expand(a, words)
            if e:
                exprs.append(e)
    out["expression"] = exprs
    return out


def normalize(text):
    """A form as written in the reference -> tuple of words: keywords as
    written, arguments by kind (n, s, #n, a(), a$(), ...)."""
    first = _token_words()
    kw = {w: first[t] for w, t in keywords()}
    toks = re.findall(r'"[^"]*"|#?[A-Za-z_][A-Za-z0-9_]*\$?(?:\(\))?|\.\.\.|[(),;#]|\S', text)
    out = []
    for t in toks:
        low = t.lower()
        if t.startswith('"'):
            out.append("s")
        elif low in kw:
            out.append(kw[low])
        elif low.endswith("()") and low[:-2] in kw:
            out += [kw[low[:-2]], "(", ")"]
        elif t.startswith("#"):
            out.append("#n")
        elif t.endswith("$()"):
            out.append("a$()")
        elif t.endswith("()"):
            out.append("a()")
        elif t.endswith("$"):
            out.append("s")
        elif re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", t):
            out.append("n")
        else:
            out.append(t)
    # named arguments before "..." are part of the list: f(name$, ...) is f(...)
    changed = True
    while changed:
        changed = False
        for i in range(len(out) - 2):
            if out[i] in ("n", "s") and out[i + 1] == "," and out[i + 2] == "...":
                out[i:i + 3] = ["..."]
                changed = True
                break
    return tuple(out)
