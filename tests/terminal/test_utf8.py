"""UTF-8 on the full-screen terminal: text prints whole, a typed character
beyond ASCII arrives from inkey$ as one text (whose length counts its
bytes), and line input takes and corrects such characters. Bytes that are
no character show as a mark, a character printed byte by byte whole."""
import tmuxterm
from tmuxterm import expect

PROGRAM = r'''
clear screen
print "Grüße, ½ € ✓"
print "A" + chr$(255) + "B" + chr$(195) + "C" + chr$(226) + chr$(130) + "D"
a$ = "Grüße €"
for i = 1 to len(a$) print mid$(a$, i, 1); : next
print "|"
print "ready"
k$ = inkey$
print "key:", k$, ":", len(k$)
k$ = inkey$
print "key:", k$, ":", len(k$)
input "name? " n$
print "hello ", n$, "!", len(n$)
'''


def test(t):
    t.start(PROGRAM, env="LC_ALL=C.UTF-8")
    t.wait_text("ready")
    screen = t.screen()
    expect(any(l.rstrip() == "Grüße, ½ € ✓" for l in screen), "UTF-8 text shown whole: " + "|".join(screen))
    expect(any(l.rstrip() == "A\ufffdB\ufffdC\ufffd\ufffdD" for l in screen),
           "bytes that are no character are marked and take nothing after them: " + "|".join(screen))
    expect(any(l.rstrip() == "Grüße €|" for l in screen), "a character printed byte by byte")
    t.keys("ü")
    t.wait_text("key:ü")
    t.keys("€")
    t.wait_text("key:€")
    screen = t.screen()
    expect(any(l.rstrip() == "key:ü:2" for l in screen), "one key of two bytes: " + "|".join(screen))
    expect(any(l.rstrip() == "key:€:3" for l in screen), "one key of three bytes")
    t.wait_text("name?")
    t.keys("J", "ö", "x", "BSpace", "r", "g", "Enter")
    t.wait_text("hello")
    screen = t.screen()
    expect(any(l.rstrip() == "name? Jörg" for l in screen), "the typed line is echoed and corrected: " + "|".join(screen))
    expect(any(l.rstrip() == "hello Jörg!5" for l in screen), "the line read, counted in bytes")
    t.wait_text("press RETURN")
    t.keys("Enter")
    t.check_restored()


tmuxterm.main(test)
