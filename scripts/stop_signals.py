"""Stop signals for the project's long-running scripts: the first one is
raised as Stopped where the script is, so that it cleans up on the way out
(kills what it waits for, puts back what it changed).

A child the script starts is started through child(), run_child() or
run_watched(): a stop signal that comes while the child starts (after its
exec, before the script holds it) is taken once the script holds it, and
the child is then ended, so no program outlives the script."""

import contextlib
import ctypes
import os
import signal
import subprocess
import sys
import time

from early_stop import Stopped  # noqa: F401 (the scripts' one Stopped)
from progress import TICKS, Movement, children, communicate, process_stats, stat_fields, work_ticks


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


def hold(signals):
    """Blocks the signals; the mask to put back. One that comes meanwhile
    waits, and is taken as the mask is put back. One that came just before
    is raised here, with the mask as it was."""
    before = signal.pthread_sigmask(signal.SIG_BLOCK, ())
    try:
        signal.pthread_sigmask(signal.SIG_BLOCK, signals)
    except BaseException:
        signal.pthread_sigmask(signal.SIG_SETMASK, before)
        raise
    return before


def unstopped(signals, action):
    """Runs action whole with the signals held; its result. A stop signal
    that comes meanwhile, or came just before, is raised once it has run."""
    stop = None
    while True:
        try:
            before = hold(signals)
            break
        except Stopped as came:
            stop = came  # the signals are ignored from here on
    try:
        return action()
    finally:
        try:
            signal.pthread_sigmask(signal.SIG_SETMASK, before)
        finally:
            if stop is not None:
                raise stop


@contextlib.contextmanager
def undone_on_exit(signals, make, undo):
    """What make() returns, made with the signals held and undone by undo()
    on the way out, whole: no stop signal comes between the making and the
    clean-up, nor cuts the clean-up short (one that comes is taken after
    the making, or after the clean-up)."""
    before = hold(signals)
    try:
        made = make()
    except BaseException:
        signal.pthread_sigmask(signal.SIG_SETMASK, before)
        raise
    try:
        signal.pthread_sigmask(signal.SIG_SETMASK, before)
        yield made
    finally:
        unstopped(signals, lambda: undo(made))


def child(command, signals, group=False, **popen_args):
    """A started child (subprocess.Popen's arguments), ended on the way out
    and reaped: killed if it still runs, or with group (a session of its
    own, the script made a subreaper first) every program of its session
    asked to end, and killed if it does not (end_session). The signals are
    held while it starts: one that comes then is taken once the child is
    held here, and the child is ended. The child starts with the signal
    mask the script had and the signals' default actions where the script
    catches them (an ignored one stays ignored)."""
    before = signal.pthread_sigmask(signal.SIG_BLOCK, ())

    def as_before():
        for s in signals:
            if signal.getsignal(s) != signal.SIG_IGN:
                signal.signal(s, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_SETMASK, before)

    if group:
        become_subreaper()
    return undone_on_exit(signals, lambda: subprocess.Popen(command, start_new_session=group, preexec_fn=as_before,
                                                            **popen_args),
                          lambda proc: end(proc, group))


def end(proc, group):
    """Kills a child that still runs (with group, ends every program of its
    session as end_session does: a build tool's jobs in process groups of
    their own too, also those their starter left) and reaps it; with group
    it returns once no program of the session runs. It is reaped here, not
    by Popen.wait: a stop raised in Popen's own waiting, just after it took
    its wait lock, leaves that lock taken, and Popen.wait would wait for it
    for good."""
    if group:
        end_session(proc.pid, proc.returncode is not None)
    elif proc.poll() is None:
        proc.kill()
    if proc.returncode is None:
        try:
            proc.returncode = os.waitstatus_to_exitcode(os.waitpid(proc.pid, 0)[1])
        except ChildProcessError:  # reaped by the waiting the stop cut short
            proc.returncode = -signal.SIGKILL
    proc.__exit__(None, None, None)


