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
import time

import early_stop
from early_stop import Stopped  # noqa: F401 (the scripts' one Stopped)
from progress import TICKS, children, communicate, stat_fields, work_ticks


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
    and reaped (end): killed if it still runs, or with group (a session of
    its own, the script made a subreaper first) every program of its
    session ended by the stop's rule. The signals are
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

    def start():
        proc = subprocess.Popen(command, start_new_session=group, preexec_fn=as_before, **popen_args)
        STARTED.add(proc.pid)
        return proc

    if group:
        become_subreaper()
    return undone_on_exit(signals, start, lambda proc: end(proc, group))


def end(proc, group):
    """Ends a child that still runs and reaps it: with group, every program
    of its session by the stop's rule (end_programs), without, the child by
    the kill alone. One that the kill cannot end is left unreaped (taken as
    killed). It is reaped here, not by Popen.wait: a stop raised in
    Popen's own waiting, just after it took its wait lock, leaves that lock
    taken, and Popen.wait would wait for it for good."""
    left = end_session(proc.pid, proc.returncode is not None) if group else {}
    if proc.returncode is None and proc.pid not in left:
        # Without group, or where the session's reads missed it: it is
        # killed before it is waited for, never waited for while it runs.
        left = kill(lambda: below(None, {proc.pid}))
    if proc.returncode is None:
        try:
            proc.returncode = -signal.SIGKILL if proc.pid in left else \
                os.waitstatus_to_exitcode(os.waitpid(proc.pid, 0)[1])
        except ChildProcessError:  # reaped by the waiting the stop cut short
            proc.returncode = -signal.SIGKILL
    STARTED.discard(proc.pid)
    proc.__exit__(None, None, None)


# The stop's one rule. The programs are asked to end (SIGTERM), each once
# (end_programs tells which born later are asked), and given a grace to end by themselves (a compiler removes its temporary
# files): until they have all ended, or have worked GRACE seconds of
# processor time together since the ask, or have spent GRACE seconds all
# asleep. Then every one still there is killed, again at each read, until
# none is left, or those left have spent as much after the kill: they
# cannot be ended (held in the kernel, as on a hung file system), are
# named in one line and left, not waited for. The work is that of every
# process read, a zombie's too, with what this process reaped, so work
# that moves from process to process by fork and exit counts all the same;
# asleep is the time between two reads in which that work did not grow and
# none of them ran or waited for a processor. The time a busy machine
# keeps them waiting for a processor counts neither way: a slow machine
# never cuts a program's ending short.
GRACE = 2


def end_programs(read):
    """Ends the programs that read() gives (below()'s pair, None once they
    have ended for good) by the stop's rule: those left. One that ignores
    SIGTERM cannot take the ask: it is killed at once instead. A program
    born after the ask is its parent's to end (such as the clean-up a
    shell's TERM trap starts, which runs undisturbed through the grace),
    unless its parent ends without ending it and leaves it to this process:
    it is asked then. One asked as it starts a new program (between its
    fork and its exec, where its copy of its parent's handler takes the
    signal, lost at the exec) is asked again once it runs the new one."""
    asked, me = {}, os.getpid()

    def ask(pid, fields):
        running = command_line(pid)
        if asked.get(pid, b"\0") != running and (pid in asked or int(fields[1]) == me):
            send(pid, signal.SIGKILL if ignores(pid, signal.SIGTERM) else signal.SIGTERM)
            asked[pid] = running

    got = read()
    for pid, fields in got[0].items() if got is not None else ():
        asked[pid] = None
        ask(pid, fields)
    if not wait(read, ask):
        return {}
    return kill(read)


