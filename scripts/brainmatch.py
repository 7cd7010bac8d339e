"""What the match scripts share: a brain process spoken to over the manager protocol (with the
depths of its search messages), the start of a game, a random opening and the BOARD hand-over,
the check for five in a row, reading a move, the --brain option, and where the repository and
its release brain are.

The scripts import it after putting their own folder on sys.path, so that they run from any
folder.
"""

import os
import pathlib
import re
import selectors
import shlex
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_BRAIN = ROOT / "build" / "release" / "pbrain-ombrix"
# The brain option's default: one command word, quoted in case the path holds a space.
DEFAULT_BRAIN_COMMAND = shlex.quote(str(DEFAULT_BRAIN))
BUILD_COMMAND = "cmake --preset release && cmake --build --preset release"

DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))
# The depth field of the search's message, "MESSAGE AB: D:10 E:567 F:T2 S:163414".
AB_DEPTH = re.compile(r"MESSAGE AB: D:(-?\d+)")


class Fault(Exception):
    """A brain broke the protocol; the game is lost by that brain."""


def add_brain_option(parser):
    """The --brain option of the scripts that start their brains from one command."""
    parser.add_argument("--brain", default=DEFAULT_BRAIN_COMMAND, metavar="COMMAND",
                        help="command that starts the brain, quoted as one argument (default: "
                             "build/release/pbrain-ombrix of this repository)")


def require_program(command):
    """Ends the script with a one-line message when the command's program is missing, instead of
    a traceback from the first start."""
    words = shlex.split(command)
    program = words[0] if words else ""
    found = os.access(program, os.X_OK) if os.sep in program else shutil.which(program)
    if found:
        return
    script = os.path.basename(sys.argv[0])
    if pathlib.Path(program).resolve() == DEFAULT_BRAIN:
        sys.exit(f"{script}: no brain at {DEFAULT_BRAIN}; build it in {ROOT} with: "
                 f"{BUILD_COMMAND}")
    sys.exit(f"{script}: cannot run {program!r} (no such program, or not executable)")


class Brain:
    """A brain process. `command` is a shell-style command line (quoted as one argument on the
    scripts' command lines)."""

    def __init__(self, name, command):
        self.name = name
        self.process = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)
        self.pending = b""
        self.depths = []  # D of every "MESSAGE AB" line read, for the match summary

    def send(self, line):
        try:
            self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            raise Fault(f"{self.name} has exited")

    def has_output(self):
        """True when a line or a part of one is waiting to be read."""
        return b"\n" in self.pending or bool(self.selector.select(0))

    def read_line(self, deadline):
        """Returns the next line without its line end (LF or CR LF); `deadline` is a
        time.monotonic() value."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                raise Fault(f"{self.name} did not answer in time")
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise Fault(f"{self.name} has exited")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def reply(self, deadline, verbose=False):
        """Returns the next line that is not an informational message."""
        while True:
            line = self.read_line(deadline)
            if line.startswith(("MESSAGE", "DEBUG")):
                depth = AB_DEPTH.match(line)
                if depth:
                    self.depths.append(int(depth.group(1)))
                if verbose:
                    print(f"  {self.name}: {line}")
                continue
            if line.startswith(("ERROR", "UNKNOWN")):
                raise Fault(f"{self.name} replied {line!r}")
            return line

    def close(self, send_end=True):
        """Ends the process (END first when `send_end`, then a kill if it has not exited within
        5 s) and releases its pipes. Safe to call more than once."""
        try:
            if send_end and self.process.poll() is None:
                self.send("END")
                self.process.wait(timeout=5)
        except (Fault, OSError, subprocess.TimeoutExpired):
            pass
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.selector.close()
            for pipe in (self.process.stdin, self.process.stdout):
                try:
                    pipe.close()
                except OSError:
                    pass


def is_five(board, x, y):
    """True when the stone at (x, y) completes five or more in a row; `board[y][x]`, any width
    and height, 0 for an empty cell."""
    side = board[y][x]
    height, width = len(board), len(board[0])
    for dx, dy in DIRECTIONS:
        run = 1
        for sign in (1, -1):
            cx, cy = x + sign * dx, y + sign * dy
            while 0 <= cx < width and 0 <= cy < height and board[cy][cx] == side:
                run += 1
                cx, cy = cx + sign * dx, cy + sign * dy
        if run >= 5:
            return True
    return False


def read_move(brain, board, deadline, verbose=False):
    """Reads the brain's move line; a line that is not a move, or a move off the board or onto a
    stone, is a fault."""
    line = brain.reply(deadline, verbose)
    try:
        x, y = (int(part) for part in line.split(","))
    except ValueError:
        raise Fault(f"{brain.name} sent {line!r} instead of a move")
    if not (0 <= x < len(board[0]) and 0 <= y < len(board)) or board[y][x]:
        raise Fault(f"{brain.name} played the illegal move {x},{y}")
    return x, y


def start_game(brain, size, timeout_turn, answer_timeout=10, verbose=False):
    """Starts a game as a manager does: START, its OK, and INFO timeout_turn."""
    brain.send(f"START {size}")
    line = brain.reply(time.monotonic() + answer_timeout, verbose)
    if line != "OK":
        raise Fault(f"{brain.name} answered {line!r} to START {size}")
    brain.send(f"INFO timeout_turn {timeout_turn}")


def random_opening(rng, width, height, count):
    """`count` stones on distinct cells within two of the centre, drawn from `rng`, sides 0 and 1
    alternating from 0: a list of (x, y, side). A count above 8 could already hold a five."""
    taken = set()
    stones = []
    while len(stones) < count:
        x, y = width // 2 + rng.randint(-2, 2), height // 2 + rng.randint(-2, 2)
        if (x, y) not in taken:
            taken.add((x, y))
            stones.append((x, y, len(stones) % 2))
    return stones


def send_board(brain, stones, side):
    """Sends BOARD and one line per stone, (x, y, player) with player 0 or 1, as seen by `side`
    (1 its own stone, 2 the other's). The caller sends DONE, the move request, itself, so that
    it can time the answer."""
    brain.send("BOARD")
    for x, y, player in stones:
        brain.send(f"{x},{y},{1 if player == side else 2}")