# What end_session gives the programs of a session once asked to end
# (SIGTERM) to end by themselves (a compiler removes its temporary files)
# before it asks those left again: this many seconds of processor time of
# one of them (its own, with that of the jobs it reaped), or as long
# without moving; how many times it asks before it kills those left; and
# how long it waits, once they are killed, for one that does not move
# (held in the kernel, as on a hung file system) before it gives up on it.
# Both count movement (Movement), not the time a busy machine makes a
# program wait for a processor.
SESSION_TERM_GRACE = 2
SESSION_TERM_ROUNDS = 3
SESSION_END_WAIT = 60


def end_session(session, leader_reaped=False):
    """Ends every program of a session, in rounds: each round asks every
    program of it that runs to end (SIGTERM) and then waits until none
    runs, or until one of those left has worked SESSION_TERM_GRACE seconds
    of processor time since (what others used as they ended spends no
    grace of its), or none has moved for as long (Movement).
    A program that starts while a round waits (the rm of a shell's TERM
    trap, or a child its parent started as the stop came) is asked in the
    next round, so a program's own ending runs undisturbed within the
    grace; one asked before that runs still (its signal lost at an exec,
    or taken late) is asked again. After SESSION_TERM_ROUNDS rounds it
    kills those left, again and again (a program that starts one as it is
    killed), until none runs: a zombie has ended. It returns the programs
    still left once the killed ones have spent SESSION_END_WAIT. A session
    keeps its leader's number from being taken while any program of it
    runs; once the leader is reaped, a program that has the number is a
    new session's leader, and the old session has ended."""
    for _ in range(SESSION_TERM_ROUNDS):
        if not signal_session(session, leader_reaped, signal.SIGTERM, False, SESSION_TERM_GRACE):
            return []
    return signal_session(session, leader_reaped, signal.SIGKILL, True, SESSION_END_WAIT)


def signal_session(session, leader_reaped, signum, each_read, wait):
    """Sends signum to every program of a session that runs, once or (with
    each_read) again at each read, and waits until none runs, or until
    those left have spent wait seconds: those left. Asked once, they have
    spent it once one of them has worked that long (processor time, its
    own and that of the children it reaped, from its first read on) or
    none has moved for as long; asked at each read (killed, as one that
    starts another as it is killed), once they have all moved that long
    together or none has moved for as long (Movement)."""
    movement, sent, first = Movement(), False, {}
    while True:
        stats = session_stats(session)
        if leader_reaped and session in stats:
            return []
        if not sent or each_read:
            for pid in stats:
                with contextlib.suppress(OSError):  # ended meanwhile, or not ours to end
                    os.kill(pid, signum)
            sent = True
        movement.read(stats)
        if each_read:
            spent = movement.spent(wait)
        else:
            ticks = {pid: work_ticks(f) for pid, f in stats.items()}
            worked = max((t - first.setdefault(pid, t) for pid, t in ticks.items()), default=0)
            spent = movement.spent(float("inf"), wait) or worked > wait * TICKS
        if not stats or spent:
            return list(stats)
        time.sleep(0.01)


def session_stats(session):
    """process_stats of the programs of a session that have not ended (not
    zombies). Once this process is a subreaper, they are all below it,
    and only the processes below it are read (another's read can wait for
    a busy machine to schedule that one); a job of the session that ended
    after its parent left it here is reaped (the leader is left to its
    Popen). A process that a program reaps as it is read can hide a
    sibling from the kernel's list of children: a read that finds none is
    taken only when the next one finds none too."""
    if not SUBREAPER:
        return {pid: fields for pid, fields in process_stats().items()
                if len(fields) > 3 and int(fields[3]) == session and fields[0] not in (b"Z", b"X")}
    for _ in range(2):
        found, seen, todo = {}, set(), children(os.getpid())
        while todo:
            pid = todo.pop()
            fields = None if pid in seen else stat_fields(pid)
            seen.add(pid)
            if fields is None or len(fields) <= 3:
                continue  # ended meanwhile
            if int(fields[3]) == session and fields[0] in (b"Z", b"X"):
                if pid != session and int(fields[1]) == os.getpid():
                    with contextlib.suppress(ChildProcessError):
                        os.waitpid(pid, os.WNOHANG)
                continue
            if int(fields[3]) == session:
                found[pid] = fields
            todo += children(pid)
        if found:
            break
    return found


