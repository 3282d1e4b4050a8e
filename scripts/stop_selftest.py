"""The scripts' self-test kit for their stops (soak.py, mutate.py): the
cases that stop a script outside its main(), as a child starts, or with
two signals at once, and the stand-ins they run (stand_ins/)."""

import contextlib
import itertools
import os
import signal
import socket
import subprocess
import sys
import time

import early_stop
from early_stop import Stopped
from progress import Movement, communicate, stat_fields
from stop_signals import child, hold, run_watched

STAND_INS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_ins")
# A program that starts "sleep infinity" as a build tool starts a job, in a
# process group of its own (with $STAND_IN_SESSION set, in a session of its
# own, as setsid starts one), and ends once the job has run its exec (the
# job is left to init, or to a subreaper above it), with "PARENT JOB" (its
# parent's process id and the job's) appended to the file its argument
# names last.
JOB_IN_OWN_GROUP = os.path.join(STAND_INS, "job_in_own_group.py")


@contextlib.contextmanager
def start_cut_by(signum, nth=1):
    """Sends signum to this process as the nth child it starts has run its
    exec, before the start returns (the moment a stop signal finds the
    child started and not yet held); the pids of the children started."""
    real = subprocess.Popen._execute_child
    pids = []

    def execute_child(self, *args, **kwargs):
        real(self, *args, **kwargs)
        pids.append(self.pid)
        if len(pids) == nth:
            os.kill(os.getpid(), signum)

    subprocess.Popen._execute_child = execute_child
    try:
        yield pids
    finally:
        subprocess.Popen._execute_child = real


def still_running(pids, wait=10):
    """The pids that still run (a zombie has ended): at once with wait 0,
    otherwise once none runs or those left have spent wait seconds
    (Movement: a killed process ends as it is next scheduled, however long a
    busy machine keeps it waiting for a processor)."""
    movement = Movement()
    while True:
        stats = {}
        for pid in pids:
            fields = stat_fields(pid)
            if fields is not None and fields[:1] not in ([b"Z"], [b"X"]):  # else reaped, or ended
                stats[pid] = fields
        movement.read(stats)
        if not stats or wait <= 0 or movement.spent(wait):
            return list(stats)
        time.sleep(0.05)


# A script run with a stop signal sent to itself at a point named
# (stand_ins/stop_cut.py tells which).
STOP_CUT = os.path.join(STAND_INS, "stop_cut.py")
# (the signal, where it comes, whether it is ignored as the script starts (a
# background job's SIGINT, nohup's SIGHUP), where stdout and stderr go: to
# pipes the self-test reads, stdout to a pipe whose reader has gone, or
# both to one pipe that is full, never read); the script stops on one not
# ignored. A script that does not stop refuses its empty command line
# (status 2); one cut at its end is run with --help (status 0).
STOP_CUT_CASES = (
    (signal.SIGINT, "import early_stop", False, "read"),  # the module that takes them, as it loads
    (signal.SIGTERM, "import early_stop", False, "read"),
    (signal.SIGINT, "import argparse", False, "read"),  # the first import after it
    (signal.SIGTERM, "import argparse", False, "read"),
    (signal.SIGHUP, "import stop_signals", False, "read"),  # the project's own modules
    (signal.SIGTERM, "end", False, "read"),
    (signal.SIGINT, "end", False, "read"),
    (signal.SIGHUP, "exit", False, "read"),
    (signal.SIGTERM, "exit", False, "read"),
    (signal.SIGTERM, "last", False, "read"),  # its last actions run once
    (signal.SIGINT, "import argparse", True, "read"),
    (signal.SIGHUP, "import argparse", True, "read"),
    # The stop line is dropped where no one reads: the stop ends all the
    # same, with its status (its main() blocks on a full pipe itself: a
    # stop that comes as it runs is the scripts' own cases').
    (signal.SIGTERM, "import argparse", False, "full"),
    (signal.SIGTERM, "import argparse", False, "socket"),
    (signal.SIGTERM, "said", False, "socket"),
    (signal.SIGTERM, "said", False, "gone"),
    # main()'s other ways out: a text to stderr and status 1, as the
    # interpreter does; a traceback and 1; out of descriptors, a line that
    # names the limit and 1.
    (0, "exits", False, "read"),
    (0, "crashes", False, "read"),
    (0, "opens too many", False, "read"),
)
# Bounds on a script's work as it loads and refuses its empty command line
# (seconds of processor time, seconds without moving), far above it.
LOADING_BOUNDS = (60, 30)


