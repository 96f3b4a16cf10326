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


# read, poll, select, futex, pselect6, ppoll: the system calls the
# interpreter's main thread blocks in while it waits for a key or a line
# (directly or for its key reader thread)
WAITING_CALLS = {"0", "7", "23", "202", "270", "271"}


def interpreter(t):
    """The interpreter's pid, once it is blocked waiting for input: "up" on the
    screen only says it got there, not that it has reached its wait, and a key
    sent before it does would be read at another line."""
    pid = int(t.info("#{pane_pid}"))
    found = [0, 0]  # the interpreter, how many looks in a row found it blocked

    def waiting():
        # the shell's child is the interpreter
        kids = open(f"/proc/{pid}/task/{pid}/children").read().split()
        if not kids:
            return False
        try:
            call = open(f"/proc/{kids[0]}/syscall").read().split()
        except OSError:
            return False
        # twice in a row, so that a lock taken in passing is not taken for the wait
        blocked = bool(call) and call[0] in WAITING_CALLS
        found[:] = [int(kids[0]), found[1] + 1 if blocked else 0]
        return found[1] >= 2

    t.wait_for(waiting, "the interpreter to wait for input", 30)
    return found[0]


def interrupt(t):
    interpreter(t)
    t.keys("C-c")


def quit_key(t):
    interpreter(t)
    t.tmux("send-keys", "-t", "t", "-H", "1c")


def terminate(t):
    os.kill(interpreter(t), signal.SIGTERM)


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
    ("quit key", 'clear screen\nprint "up"\na$ = inkey$\n', 131, None, False, quit_key),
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
