#!/usr/bin/env python3
"""Takes the pictures of the GUI examples for README's gallery, headless.

    tools/gallery.py --drive build/zub-drive            rewrite docs/gallery/*.png
    tools/gallery.py --drive build/zub-drive --check    compare with them (a test)

Each example runs under zub-drive with the steps below, which bring it to a
state worth showing and save a screenshot of its window. --check makes the
pictures in a temporary folder and fails when one differs in its pixels
from the picture in docs/gallery, or when README does not show it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
GALLERY = os.path.join(ROOT, "docs", "gallery")

# example: (window, caption, steps before the picture, steps after it)
SHOTS = {
    "demo": ("demo", "the first example's window", [], ["close demo"]),
    "window": ("main", "a window with views that reports its messages", ["wait widget right"], ["close main"]),
    "keys": ("keys", "keys and clicks in a view", ["wait widget pad"], ["focus pad", "keydown pad esc"]),
    "calculator": ("calc", "a calculator with buttons",
                   ["click key1", "click key2", "click key+", "click key3", "click key=",
                    "expect text display 15"], ["close calc"]),
    "paint": ("paint", "a drawing program on a canvas",
              ["press picture 40 40", "expect pixel picture 40 40 #000000", "move picture 200 150",
               "expect pixel picture 120 95 #000000", "release picture 200 150"], ["close paint"]),
    "animation": ("anim", "bouncing balls", ["sleep 1"], ["close anim"]),
    "editor": ("ed", "a text editor with menus", ["type text 'print \"hello\"'", "sleep 0.5"], ["close ed", "alert 2"]),
    "lists": ("lists", "a list manager with a list box and a tree box",
              ["expect text lists List manager - 5 items", "select items 2",
               "expect text lists List manager - bananas"], ["close lists"]),
    "viewer": ("viewer", "an image viewer",
               ["expect text viewer Image viewer - Drop an image file here", "drop picture {data}/landscape.png",
                "expect text viewer {data}/landscape.png (240 x 160)"], ["close viewer"]),
}
# (The editor colours its words once it has been quiet for a moment, hence
# the pause before its picture.)
# Examples whose pictures change from run to run (random, timed): only
# their size is compared.
VARYING = {"animation"}
# Examples whose widgets this build does not have yet: their pictures are
# taken once it does.
PENDING = set()


def shoot(drive, name, out_dir):
    window, _, before, after = SHOTS[name]
    tmp = tempfile.mkdtemp(prefix="zubgallery-")
    try:
        png = os.path.join(out_dir, name + ".png")
        script = os.path.join(tmp, "steps.txt")
        with open(script, "w") as f:
            f.write(f"wait widget {window}\n")
            data = os.path.join(EXAMPLES, "data")
            f.write("\n".join([b.replace("{data}", data) for b in before]
                              + [f"screenshot {png} {window}"] + after) + "\n")
        r = subprocess.run([drive, script, os.path.join(EXAMPLES, name + ".zub")], cwd=tmp,
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0 or not os.path.exists(png):
            return f"{name}: zub-drive failed ({r.returncode}): {r.stderr.strip()}"
        return None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def pixels(path):
    """(width, height, raw pixel rows) of a PNG, decoded."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour = body[8], body[9]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, b"".join(rows)


def gallery_block(names):
    cells = [f"![{n}](docs/gallery/{n}.png)<br>`examples/{n}.zub`: {SHOTS[n][1]}" for n in names]
    rows = ["| | |", "|---|---|"]
    for i in range(0, len(cells), 2):
        rows.append("| " + " | ".join(cells[i:i + 2] + ([""] if i + 1 >= len(cells) else [])) + " |")
    later = ", ".join(f"`{n}.zub`" for n in SHOTS if n in PENDING)
    if later:
        rows.append("")
        rows.append(f"Pictures of {later} follow once the widgets they need are in the build.")
    return "\n".join(rows) + "\n"


def readme_with_gallery(text, names):
    import re
    return re.sub(r"(<!-- gallery -->\n).*?(<!-- end gallery -->)",
                  lambda m: m.group(1) + gallery_block(names) + m.group(2), text, flags=re.S)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--drive", required=True)
    p.add_argument("--check", action="store_true")
    a = p.parse_args()
    drive = os.path.abspath(a.drive)
    names = [n for n in SHOTS if n not in PENDING]
    problems = []
    out = tempfile.mkdtemp(prefix="zubgallery-") if a.check else GALLERY
    os.makedirs(out, exist_ok=True)
    try:
        for n in names:
            why = shoot(drive, n, out)
            if why:
                problems.append(why)
                continue
            if a.check:
                mine = os.path.join(GALLERY, n + ".png")
                if not os.path.exists(mine):
                    problems.append(f"docs/gallery/{n}.png is missing: run tools/gallery.py")
                else:
                    old, new = pixels(mine), pixels(os.path.join(out, n + ".png"))
                    if (old[:2] != new[:2]) if n in VARYING else (old != new):
                        problems.append(f"docs/gallery/{n}.png is stale: run tools/gallery.py")
        path = os.path.join(ROOT, "README.md")
        with open(path) as f:
            readme = f.read()
        new = readme_with_gallery(readme, names)
        if "<!-- gallery -->" not in readme:
            problems.append("README has no <!-- gallery --> block")
        elif a.check and new != readme:
            problems.append("README's gallery is out of date: run tools/gallery.py")
        elif not a.check and new != readme:
            with open(path, "w") as f:
                f.write(new)
    finally:
        if a.check:
            shutil.rmtree(out, ignore_errors=True)
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    waiting = "; waiting for their widgets: " + ", ".join(sorted(PENDING)) if PENDING else ""
    print(f"{len(names)} pictures {'agree' if a.check else 'taken'}{waiting}")


if __name__ == "__main__":
    main()