def full_pipe(kind="pipe"):
    """A pipe, or with kind "socket" a pair of stream sockets, (read end,
    write end) whose buffer is full: a write to it waits until it is
    read."""
    if kind == "socket":
        ends = socket.socketpair()
        r, w = (end.detach() for end in ends)
    else:
        r, w = os.pipe()
    os.set_blocking(w, False)
    with contextlib.suppress(BlockingIOError):
        while True:
            os.write(w, b"." * 65536)
    os.set_blocking(w, True)
    return r, w


def drained(r):
    """What a pipe holds once its writers are gone, as text; it is closed."""
    with os.fdopen(r, "rb") as f:
        return f.read().decode("utf-8", "replace")


def stopped_outside_main(script, line, stream, signals):
    """A stop signal while a script loads its modules or once its main() is
    done, each of the script's signals among them, and main()'s other ways
    out: what went wrong (a traceback, a status other than 128 + the
    signal's number, the stop line (line, with %s for the signal's name)
    not the last of its stream ("stdout" or "stderr") or on the other one,
    a signal ignored at the start taken, a stop that waits for a reader, a
    text of sys.exit() or the line of a descriptor limit not on stderr, a
    status other than 1 for those)."""
    wrong = []
    cases = STOP_CUT_CASES + tuple((s, where, False, "read") for s in signals if s not in (
        signal.SIGHUP, signal.SIGINT, signal.SIGTERM) for where in ("import argparse", "end"))
    other = "stderr" if stream == "stdout" else "stdout"
    for signum, where, ignored, streams in cases:
        name = signal.Signals(signum).name if signum else ""
        if not signum:
            what = "main() that %s" % where
        else:
            what = "a %s %s%s%s" % (name, "at the import of " + where.split()[1] if "import" in where else
                                    "once main() has written a line" if where == "said" else
                                    "in a last action" if where == "last" else
                                    "at the %s of a run" % where, " (ignored)" if ignored else "",
                                    {"read": "", "full": ", stdout and stderr on a full pipe",
                                     "socket": ", stdout and stderr on a full socket",
                                     "gone": ", stdout's reader gone"}[streams])
        r = w = None
        if streams in ("full", "socket"):
            r, w = full_pipe("socket" if streams == "socket" else "pipe")
            outputs = dict(stdout=w, stderr=w)
        elif streams == "gone":
            r, w = os.pipe()
            os.close(r)
            r = None
            outputs = dict(stdout=w, stderr=subprocess.PIPE)
        else:
            outputs = dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            with child(
                    [sys.executable, STOP_CUT, str(signum), where, script] +
                    ([] if "import" in where else ["--help"]), (), True, stdin=subprocess.DEVNULL, text=True,
                    env={k: v for k, v in os.environ.items() if k != "PYTHONUNBUFFERED"},  # stdout buffered
                    preexec_fn=lambda: signal.signal(signum, signal.SIG_IGN if ignored else signal.SIG_DFL)
                    if signum else None, **outputs) as started:
                if w is not None:
                    os.close(w)
                    w = None
                try:
                    got = communicate(started, *LOADING_BOUNDS)[0]
                except subprocess.TimeoutExpired as given_up:  # every process of it killed
                    wrong.append("%s: no end (it %s)" % (what, given_up.watch.why()))
                    continue
        finally:
            if w is not None:
                os.close(w)
            if r is not None:
                got = (drained(r), "")
        out = dict(zip(("stdout", "stderr"), (text or "" for text in got)))
        said = (line % name + "\n") if signum else None
        status = started.returncode
        if not signum:
            good = status == 1 and not out["stdout"] and (
                out["stderr"] == "a text of sys.exit\n" if where == "exits" else
                out["stderr"] == "%s: error: Too many open files (ulimit -n 16)\n" % os.path.basename(script)
                if where == "opens too many" else
                out["stderr"].startswith("Traceback") and out["stderr"].endswith("RuntimeError: a crash\n"))
        elif ignored:
            good = status == 2 and said not in out[stream] + out[other]
        elif streams in ("full", "socket"):
            good = status == 128 + signum
        elif streams == "gone":
            good = status == 128 + signum and out["stderr"] == (said if stream == "stderr" else "")
        else:
            good = status == 128 + signum and out[stream].endswith(said) and said not in out[other] \
                and out[stream].count(said) == 1 and (out[stream] == said or "import" not in where) \
                and out["stdout"].count("a last action") == (where == "last")
        if not good or (signum and ("Traceback" in out["stderr"] + out["stdout"] or
                                    "Exception" in out["stderr"] + out["stdout"])):
            wrong.append("%s: status %d, stdout %r, stderr %r" % (what, status, out["stdout"][-200:],
                                                                  out["stderr"][-300:]))
    return wrong


