#!/usr/bin/env python3
"""Checks a bound executable byte for byte against the files it was made of.

    bind_check.py OUT INTERPRETER MAIN [SHORT_NAME=LIBRARY_FILE ...]

prints "ok" and the byte count of the trailer, or what differs.
"""
import sys

out, interp, main = (open(p, "rb").read() for p in sys.argv[1:4])
text = b""
for arg in sys.argv[4:]:
    name, _, path = arg.partition("=")
    text += b"\nimport " + name.encode() + b"\n" + open(path, "rb").read()
text += b"\nimport main\n" + b"\nimport __END_OF_IMPORT\n" + main
expected = interp + text + b"\nend\n" + b"rem %08d\n" % len(text) + b"rem __ZeLoKaR_MaGiC_CoOkIe__\n"
if out != expected:
    for i, (a, b) in enumerate(zip(out, expected)):
        if a != b:
            sys.exit(f"differs at byte {i} of {len(expected)}: {out[i:i+40]!r} instead of {expected[i:i+40]!r}")
    sys.exit(f"length {len(out)} instead of {len(expected)}")
print("ok", len(text))
