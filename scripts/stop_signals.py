"""Stop signals for the project's long-running scripts: the first one is
raised as Stopped where the script is, so that it cleans up on the way out
(kills what it waits for, puts back what it changed)."""

import signal


class Stopped(BaseException):
    """A stop signal came: its number in signum."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def stop_on_signals(signals):
    """Turns the first of the signals into Stopped; the ones after it are
    ignored while the script cleans up. A signal ignored at the start (a
    background job's SIGINT, nohup's SIGHUP) stays ignored."""
    def stop(signum, frame):
        for s in signals:
            if signal.getsignal(s) is stop:
                signal.signal(s, signal.SIG_IGN)
        raise Stopped(signum)

    for s in signals:
        if signal.getsignal(s) != signal.SIG_IGN:
            signal.signal(s, stop)