# prctl's option that makes the processes left by their parents below this
# one its children instead of init's.
PR_SET_CHILD_SUBREAPER = 36
SUBREAPER = False


def become_subreaper():
    """Makes this process a subreaper (once; not where the kernel refuses):
    a process below it whose parent ends becomes its child, not init's,
    so that every program of a session it started stays below it, also a
    build tool's job left by its starter."""
    global SUBREAPER
    if not SUBREAPER:
        with contextlib.suppress(OSError, AttributeError):
            SUBREAPER = ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0


def run_child(command, signals, timeout=None, group=False, **popen_args):
    """subprocess.run through child(): a TimeoutExpired carries the output
    read before the time ran out, and the child is ended."""
    with child(command, signals, group, **popen_args) as proc:
        out, err = proc.communicate(timeout=timeout)
    return subprocess.CompletedProcess(command, proc.returncode, out, err)


def run_watched(command, signals, cpu_seconds, idle_seconds, group=False, **popen_args):
    """run_child with limits on the program's work instead of
    a time limit: a TimeoutExpired once it spent one (the child and every
    process below it are ended); the result's watch attribute tells what it
    used."""
    with child(command, signals, group, **popen_args) as proc:
        (out, err), watch = communicate(proc, cpu_seconds, idle_seconds)
    done = subprocess.CompletedProcess(command, proc.returncode, out, err)
    done.watch = watch
    return done


# For the scripts' self-tests.

def job_in_own_group(record):
    """Python code that starts "sleep 60" as a build tool starts a job, in a
    process group of its own, and ends at once (the job is left to init),
    with record (code that writes pid, the job's id, somewhere) run last."""
    return """import os
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.execvp("sleep", ["sleep", "60"])
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # the job has run its exec, in its own group
""" + record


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


# Runs a script (its path, then its arguments) as the interpreter runs it,
# with a signal (its number first) sent to itself at the point named next:
# "import M" as the script starts to import the module M, "end" as its
# main() is done (its output written, the interpreter about to end), "exit"
# at the last check before the process ends (the stop signals held).
STOP_CUT = """import importlib.abc, os, runpy, sys
signum, where, script = int(sys.argv[1]), sys.argv[2], sys.argv[3]
sys.argv, sys.path[0] = sys.argv[3:], os.path.dirname(script)


def cut():
    os.kill(os.getpid(), signum)


if where.startswith("import "):
    class Cut(importlib.abc.MetaPathFinder):
        def find_spec(self, name, path, target=None):
            if name == where[len("import "):]:
                sys.meta_path.remove(self)
                cut()
            return None

    sys.meta_path.insert(0, Cut())
else:
    import _signal
    import early_stop
    run, sigpending = early_stop.run, _signal.sigpending

    def main_then_cut(main):
        try:
            return main()
        finally:
            cut()

    def cut_then_sigpending():
        cut()
        return sigpending()

    if where == "end":
        early_stop.run = lambda main: run(lambda: main_then_cut(main))
    else:
        _signal.sigpending = cut_then_sigpending
runpy.run_path(script, run_name="__main__")
"""
# (the signal, where it comes, whether it is ignored as the script starts (a
# background job's SIGINT, nohup's SIGHUP)); the script stops on one not
# ignored. A script that does not stop refuses its empty command line
# (status 2); one cut at its end is run with --help (status 0).
STOP_CUT_CASES = (
    (signal.SIGINT, "import early_stop", False),  # the module that takes them, as it loads
    (signal.SIGTERM, "import early_stop", False),
    (signal.SIGINT, "import argparse", False),  # the first import after it
    (signal.SIGTERM, "import argparse", False),
    (signal.SIGHUP, "import stop_signals", False),  # the project's own modules
    (signal.SIGTERM, "end", False),
    (signal.SIGINT, "end", False),
    (signal.SIGHUP, "exit", False),
    (signal.SIGTERM, "exit", False),
    (signal.SIGINT, "import argparse", True),
    (signal.SIGHUP, "import argparse", True),
)
# Bounds on a script's work as it loads and refuses its empty command line
# (seconds of processor time, seconds without moving), far above it.
LOADING_BOUNDS = (60, 30)


