#!/usr/bin/env python3
"""Runs a command with bounds on its work, never on the time it takes
(scripts/progress.py: the command and every process below it):

    bounded.py CPU_SECONDS IDLE_SECONDS COMMAND [ARG...]

Exits with the command's status (128 + N when signal N ended it), or, once
it has used CPU_SECONDS of processor time or not moved for IDLE_SECONDS on
end, ends every process of it and exits with 125 after a line on stderr
that says which."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from stop_signals import run_watched  # noqa: E402


def main():
    if len(sys.argv) < 4 or not sys.argv[1].isdigit() or not sys.argv[2].isdigit():
        sys.exit(__doc__)
    command = sys.argv[3:]
    try:
        done = run_watched(command, (), int(sys.argv[1]), int(sys.argv[2]))
    except subprocess.TimeoutExpired as given_up:
        sys.stderr.write("bounded.py: %s given up: it %s\n" % (command[0], given_up.watch.why()))
        return 125
    except OSError as failed:
        sys.stderr.write("bounded.py: %s: %s\n" % (command[0], failed.strerror))
        return 127
    return done.returncode if done.returncode >= 0 else 128 - done.returncode


if __name__ == "__main__":
    sys.exit(main())
