"""inkey$: key names of keys sent at once, a time-out without a key, the
shortest wait, and line input with echo and correction on the terminal."""
import tmuxterm
from tmuxterm import expect

PROGRAM = r'''
clear screen
print "ready"
for i = 1 to 7
  k$ = inkey$
  print "key:", k$, ":"
next i
t$ = inkey$(0.3)
print "timeout:", t$, ":"
t$ = inkey$(0)
print "zero:", t$, ":"
input "name? " n$
print "hello ", n$, "!"
'''


def test(t):
    t.start(PROGRAM)
    t.wait_text("ready")
    t.keys("Up", "F5", "C-a", "a", "Enter", "Tab", "NPage")
    t.wait_text("zero:")
    screen = t.screen()
    got = [l.strip() for l in screen if l.startswith("key:")]
    expect(got == ["key:up:", "key:f5:", "key:key1:", "key:a:", "key:enter:", "key:tab:", "key:scrndown:"],
           f"key names in order: {got}")
    expect(any(l.strip() == "timeout::" for l in screen), "empty result after the time-out")
    expect(any(l.strip() == "zero::" for l in screen), "empty result after the shortest wait")
    t.wait_text("name?")
    t.keys("b", "o", "x", "BSpace", "b", "Enter")
    t.wait_text("hello")
    screen = t.screen()
    expect(any(l.rstrip() == "name? bob" for l in screen), "the typed line is echoed and corrected")
    expect(any(l.rstrip() == "hello bob!" for l in screen), "the line read: " + "|".join(screen))
    t.wait_text("press RETURN")
    t.keys("Enter")
    t.check_restored()


tmuxterm.main(test)