def stopped_outside_main(script, line, stream, signals):
    """A stop signal while a script loads its modules or once its main() is
    done, each of the script's signals among them: what went wrong (a
    traceback, a status other than 128 + the signal's number, the stop line
    (line, with %s for the signal's name) not the last of its stream
    ("stdout" or "stderr") or on the other one, a signal ignored at the
    start taken)."""
    wrong = []
    cases = STOP_CUT_CASES + tuple((s, where, False) for s in signals if s not in (signal.SIGHUP, signal.SIGINT,
                                                                                 signal.SIGTERM)
                                   for where in ("import argparse", "end"))
    for signum, where, ignored in cases:
        name = signal.Signals(signum).name
        what = "a %s %s%s" % (name, "at the import of " + where.split()[1] if "import" in where else
                              "at the %s of a run" % where, " (ignored)" if ignored else "")
        with subprocess.Popen(
                [sys.executable, "-c", STOP_CUT, str(signum), where, script] + ([] if "import" in where else
                                                                                 ["--help"]),
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                preexec_fn=lambda: signal.signal(signum, signal.SIG_IGN if ignored else signal.SIG_DFL)) \
                as started:
            try:
                out = dict(zip(("stdout", "stderr"), communicate(started, *LOADING_BOUNDS)[0]))
            except subprocess.TimeoutExpired as given_up:  # every process of it killed
                wrong.append("%s: no end (it %s)" % (what, given_up.watch.why()))
                continue
        other = "stderr" if stream == "stdout" else "stdout"
        said = line % name + "\n"
        if ignored:
            good = started.returncode == 2 and said not in out[stream] + out[other]
        else:
            good = started.returncode == 128 + signum and out[stream].endswith(said) and said not in out[other] \
                and out[stream].count(said) == 1 and (out[stream] == said or "import" not in where)
        if not good or "Traceback" in out["stderr"] or "Exception" in out["stderr"]:
            wrong.append("%s: status %d, stdout %r, stderr %r" % (what, started.returncode, out["stdout"][-200:],
                                                                  out["stderr"][-300:]))
    return wrong


# Bounds on the work of a self-test's case run in a process of its own
# (seconds of processor time, seconds without moving), far above it.
CASE_BOUNDS = (120, 30)


def case_in_own_process(script, args, signals):
    """Runs a self-test's case that signals the script's own process in a
    process of its own (script --self-test-case args), in a session of its
    own: a stop that comes to the self-test, also from its terminal, is the
    self-test's (the case's process is ended on the way out), never taken
    for the case's. What went wrong: the lines the case printed, and a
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
    """Runs action with the signals raised as Stopped, and puts their
    handlers back after it: the signal it stopped on, or None."""
    saved = {s: signal.getsignal(s) for s in signals}
    try:
        stop_on_signals(signals)
        action()
    except Stopped as stop:
        return stop.signum
    finally:
        for s, handler in saved.items():
            signal.signal(s, handler)
    return None


def stop_signals_blocked(signals):
    """The signals that this process blocks."""
    return set(signals) & signal.pthread_sigmask(signal.SIG_BLOCK, ())