# Bounds on the work of a self-test's case run in a process of its own
# (seconds of processor time, seconds without moving), far above it.
CASE_BOUNDS = (120, 30)


def case_in_own_process(script, args, signals):
    """Runs a self-test's case that signals the script's own process in a
    process of its own (script --self-test-case args): a stop that comes to
    the self-test, also from its terminal, is the self-test's (the case's
    process is ended on the way out, whatever it made of the signal). What went wrong: the lines the case printed, and a
    status other than 0."""
    try:
        done = run_watched([sys.executable, script, "--self-test-case"] + args, signals, *CASE_BOUNDS, group=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    except subprocess.TimeoutExpired as given_up:
        return ["no end (it %s)" % given_up.watch.why()]
    return done.stdout.splitlines() + (["status %d" % done.returncode] if done.returncode else [])


def signal_to_send(signals):
    """The first of SIGTERM, SIGINT and SIGHUP among the signals that is
    not ignored here (a background job ignores SIGINT), or None."""
    return next((s for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
                 if s in signals and signal.getsignal(s) != signal.SIG_IGN), None)


def stop_taken(signals, action):
    """Runs action in a script's process (early_stop.run), where the first
    stop signal is raised as Stopped and the ones after it are ignored, and
    puts the signals' handlers back after it, and the script unstopped (the
    next stop's passes share a bound of their own): the signal it stopped
    on, or None."""
    saved = {s: signal.getsignal(s) for s in signals}
    try:
        action()
    except Stopped as stop:
        return stop.signum
    finally:
        early_stop.stop_watching()  # what it took reaches the handlers of the stop
        for s, handler in saved.items():
            signal.signal(s, handler)
        early_stop.began = early_stop.first = None
        early_stop.watch_arrivals()
    return None


def stops_together(signals):
    """Two of the signals (each two of SIGTERM, SIGINT and SIGHUP that are
    not ignored here) that come while the script holds them, as stop_taken
    takes them: sent together, one of them is taken; sent apart, the first
    to come, whatever their numbers (pending, the kernel would hand over
    the lower-numbered first). What went wrong. Run in a process of its own
    (case_in_own_process), whose stderr shows a word the interpreter writes
    about the second, as it does for a signal that finds its handler set to
    SIG_IGN after it came."""
    sent = [s for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
            if s in signals and signal.getsignal(s) != signal.SIG_IGN]
    wrong = []

    def both(first, second, apart):
        before = hold((first, second))
        os.kill(os.getpid(), first)
        while apart and early_stop.first is None:  # noted as it came
            time.sleep(0.001)
        os.kill(os.getpid(), second)
        early_stop.let_through(before)

    for first, second in itertools.combinations(sent, 2):
        taken = stop_taken(signals, lambda: both(first, second, False))
        if taken not in (first, second):
            wrong.append("two stop signals together: the stop was not taken")
        taken = stop_taken(signals, lambda: both(first, second, True))
        if taken != first:
            wrong.append("%s, then %s: taken %s" % (signal.Signals(first).name, signal.Signals(second).name,
                                                   signal.Signals(taken).name if taken else "none"))
    return wrong


def stop_signals_blocked(signals):
    """The signals that this process blocks."""
    return set(signals) & signal.pthread_sigmask(signal.SIG_BLOCK, ())
