#!/usr/bin/env python3
"""Takes a picture of examples/controls.zub on a real X server (Xvfb with
the openbox window manager) and checks that the window shows its controls:
a picture of the window's size, with its frame, and many colours in it.

    test_controls_shot.py --zub-user BUILD/zub-user [--update docs/controls.png]

--update also keeps the picture there. Without Xvfb or openbox the test is
skipped (exit code 77).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "controls.zub")


def start_x(tmp):
    """Starts Xvfb on a free display; returns (process, display)."""
    r, w = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=tmp)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(r, 1)
        if not c:
            break
        number += c
    os.close(r)
    if not number.strip():
        x.kill()
        sys.exit("Xvfb did not start")
    return x, ":" + number.decode().strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zub-user", required=True)
    ap.add_argument("--update")
    args = ap.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("openbox"):
        print("skipped: Xvfb or openbox is not installed")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        # the example with the user's actions: a picture, then the close box
        with open(EXAMPLE) as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            if line.strip() == "m$ = message$":
                lines[i] = line + " // user: snap win shot.png; close win"
        prog = os.path.join(tmp, "controls.zub")
        with open(prog, "w") as f:
            f.write("\n".join(lines))
        x, display = start_x(tmp)
        wm = None
        try:
            env = dict(os.environ, DISPLAY=display)
            env.pop("WAYLAND_DISPLAY", None)
            env.pop("QT_QPA_PLATFORM", None)
            wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            p = subprocess.run([args.zub_user, "controls.zub"], cwd=tmp, env=env, capture_output=True,
                               timeout=30, stdin=subprocess.DEVNULL)
            if p.returncode != 0 or p.stderr:
                print(p.stdout.decode(), p.stderr.decode())
                return 1
            shot = os.path.join(tmp, "shot.png")
            if not os.path.exists(shot):
                print("no picture was taken")
                return 1
            if not check(shot, env):
                return 1
            if args.update:
                shutil.copyfile(shot, args.update)
        finally:
            if wm:
                wm.terminate()
                wm.wait()
            x.terminate()
            x.wait()
    return 0


def check(shot, env):
    """The picture holds the window with its frame and many colours."""
    data = open(shot, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a PNG")
        return False
    width = int.from_bytes(data[16:20], "big")
    height = int.from_bytes(data[20:24], "big")
    # the window is 620 by 320 and its frame adds to that
    if width < 620 or height < 330:
        print(f"picture of {width}x{height}, smaller than the framed window")
        return False
    try:
        colours = subprocess.run(["identify", "-format", "%k", shot], capture_output=True, timeout=30).stdout
        if colours and int(colours) < 50:
            print(f"only {int(colours)} colours: the controls were not drawn")
            return False
    except (FileNotFoundError, ValueError):
        pass  # without ImageMagick the size check stands alone
    return True


if __name__ == "__main__":
    sys.exit(main())
