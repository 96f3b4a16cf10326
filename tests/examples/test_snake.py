"""examples/snake.zub under tmux: the board and the score appear, the snake
turns on an arrow key, runs into the wall and the game ends; a key then
leaves the program with the terminal given back."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "terminal"))
import tmuxterm  # noqa: E402
from tmuxterm import expect  # noqa: E402

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "snake.zub")


def test(t):
    with open(EXAMPLE) as f:
        t.start(f.read())
    t.wait_text("score 0")
    screen = t.screen()
    expect(screen[2].strip().startswith("+---") and screen[2].strip().endswith("-+"), "the top wall: " + screen[2])
    board = [row[3:43] for row in screen[3:21]]
    expect(sum(row.count("o") + row.count("@") for row in board) == 3, "a snake of three cells")
    expect(sum(row.count("*") for row in board) == 1, "one star to eat")
    t.keys("Up")  # turn upward: the wall is 9 rows away
    t.wait_text("Game over", timeout=15)
    text = "\n".join(t.screen())
    expect(re.search(r"Game over, score \d+", text), "the final score")
    rows = [i for i, row in enumerate(t.screen()[:21]) if "@" in row]
    expect(rows and min(rows) == 3, "the head stopped below the top wall, rows " + str(rows))
    t.keys("x")
    t.check_restored()
    expect(t.file("status.txt").strip() == "0", "exit code 0")
    expect(t.file("stderr.txt") == "", "no messages: " + t.file("stderr.txt"))


tmuxterm.main(test)
