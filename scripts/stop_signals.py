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

import early_stop
from early_stop import Stopped  # noqa: F401 (the scripts' one Stopped)
from progress import TICKS, Movement, children, communicate, process_stats, stat_fields, work_ticks


def stop_on_signals(signals):
    """Turns the first of the signals into Stopped; the ones after it are
    ignored while the script cleans up (early_stop.ignored). A signal
    ignored at the start (a background job's SIGINT, nohup's SIGHUP) stays
    ignored."""
    def stop(signum, frame):
        for s in signals:
            if signal.getsignal(s) is stop:
                signal.signal(s, early_stop.ignored)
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
# before it asks those left again: until one of them has worked this many
# seconds of processor time (its own, with that of the jobs it reaped), or
# all of them together have spent as long asleep: the time between two
# reads of them in which none used processor time and none runs or waits
# for a processor at the second, however those times are spread (a program
# that starts a child moves by the child's work, not by its start: one
# that starts short children without end runs out of it all the same);
# how many times it asks before it kills those left; and how long it
# waits, once they are killed, for one that does not move (held in the
# kernel, as on a hung file system) before it gives up on it. Neither
# counts the time a busy machine makes a program wait for a processor,
# which counts as moving (Movement): a slow machine never cuts a program's
# ending short.
SESSION_TERM_GRACE = 2
SESSION_TERM_ROUNDS = 3
SESSION_END_WAIT = 60


def end_session(session, leader_reaped=False):
    """Ends every program of a session (end_programs). A session keeps its
    leader's number from being taken while any program of it runs; once
    the leader is reaped, a program that has the number is a new session's
    leader, and the old session has ended."""
    def read():
        stats = session_stats(session)
        return None if leader_reaped and session in stats else stats

    return end_programs(read)


def end_below():
    """Ends every program still running below this process, whatever its
    session (a job that started a session of its own and was left to this
    subreaper), as end_session ends a session's programs: the scripts' last
    act (early_stop.run)."""
    if children(os.getpid()):
        end_programs(lambda: session_stats(None))


def end_programs(read):
    """Ends the programs read() gives ({pid: fields}, or None once they
    have ended for good), in rounds: each round asks every one of them
    that runs to end (SIGTERM) and then waits until none runs, or until
    one of those left has worked SESSION_TERM_GRACE seconds of processor
    time since (what others used as they ended spends no grace of its), or
    all have spent as long asleep in all (SESSION_TERM_GRACE).
    A program that ignores SIGTERM cannot take the ask: it is killed as it
    is found, with no grace. A program that starts while a round waits
    (the rm of a shell's TERM trap, or a child its parent started as the
    stop came) is asked in the next round, so a program's own ending runs
    undisturbed within the grace; one asked before that runs still (its
    signal lost at an exec, or taken late) is asked again. After
    SESSION_TERM_ROUNDS rounds it kills those left, again and again (a
    program that starts one as it is killed), until none runs: a zombie has
    ended. It returns the programs still left once the killed ones have
    spent SESSION_END_WAIT."""
    for _ in range(SESSION_TERM_ROUNDS):
        if not ask_round(read):
            return []
    return kill_round(read)


def ask_round(read):
    """Asks every program read() gives to end (SIGTERM), once, and waits
    until none runs, or until those left have spent the grace
    (end_programs): those left. A program that ignores SIGTERM is killed
    at each read."""
    movement, first, sent = Movement(), {}, False
    idle, read_at = 0.0, time.monotonic()
    for stats in each_read(read):
        for pid in stats:
            with contextlib.suppress(OSError):  # ended meanwhile, or not ours to end
                if ignores(pid, signal.SIGTERM):
                    os.kill(pid, signal.SIGKILL)
                elif not sent:
                    os.kill(pid, signal.SIGTERM)
        sent = True
        moved = movement.read(stats, births=False)
        now = time.monotonic()
        idle += 0 if moved else now - read_at
        read_at = now
        ticks = {pid: work_ticks(f) for pid, f in stats.items()}
        worked = max((t - first.setdefault(pid, t) for pid, t in ticks.items()), default=0)
        if not stats or idle > SESSION_TERM_GRACE or worked > SESSION_TERM_GRACE * TICKS:
            return list(stats)
    return []


def kill_round(read):
    """Kills every program read() gives, again at each read (one that
    starts another as it is killed), and waits until none runs, or until
    those left have all moved SESSION_END_WAIT seconds together or none has
    moved for as long (Movement): those left."""
    movement = Movement()
    for stats in each_read(read):
        for pid in stats:
            with contextlib.suppress(OSError):  # ended meanwhile, or not ours to end
                os.kill(pid, signal.SIGKILL)
        movement.read(stats)
        if not stats or movement.spent(SESSION_END_WAIT):
            return list(stats)
    return []


def each_read(read):
    """What read() gives ({pid: fields}), read again every 10 ms, until it
    gives None (the programs have ended for good)."""
    while True:
        stats = read()
        if stats is None:
            return
        yield stats
        time.sleep(0.01)


def ignores(pid, signum):
    """Whether a process ignores the signal (SigIgn in its
    /proc/<pid>/status): one sent to it is lost. One that blocks it
    (SigBlk) takes it once it unblocks it, as these scripts do while they
    remove a folder."""
    try:
        with open("/proc/%d/status" % pid, "rb") as f:
            for line in f:
                if line.startswith(b"SigIgn:"):
                    return bool(int(line.split()[1], 16) & (1 << (signum - 1)))
    except (OSError, ValueError, IndexError):
        pass  # ended meanwhile
    return False


