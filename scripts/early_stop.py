"""The stop signals of a long-running script (soak.py, mutate.py), one set
for the whole run, from its first line to its last instruction: the first
one ends the script with its stop line and status 128 + the signal's
number, not a traceback nor the signal's default end; the ones after it
are ignored while the script ends. A signal ignored as the script starts
(a background job's SIGINT, nohup's SIGHUP) stays ignored.

The script's first line holds its stop signals, before it loads anything;
take() handles them from there on and run() ends the process:

    import _signal
    STOP_SIGNALS = (_signal.SIGHUP, _signal.SIGINT, _signal.SIGTERM)
    HELD = _signal.pthread_sigmask(_signal.SIG_BLOCK, STOP_SIGNALS)
    import early_stop
    early_stop.take(STOP_SIGNALS, HELD, "soak stopped by %s", "stdout")
    ...
    early_stop.run(main)

While the script loads its modules a stop ends it at once (it has nothing
to clean up yet). From run() on it is raised as Stopped where the script
is, so that the script cleans up on the way out (kills what it waits for,
puts back what it changed); a Stopped that main() lets through, or one
that comes after main() is done, as the process ends, ends it with the
line. Only the interpreter's own _signal is loaded here."""

import _signal

NAMES = {_signal.SIGHUP: "SIGHUP", _signal.SIGINT: "SIGINT", _signal.SIGQUIT: "SIGQUIT",
         _signal.SIGTERM: "SIGTERM"}

_signals = ()  # the script's stop signals
_line = None  # (the line with %s for the signal's name, "stdout" or "stderr")
_running = False  # run() has begun: a stop is raised as Stopped


class Stopped(BaseException):
    """A stop signal came: its number in signum."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def take(signals, held, line, stream):
    """Takes the stop signals (held since the script's first line, held the
    mask that line found): the script's stop line, with %s for the signal's
    name, goes to stream ("stdout" or "stderr"). A signal that came
    meanwhile ends the script here."""
    global _signals, _line
    _signals, _line = tuple(signals), (line, stream)
    for s in _signals:
        if _signal.getsignal(s) != _signal.SIG_IGN:
            _signal.signal(s, _stopped)
    _signal.pthread_sigmask(_signal.SIG_SETMASK, held)


def _ignored(signum, frame):
    """A stop signal after the first, while the script ends. (A handler
    of its own, not SIG_IGN: one that came with the first, before the
    first was handled, is then let go without a word.)"""


def _stopped(signum, frame):
    for s in _signals:  # the ones after it, while the script ends
        if _signal.getsignal(s) is _stopped:
            _signal.signal(s, _ignored)
    if _running:
        raise Stopped(signum)
    import os
    say(signum)
    os._exit(128 + signum)


def say(signum):
    """Writes the script's stop line for the signal."""
    import sys
    stream = getattr(sys, _line[1], None)
    if stream is None:  # closed as the script started
        return
    try:
        print(_line[0] % NAMES[signum], file=stream, flush=True)
    except (OSError, ValueError):  # closed, or a pipe nobody reads
        pass


def run(main):
    """Runs main(), the script's work, and ends the process with its
    status: what it returns or gives sys.exit() (a text is written to
    stderr, status 1), 1 after the traceback of an exception, 120 when the
    script's output cannot be written out at the end (as the interpreter
    does). A stop that main() lets through, or one that comes once it is
    done, before the process ends, ends it with the stop line and 128 + the
    signal's number instead. The last check is made with the stop signals
    held: one that came by then is taken, none comes after it."""
    global _running
    import os
    import sys
    _running = True
    status = stopped = None
    while True:
        try:
            if stopped is not None:
                say(stopped)
                status = 128 + stopped
            elif status is None:
                status = _status(main)
            if not all([_flushed(sys.stdout), _flushed(sys.stderr)]) and stopped is None:
                status = 120
            _signal.pthread_sigmask(_signal.SIG_BLOCK, _signals)
            came = [s for s in _signals if s in _signal.sigpending() and _signal.getsignal(s) is _stopped]
            if came and stopped is None:
                stopped = came[0]
                continue
            os._exit(status & 0xFF)
        except Stopped as stop:  # the only one: the signals are ignored from here on
            stopped = stop.signum


def _status(main):
    """main()'s exit status, as the interpreter takes it."""
    import sys
    try:
        code = main()
    except SystemExit as done:
        code = done.code
    except Stopped:
        raise
    except BaseException:
        sys.excepthook(*sys.exc_info())
        return 1
    if code is None or isinstance(code, int):
        return code or 0
    if sys.stderr is not None:
        print(code, file=sys.stderr)
    return 1


def _flushed(stream):
    """Whether what the stream holds was written out (a closed one holds
    nothing)."""
    if stream is None:
        return True
    try:
        stream.flush()
        return True
    except (OSError, ValueError):
        return False
