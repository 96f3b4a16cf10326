"""The user's terminal comes back however the program ends: normally, by
exit, after an error, after an interrupt with and without a handler, and
when the interpreter is killed while it waits."""
import os
import signal
import tmuxterm
from tmuxterm import Term, expect


def ends(t, program, status, stderr=None, press_return=True, action=None):
    t.start(program)
    t.wait_text("up")
    if action:
        action(t)
    if press_return:
        t.wait_text("press RETURN")
        t.keys("Enter")
    t.check_restored()
    expect(t.file("status.txt").strip() == str(status), f"exit status {status}, got {t.file('status.txt')}")
    if stderr is not None:
        expect(t.file("stderr.txt") == stderr, "messages: " + t.file("stderr.txt"))


def interrupt(t):
    t.keys("C-c")


def terminate(t):
    pid = int(t.info("#{pane_pid}"))
    # the shell's child is the interpreter
    kids = open(f"/proc/{pid}/task/{pid}/children").read().split()
    expect(kids, "the interpreter runs")
    os.kill(int(kids[0]), signal.SIGTERM)


CASES = [
    ("normal end", 'clear screen\nprint "up"\n', 0, "", True, None),
    ("exit", 'clear screen\nprint "up"\nwait 0.3\nexit 3\n', 3, "", False, None),
    ("error", 'clear screen\nprint "up"\nwait 0.3\nprint colour("purple") "x"\n', 1,
     "---Error in prog.zub, line 4: unknown foreground colour: 'purple'\n"
     "---Error: Program stopped due to an error\n", True, None),
    ("interrupt with handler", 'on interrupt break\nclear screen\nprint "up"\na$ = inkey$\n', 1,
     "---Fatal in prog.zub, line 4: keyboard interrupt, cannot proceed.\n"
     "---Immediate exit to system, due to a fatal error.\n", True, interrupt),
    ("interrupt without handler", 'clear screen\nprint "up"\na$ = inkey$\n', 130, None, False, interrupt),
    ("interrupt during line input", 'clear screen\nprint "up"\ninput a$\n', 130, None, False, interrupt),
    ("quit key", 'clear screen\nprint "up"\na$ = inkey$\n', 131, None, False, lambda t: t.tmux("send-keys", "-t", "t", "-H", "1c")),
    ("terminated", 'clear screen\nprint "up"\na$ = inkey$\n', 143, None, False, terminate),
]


def test(_):
    for name, program, status, stderr, press, action in CASES:
        t = Term(tmuxterm.arguments().zub)
        try:
            ends(t, program, status, stderr, press, action)
        except tmuxterm.Failure as e:
            raise tmuxterm.Failure(f"{name}: {e}")
        finally:
            t.close()


tmuxterm.main(test)