def command_line(pid):
    """A process's command line (b"" once it has ended)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read()
    except OSError:
        return b""


def kill(read):
    """Kills the programs that read() gives, again at each read, until none
    is left, or those left have spent the grace: those left, named in a
    line (early_stop.tell)."""
    left = wait(read, lambda pid, fields: send(pid, signal.SIGKILL))
    LEFT.update((pid, fields[19]) for pid, fields in left.items())
    if left:
        early_stop.tell("%d process(es) a kill cannot end, left: %s" % (len(left), ", ".join(
            "%d (state %s)" % (pid, fields[0].decode()) for pid, fields in sorted(left.items()))))
    return left


def wait(read, act):
    """Reads the programs every 10 ms and acts on each that runs (act(pid,
    fields))
    until none runs (at two reads on end: a process that another reaps as
    it is read can hide a sibling from the kernel's list of children), or
    they have spent the grace: {pid: fields} of those left."""
    first = most = None
    asleep, read_at, none = 0.0, time.monotonic(), False
    while True:
        got = read()
        if got is None:
            return {}
        running, work = got
        for pid, fields in running.items():
            act(pid, fields)
        if not running and none:
            return {}
        none = not running
        now = time.monotonic()
        if most is None:
            first = most = work
        elif work <= most and not any(fields[0] == b"R" for fields in running.values()):
            asleep += now - read_at
        most, read_at = max(most, work), now
        if running and (most - first > GRACE * TICKS or asleep > GRACE):
            return running
        time.sleep(0.01)


def send(pid, signum):
    with contextlib.suppress(OSError):  # ended meanwhile
        os.kill(pid, signum)


def ignores(pid, signum):
    """Whether a process ignores the signal (SigIgn in its
    /proc/<pid>/status): one sent to it is lost. One that blocks it
    (SigBlk) takes it once it unblocks it."""
    try:
        with open("/proc/%d/status" % pid, "rb") as f:
            for line in f:
                if line.startswith(b"SigIgn:"):
                    return bool(int(line.split()[1], 16) & (1 << (signum - 1)))
    except (OSError, ValueError, IndexError):
        pass  # ended meanwhile
    return False


def end_session(session, leader_reaped=False):
    """Ends every program of a session below this process (end_programs).
    A session keeps its leader's number from being taken while any program
    of it runs; once the leader is reaped, a program that has the number is
    a new session's leader, and the old session has ended."""
    def read():
        got = below(session)
        return None if leader_reaped and session in got[0] else got

    return end_programs(read)


def end_below():
    """Ends every program of this process's own still below it, whatever
    its session (a job that started a session of its own and was left to
    this subreaper): the scripts' last act (early_stop.run)."""
    if below(None)[0]:
        end_programs(lambda: below(None))


def below(session, roots=None):
    """The processes below this one that are its own, of session only
    (unless None), from roots (unless None): ({pid: stat_fields} of those
    that run, their work in ticks: work_ticks of them and of the zombies
    among them, with the processor time of the children this process
    reaped). Its own are those it started and all below them: a child it
    had as it started (inherited over exec, such as the tee of a shell's
    process substitution) and what is below that are not; one a kill could
    not end, once named, is left out. A zombie of the
    session left to this subreaper is reaped."""
    me = os.getpid()
    running, work, seen = {}, 0, set()
    todo = list(children(me) if roots is None else roots)
    while todo:
        pid = todo.pop()
        fields = None if pid in seen else stat_fields(pid)
        seen.add(pid)
        if fields is None or len(fields) <= 19 or (int(fields[1]) == me and (pid, fields[19]) in INHERITED):
            continue  # ended meanwhile, or not its own
        if roots is None:
            todo += children(pid)
        if (pid, fields[19]) in LEFT:
            continue  # named once already
        if session is not None and int(fields[3]) != session:
            continue
        work += work_ticks(fields)
        if fields[0] not in (b"Z", b"X"):
            running[pid] = fields
        elif int(fields[1]) == me and pid not in STARTED:
            with contextlib.suppress(ChildProcessError):
                os.waitpid(pid, os.WNOHANG)
    reaped = os.times()
    return running, work + round((reaped[2] + reaped[3]) * TICKS)


# The children this process had as it started ((pid, start time)), not its
# own, and those it started through child(), reaped by end().
INHERITED = {(pid, fields[19]) for pid, fields in ((pid, stat_fields(pid)) for pid in children(os.getpid()))
             if fields is not None and len(fields) > 19}
STARTED = set()
# The processes a kill could not end ((pid, start time)), named and left.
LEFT = set()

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
