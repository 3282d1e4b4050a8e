"""The stop signals (SIGHUP, SIGINT, SIGTERM) of a long-running script from
its first line on, until it takes them its own way (stop_signals'
stop_on_signals): the first one ends the script with its stop line (say())
and status 128 + the signal's number, not a traceback nor the signal's
default end. A signal ignored as the script starts (a background job's
SIGINT, nohup's SIGHUP) stays ignored.

A script imports this module first, and names its line at once:

    import early_stop
    early_stop.say("soak stopped by %s", "stdout")

A signal that comes before the line is named ends the script as it is
named. Only the interpreter's own _signal is loaded here (the signal module
loads more first)."""

import _signal

NAMES = {_signal.SIGHUP: "SIGHUP", _signal.SIGINT: "SIGINT", _signal.SIGTERM: "SIGTERM"}

_line = None  # (the line with %s for the signal's name, "stdout" or "stderr")
_came = None  # a signal that came before the line was named


def _stopped(signum, frame):
    global _came
    for s in NAMES:  # the ones after it, while the script ends
        if _signal.getsignal(s) is _stopped:
            _signal.signal(s, _signal.SIG_IGN)
    if _line is None:
        _came = signum
    else:
        _end(signum)


def _end(signum):
    import sys
    try:
        print(_line[0] % NAMES[signum], file=getattr(sys, _line[1]), flush=True)
    except (AttributeError, OSError, ValueError):  # closed, or a pipe nobody reads
        pass
    raise SystemExit(128 + signum)


for _s in NAMES:
    if _signal.getsignal(_s) != _signal.SIG_IGN:
        _signal.signal(_s, _stopped)


def say(line, stream):
    """Names the script's stop line (with %s for the signal's name) and its
    stream ("stdout" or "stderr"); a signal that came before ends the
    script here."""
    global _line
    _line = (line, stream)
    if _came is not None:
        _end(_came)
