#!/usr/bin/env python3
"""Checks a program.h against its input: the exact text zub-compress must
write, and that the array without its last element inflates to the input.

    compress_check.py INPUT [HEADER]     prints "ok" or what differs
"""
import re
import sys
import zlib

src = open(sys.argv[1], "rb").read()
header = open(sys.argv[2] if len(sys.argv) > 2 else "program.h", "rb").read()
expected = b"const char myProg[] = {" + b"".join(
    b"%d," % (b - 256 if b > 127 else b) for b in zlib.compress(src)) + b"' ' };\n"
m = re.fullmatch(rb"const char myProg\[\] = \{((?:-?\d+,)*)' ' \};\n", header)
if not m:
    sys.exit("header text malformed")
values = [int(v) for v in m.group(1).split(b",")[:-1]]
if any(v < -128 or v > 127 for v in values):
    sys.exit("value outside a signed byte")
data = bytes(v & 255 for v in values)
if zlib.decompress(data) != src:
    sys.exit("does not inflate back to the input")
if header != expected:
    sys.exit("header differs from the default-level zlib stream")
print("ok", len(src), "bytes")
