"""Stop signals for the project's long-running scripts: the first one is
raised as Stopped where the script is, so that it cleans up on the way out
(kills what it waits for, puts back what it changed).

A child the script starts is started through child(), run_child() or
run_watched(): a stop signal that comes while the child starts (after its
exec, before the script holds it) is taken once the script holds it, and
the child is then ended, so no program outlives the script."""

import contextlib
import ctypes
import errno
import os
import signal
import subprocess
import time

import early_stop
from early_stop import Stopped  # noqa: F401 (the scripts' one Stopped)
from progress import TICKS, children, communicate, stat_fields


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


# The stop's one rule. The programs are asked to end (SIGTERM, with
# SIGCONT), each once (end_programs tells which born later are asked), and
# given a grace to end by themselves (a compiler removes its temporary
# files): until the reads find none of them, zombies included, or they have
# worked GRACE seconds of processor time together since the ask, or have
# spent GRACE seconds all asleep, or BIRTHS processes born since the ask
# have been read. Then every one still there is killed, again at each
# read, until none is left, or those left have spent as much after the
# kill: they cannot be ended (held in the kernel, as on a hung file
# system), are named in one line and left, not waited for. The work is
# each process's own processor time (all its threads'), read at every read
# from the ask or from its birth and kept once it has ended, however it
# ends and whoever reaps it; what a process does after its last read
# escapes, and the count of births bounds a grace that such work would make
# endless. Asleep is the time between two reads in which that work did not
# grow and no thread of them ran or waited for a processor: a slow machine
# never cuts a program's ending short.
GRACE = 2
BIRTHS = 1000


def end_programs(read):
    """Ends the programs that read() gives (below()'s, None once they have
    ended for good) by the stop's rule: those left. One that ignores
    SIGTERM cannot take the ask: it is killed at once instead. A program
    born after the ask is its parent's to end (such as the clean-up a
    shell's TERM trap starts, which runs undisturbed through the grace),
    unless its parent ends without ending it and leaves it to this process:
    it is asked then. One asked as it starts a new program (between its
    fork and its exec, where its copy of its parent's handler takes the
    signal, lost at the exec) is asked again, once, as its exec shows."""
    asked, me = {}, os.getpid()  # key: the exec markers it was asked with

    def ask(proc, first=False):
        before, marker = asked.get(proc.key), exec_marker(proc.fields)
        if before is None and not first and proc.parent != me:
            return  # born after the ask: its parent's
        if before is not None and (len(before) > 1 or None in (before[0], marker) or before[0] == marker):
            return  # asked, and asked again or not exec'd since
        send(proc, signal.SIGKILL if ignores(proc.fields, signal.SIGTERM) else signal.SIGTERM)
        asked[proc.key] = (before or ()) + (marker,)

    for proc in (read() or {}).values():
        if proc.alive:
            ask(proc, True)
    if not wait(read, ask):
        return {}
    return kill(read)


def exec_marker(fields):
    """What a process's exec changes and nothing else does (where its code
    and its stack start: a new program's mapping), or None where the
    kernel hides it (a main thread that has ended)."""
    marker = tuple(fields[23:26:2])
    return None if marker in ((), (b"0", b"0")) else marker


def kill(read):
    """Kills the programs that read() gives, again at each read, until none
    is left, or those left have spent the grace: {pid: fields} of those
    left, named in a line (early_stop.tell)."""
    left = sorted(wait(read, lambda proc: send(proc, signal.SIGKILL)).values(), key=lambda proc: proc.pid)
    LEFT.update(proc.key for proc in left)
    if left:
        early_stop.tell("%d process(es) a kill cannot end, left: %s" % (len(left), ", ".join(
            "%d (state %s)" % (proc.pid, proc.fields[0].decode()) for proc in left)))
    return {proc.pid: proc.fields for proc in left}


def wait(read, act):
    """Reads the programs every 10 ms and acts on each that runs
    (act(proc)) until two reads on end find none, zombies included (a
    process that another reaps as it is read can hide a sibling from the
    kernel's list of children), or they have spent the grace: {key: proc}
    of those that run."""
    since = time.clock_gettime(time.CLOCK_BOOTTIME) * TICKS
    counted, births, work = {}, 0, 0  # key: [its work at the ask (0 if born since), its work]
    asleep, read_at, none = 0.0, time.monotonic(), False
    while True:
        got = read()
        if got is None:
            return {}
        running = {key: proc for key, proc in got.items() if proc.alive}
        for proc in running.values():
            act(proc)
        if not got and none:
            return {}
        none = not got
        for key, proc in got.items():
            ticks = int(proc.fields[11]) + int(proc.fields[12])  # its threads' processor time
            if key not in counted:
                births += int(key[1]) >= since
                counted[key] = [0 if int(key[1]) >= since else ticks, ticks]
            counted[key][1] = max(ticks, counted[key][1])
        was, work = work, sum(now - then for then, now in counted.values())
        now = time.monotonic()
        if work <= was and not any(proc.running for proc in got.values()):
            asleep += now - read_at
        read_at = now
        if got and (work > GRACE * TICKS or asleep > GRACE or births > BIRTHS):
            return running
        time.sleep(0.01)


