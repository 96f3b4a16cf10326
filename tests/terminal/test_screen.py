"""clear screen, print at with colours and reverse, the bounds of at(),
getscreen$ and putscreen, the screen size, and the terminal given back."""
import tmuxterm
from tmuxterm import expect

PROGRAM = r'''
clear screen
print at(2, 1) colour("red", "blue") "red on blue"
print "plain"
print reverse at(0, 5) "rev"
print at(200, 0) "Z";
print at(-3, 3) "left"
a$ = getscreen$(4, 2, 2, 1)
putscreen a$ to 10, 8
print at(0, 12) a$
print at(0, 14) peek("screenwidth"), peek("screenheight")
print colour("GREEN") "caps"
putscreen "2,1:x:Yel:Mag,y:Cya:Gre" to 78, 16
putscreen "4,1:ab" to 30, 16
k$ = inkey$
'''


def text(row, col, n, cells):
    return "".join(c[0] for c in cells[row][col:col + n])


def test(t):
    t.start(PROGRAM)
    t.wait_text("caps")
    cells = t.cells()
    expect(text(1, 2, 11, cells) == "red on blue", "text at column 2, row 1")
    expect(all(c[1:3] == ("red", "blue") for c in cells[1][2:13]), "red on blue colours")
    expect(text(2, 0, 5, cells) == "plain", "the next line after a print")
    expect(all(c[1] != "red" and c[2] != "blue" for c in cells[2][0:5]), "colours reset after a print")
    rev = cells[5][0:3]
    expect(text(5, 0, 3, cells) == "rev", "reverse text at row 5")
    expect(all(c[3] or c[1:3] == ("black", "white") for c in rev), "reverse shows swapped colours")
    expect(cells[0][79][0] == "Z", "a column beyond the screen is the last column")
    expect(text(3, 0, 4, cells) == "left", "a negative column is column 0")
    screen = t.screen()
    expect(screen[12].rstrip() == "3,2:r:Red:Blu,a:Whi:Bla,e:Red:Blu,i:Whi:Bla,d:Red:Blu,n:Whi:Bla",
           "getscreen$ lists the cells column by column: " + screen[12])
    expect(text(8, 10, 3, cells) == "red" and text(9, 10, 3, cells) == "ain", "putscreen puts the cells back")
    expect(all(c[1:3] == ("red", "blue") for c in cells[8][10:13]), "putscreen keeps the colours")
    expect(screen[14].strip() == "80 24", "screen size: " + screen[14])
    expect(text(15, 0, 4, cells) == "caps" and cells[15][0][1] == "green", "a colour word in capitals")
    expect(cells[16][78][0:3] == ("x", "yellow", "magenta") and cells[16][79][0:3] == ("y", "cyan", "green"),
           "cells at the right edge")
    expect(text(16, 30, 4, cells) == "a   ", "a short screen string draws what it has and blanks the rest")
    t.keys("q")
    t.wait_text("press RETURN")
    t.keys("Enter")
    t.check_restored()
    expect(t.file("status.txt").strip() == "0", "exit code 0")
    expect(t.file("stderr.txt") == "", "no messages")


tmuxterm.main(test)
