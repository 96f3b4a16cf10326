#!/usr/bin/env python3
"""Checks a bound executable against the files it was made of.

    bind_check.py OUT INTERPRETER MAIN [SHORT_NAME=LIBRARY_FILE ...]

The bound file is the interpreter with its program headers and every
section unchanged, and a section .zub.program holding the libraries, each
after a line "import NAME", the markers, the main program, "end", the byte
count and the cookie line. Prints "ok" and the byte count, or what differs.
"""
import struct
import sys


def sections(data):
    """name -> bytes of every section, and the program headers."""
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        sys.exit("not a 64-bit little-endian ELF file")
    phoff, shoff = struct.unpack_from("<QQ", data, 32)
    phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from("<HHHHH", data, 54)
    heads = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    names = heads[shstrndx]
    strtab = data[names[4]:names[4] + names[5]]
    out = {}
    for h in heads:
        name = strtab[h[0]:strtab.index(b"\0", h[0])].decode()
        out[name] = b"" if h[1] == 8 else data[h[4]:h[4] + h[5]]  # SHT_NOBITS holds nothing
    return out, data[phoff:phoff + phnum * phentsize]


out, interp, main = (open(p, "rb").read() for p in sys.argv[1:4])
text = b""
for arg in sys.argv[4:]:
    name, _, path = arg.partition("=")
    text += b"\nimport " + name.encode() + b"\n" + open(path, "rb").read()
text += b"\nimport main\n" + b"\nimport __END_OF_IMPORT\n" + main
expected = text + b"\nend\n" + b"rem %08d\n" % len(text) + b"rem __ZeLoKaR_MaGiC_CoOkIe__\n"
got, got_ph = sections(out)
want, want_ph = sections(interp)
if got_ph != want_ph:
    sys.exit("the program headers differ from the interpreter's")
for name, body in want.items():
    if name != ".shstrtab" and not name.startswith(".zub.") and got.get(name) != body:
        sys.exit(f"section {name} differs from the interpreter's")
program = got.get(".zub.program")
if program is None:
    sys.exit("no section .zub.program")
if program != expected:
    for i, (a, b) in enumerate(zip(program, expected)):
        if a != b:
            sys.exit(f"differs at byte {i} of {len(expected)}: {program[i:i+40]!r} instead of {expected[i:i+40]!r}")
    sys.exit(f"length {len(program)} instead of {len(expected)}")
print("ok", len(text))