def send(proc, signum):
    """Sends a process read the signal, and SIGCONT (a stopped one takes
    it, and cleans up): through the pidfd taken at the read, or where the
    kernel has none, while its start time shows it is still the one read
    (the signal never reaches another that took its number)."""
    for s in (signum, signal.SIGCONT):
        with contextlib.suppress(OSError):  # ended meanwhile
            if proc.fd is not None:
                signal.pidfd_send_signal(proc.fd, s)
            elif (stat_fields(proc.pid) or [])[19:20] == [proc.key[1]]:
                os.kill(proc.pid, s)


def ignores(fields, signum):
    """Whether a process ignores the signal (its stat_fields' mask of
    ignored signals): one sent to it is lost. One that blocks it takes it
    once it unblocks it."""
    return bool(int(fields[30]) & (1 << (signum - 1))) if len(fields) > 30 else False


class Proc:
    """A process as a read found it: pid, key (pid, start time), fields
    (stat_fields), parent, session, fd (a pidfd taken before the read,
    None where the kernel has none), alive (one of its threads has not
    ended: a main thread that ended leaves the process a zombie in its
    stat while another runs), running (one of its threads runs or waits
    for a processor)."""

    def __init__(self, pid):
        try:
            self.fd = os.pidfd_open(pid)
        except (OSError, AttributeError) as refused:
            if getattr(refused, "errno", None) == errno.ESRCH:
                raise  # reaped
            self.fd = None
        self.fields = stat_fields(pid)
        if self.fields is None or len(self.fields) <= 30:
            raise ProcessLookupError(pid)
        self.pid, self.key = pid, (pid, self.fields[19])
        self.parent, self.session = int(self.fields[1]), int(self.fields[3])
        states = [self.fields[0]]
        if states[0] in (b"Z", b"X") or int(self.fields[17]) > 1:
            with contextlib.suppress(OSError):
                states = [(stat_fields(pid, task) or [b"X"])[0] for task in os.listdir("/proc/%d/task" % pid)]
        self.alive = any(state not in (b"Z", b"X") for state in states)
        self.running = b"R" in states

    def __del__(self):
        if getattr(self, "fd", None) is not None:
            os.close(self.fd)


def end_session(session, leader_reaped=False):
    """Ends every program of a session below this process (end_programs).
    A session keeps its leader's number from being taken while any program
    of it runs; once the leader is reaped, a program that has the number is
    a new session's leader, and the old session has ended."""
    def read():
        got = below(session)
        return None if leader_reaped and any(pid == session for pid, _ in got) else got

    return end_programs(read)


def end_below():
    """Ends every program of this process's own still below it, whatever
    its session (a job that started a session of its own and was left to
    this subreaper): the scripts' last act (early_stop.run)."""
    if below(None):
        end_programs(lambda: below(None))


def below(session, roots=None):
    """The processes below this one that are its own, of session only
    (unless None), from roots (unless None), zombies included: {key:
    Proc}. Its own are those it started and all below them, and those left
    to it (a subreaper) that it did not have as it started (inherited over
    exec, such as the tee of a shell's process substitution), nor were born
    before it started or in its own session (an inherited job's, left to
    it); one a kill could not end, once named, is left out. A zombie left
    to this subreaper is reaped once read; one it started is end()'s to
    reap, and counts as ended."""
    me, own_session = os.getpid(), os.getsid(0)
    found, seen = {}, set()
    todo = list(children(me) if roots is None else roots)
    while todo:
        pid = todo.pop()
        if pid in seen:
            continue
        seen.add(pid)
        try:
            proc = Proc(pid)
        except OSError:
            continue  # ended meanwhile
        if proc.parent == me and pid not in STARTED and (
                proc.key in INHERITED or int(proc.key[1]) < BORN or proc.session == own_session):
            continue  # not its own
        if roots is None:
            todo += children(pid)
        if proc.key in LEFT or (session is not None and proc.session != session):
            continue
        if not proc.alive and proc.parent == me:
            if pid in STARTED:
                continue
            with contextlib.suppress(ChildProcessError):
                os.waitpid(pid, os.WNOHANG)
        found[proc.key] = proc
    return found


# When this process started (in a process's start time, ticks since boot),
# the children it had then ((pid, start time)), not its own, and those it
# started through child(), reaped by end().
BORN = int(time.clock_gettime(time.CLOCK_BOOTTIME) * TICKS)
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
