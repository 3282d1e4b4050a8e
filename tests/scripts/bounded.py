#!/usr/bin/env python3
"""Runs a command with bounds on its work, never on the time it takes
(scripts/progress.py: the command and every process below it):

    bounded.py CPU_SECONDS IDLE_SECONDS COMMAND [ARG...]

Exits with the command's status (128 + N when signal N ended it), or, once
it has used CPU_SECONDS of processor time or not moved for IDLE_SECONDS on
end, ends every process of it and exits with 125 after a line on stderr
that says which.

The command runs in bounded.py's process group, where a terminal's Ctrl-C,
Ctrl-\\, Ctrl-Z, fg and bg reach it, and is ended as the scripts end a
program (scripts/stop_signals.py): stopped by SIGHUP, SIGINT, SIGQUIT or
SIGTERM (the end of its starter counts as SIGHUP), bounded.py asks every
process of the command to end, gives them their grace to clean up, kills
what is left, also what they left behind (bounded.py is a subreaper), and
ends with 128 + the signal's number (no core file). Its bounds leave out
the time it was paused. The command's TMPDIR is a folder of its own in
TMPDIR, removed whole at the end, also where a command killed could not
remove what it made there."""

import _signal
STOP_SIGNALS = (_signal.SIGHUP, _signal.SIGINT, _signal.SIGQUIT, _signal.SIGTERM)
HELD = _signal.pthread_sigmask(_signal.SIG_BLOCK, STOP_SIGNALS)
import os  # noqa: E402
import sys  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import early_stop  # noqa: E402

early_stop.take(STOP_SIGNALS, HELD, "bounded.py stopped by %s", "stderr")

import shutil  # noqa: E402
import subprocess  # noqa: E402
import tempfile  # noqa: E402

from stop_signals import run_watched, undone_on_exit  # noqa: E402


def main():
    if len(sys.argv) < 4 or not sys.argv[1].isdigit() or not sys.argv[2].isdigit():
        sys.exit(__doc__)
    command = sys.argv[3:]
    folder = undone_on_exit(STOP_SIGNALS, lambda: tempfile.mkdtemp(prefix="bounded-"),
                            lambda path: shutil.rmtree(path, ignore_errors=True))
    try:
        with folder as tmp:
            done = run_watched(command, STOP_SIGNALS, int(sys.argv[1]), int(sys.argv[2]), group=True,
                               env=dict(os.environ, TMPDIR=tmp))
    except subprocess.TimeoutExpired as given_up:
        sys.stderr.write("bounded.py: %s given up: it %s\n" % (command[0], given_up.watch.why()))
        return 125
    except OSError as failed:
        sys.stderr.write("bounded.py: %s: %s\n" % (command[0], failed.strerror))
        return 127
    return done.returncode if done.returncode >= 0 else 128 - done.returncode


if __name__ == "__main__":
    early_stop.run(main)