def session_stats(session):
    """process_stats of the programs of a session (None: of every
    session) that have not ended (not zombies). Once this process is a
    subreaper, they are all below it, and only the processes below it are
    read (another's read can wait for a busy machine to schedule that
    one); a job of the session that ended after its parent left it here is
    reaped (the leader is left to its Popen). A process that a program
    reaps as it is read can hide a sibling from the kernel's list of
    children: a read that finds none is taken only when the next one finds
    none too."""
    if not SUBREAPER and session is not None:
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
            ours = session is None or int(fields[3]) == session
            if ours and fields[0] in (b"Z", b"X"):
                if pid != session and int(fields[1]) == os.getpid() and session is not None:
                    with contextlib.suppress(ChildProcessError):
                        os.waitpid(pid, os.WNOHANG)
                continue
            if ours:
                found[pid] = fields
            todo += children(pid)
        if found:
            break
    return found


# A script's last act ends what is left below it (early_stop.run).
early_stop.last(end_below)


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
    process group of its own (with $STAND_IN_SESSION set, in a session of
    its own, as setsid starts one), and ends at once (the job is left to
    init, or to a subreaper above it) once the job has run its exec, with
    record (code that writes pid, the job's id, somewhere) run last."""
    return """import os
r, w = os.pipe()
pid = os.fork()
if pid == 0:
    if os.environ.get("STAND_IN_SESSION"):
        os.setsid()
    else:
        os.setpgid(0, 0)
    os.execvp("sleep", ["sleep", "60"])
os.close(w)
os.read(r, 1)  # nothing: the job's end of the pipe closes at its exec
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # the job has run its exec, in its own group or session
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
# at the last check before the process ends (the stop signals held),
# "said" as main() is stood in for by one that writes a line to stdout and
# returns (the line left in stdout's buffer). Or,
# with signal 0, main() stood in for by one that ends otherwise: "exits"
# gives sys.exit() a text, "crashes" raises an exception.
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

    def crash():
        raise RuntimeError("a crash")

    if where == "end":
        early_stop.run = lambda main: run(lambda: main_then_cut(main))
    elif where == "said":
        early_stop.run = lambda main: run(lambda: main_then_cut(lambda: print("a line")))
    elif where == "exits":
        early_stop.run = lambda main: run(lambda: sys.exit("a text of sys.exit"))
    elif where == "crashes":
        early_stop.run = lambda main: run(crash)
    else:
        _signal.sigpending = cut_then_sigpending
runpy.run_path(script, run_name="__main__")
"""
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
    (signal.SIGINT, "import argparse", True, "read"),
    (signal.SIGHUP, "import argparse", True, "read"),
    # The stop line is dropped where no one reads: the stop ends all the
    # same, with its status (its main() blocks on a full pipe itself: a
    # stop that comes as it runs is the scripts' own cases').
    (signal.SIGTERM, "import argparse", False, "full"),
    (signal.SIGTERM, "said", False, "gone"),
    # main()'s other ways out: a text to stderr and status 1, as the
    # interpreter does; a traceback and 1.
    (0, "exits", False, "read"),
    (0, "crashes", False, "read"),
)
# Bounds on a script's work as it loads and refuses its empty command line
# (seconds of processor time, seconds without moving), far above it.
LOADING_BOUNDS = (60, 30)


def full_pipe():
    """A pipe (read end, write end) whose buffer is full: a write to it
    waits until it is read."""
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
    text of sys.exit() not on stderr, a status other than 1 for those)."""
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
                                    "at the %s of a run" % where, " (ignored)" if ignored else "",
                                    {"read": "", "full": ", stdout and stderr on a full pipe",
                                     "gone": ", stdout's reader gone"}[streams])
        r = w = None
        if streams == "full":
            r, w = full_pipe()
            outputs = dict(stdout=w, stderr=w)
        elif streams == "gone":
            r, w = os.pipe()
            os.close(r)
            r = None
            outputs = dict(stdout=w, stderr=subprocess.PIPE)
        else:
            outputs = dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            with subprocess.Popen(
                    [sys.executable, "-c", STOP_CUT, str(signum), where, script] +
                    ([] if "import" in where else ["--help"]), stdin=subprocess.DEVNULL, text=True,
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
                out["stderr"].startswith("Traceback") and out["stderr"].endswith("RuntimeError: a crash\n"))
        elif ignored:
            good = status == 2 and said not in out[stream] + out[other]
        elif streams == "full":
            good = status == 128 + signum
        elif streams == "gone":
            good = status == 128 + signum and out["stderr"] == (said if stream == "stderr" else "")
        else:
            good = status == 128 + signum and out[stream].endswith(said) and said not in out[other] \
                and out[stream].count(said) == 1 and (out[stream] == said or "import" not in where)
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


def stops_together(signals):
    """Two of the signals (the first two of SIGTERM, SIGINT and SIGHUP
    that are not ignored here) that come together, as stop_taken takes
    them: what went wrong (the stop not taken). Run in a process of its
    own (case_in_own_process), whose stderr shows a word the interpreter
    writes about the second, as it does for a signal that finds its
    handler set to SIG_IGN after it came."""
    sent = [s for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
            if s in signals and signal.getsignal(s) != signal.SIG_IGN][:2]
    if len(sent) < 2:
        return []

    def both():
        before = hold(sent)
        for s in sent:
            os.kill(os.getpid(), s)
        signal.pthread_sigmask(signal.SIG_SETMASK, before)

    taken = stop_taken(signals, both)
    return [] if taken in sent else ["two stop signals together: the stop was not taken"]


def stop_signals_blocked(signals):
    """The signals that this process blocks."""
    return set(signals) & signal.pthread_sigmask(signal.SIG_BLOCK, ())
