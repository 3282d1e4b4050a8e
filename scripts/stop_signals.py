"""Stop signals for the project's long-running scripts: the first one is
raised as Stopped where the script is, so that it cleans up on the way out
(kills what it waits for, puts back what it changed).

A child the script starts is started through child(), run_child() or
run_watched(): a stop signal that comes while the child starts (after its
exec, before the script holds it) is taken once the script holds it, and
the child is then ended, so no program outlives the script."""

import contextlib
import os
import resource
import signal
import subprocess
import time

import early_stop
from early_stop import Stopped  # noqa: F401 (the scripts' one Stopped)
from progress import TICKS, children, communicate, grown, monotonic, stat_fields, work_ns

# The stops' clock leaves out the time the script was paused.
early_stop.clock = monotonic


def hold(signals):
    """Blocks the signals; the mask to put back. One that comes meanwhile
    waits, and is taken as the mask is put back. One that came just before
    is raised here, with the mask as it was."""
    before = signal.pthread_sigmask(signal.SIG_BLOCK, ())
    try:
        signal.pthread_sigmask(signal.SIG_BLOCK, signals)
    except BaseException:
        early_stop.let_through(before)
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
            early_stop.let_through(before)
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
        early_stop.let_through(before)
        raise
    try:
        early_stop.let_through(before)
        yield made
    finally:
        unstopped(signals, lambda: undo(made))


def child(command, signals, group=False, **popen_args):
    """A started child (subprocess.Popen's arguments), ended on the way out
    and reaped (end): killed if it still runs, or with group (the script
    made a subreaper first, so that what the child leaves stays below it)
    every program of the script's own still below it ended by the stop's
    rule. The child stays in the script's process group, where a terminal's
    Ctrl-C, Ctrl-\\, Ctrl-Z, fg and bg reach it. The signals are
    held while it starts: one that comes then is taken once the child is
    held here, and the child is ended. The child starts with the signal
    mask the script had and the signals' default actions where the script
    catches them (an ignored one stays ignored), then runs a preexec_fn
    given."""
    before = signal.pthread_sigmask(signal.SIG_BLOCK, ())
    then = popen_args.pop("preexec_fn", None)

    def as_before():
        for s in signals:
            if signal.getsignal(s) != signal.SIG_IGN:
                signal.signal(s, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_SETMASK, before)
        if then is not None:
            then()

    def start():
        proc = subprocess.Popen(command, preexec_fn=as_before, **popen_args)
        STARTED.add(proc.pid)
        return proc

    if group:
        become_subreaper()
    return undone_on_exit(signals, start, lambda proc: end(proc, group))


def end(proc, group):
    """Ends a child that still runs and reaps it: with group, every program
    of the script's own below it by the stop's rule (end_below), without,
    the child by the kill alone. One that the kill cannot end is left
    unreaped (taken as killed). It is reaped here, not by Popen.wait: a
    stop raised in Popen's own waiting, just after it took its wait lock,
    leaves that lock taken, and Popen.wait would wait for it for good."""
    left = end_below() if group else {}
    if proc.returncode is None and proc.pid not in left:
        # Without group, or where the reads missed it: it is killed before
        # it is waited for, never waited for while it runs.
        left = leave(kill(lambda: below({proc.pid}), begun()))
    if proc.returncode is None:
        try:
            proc.returncode = -signal.SIGKILL if proc.pid in left else \
                os.waitstatus_to_exitcode(os.waitpid(proc.pid, 0)[1])
        except ChildProcessError:  # reaped by the waiting the stop cut short
            proc.returncode = -signal.SIGKILL
    STARTED.discard(proc.pid)
    proc.__exit__(None, None, None)


# The stop's rule; docs/testing.md ("Stopping a soak") says it for users.
# Each process of the programs is asked to end once, on its own, over the
# whole stop: SIGTERM, then SIGCONT (a stopped one takes it and cleans up);
# one that ignores SIGTERM is killed instead. A process the first read
# missed (born after it) is its parent's to end, unless its parent ends
# without ending it and leaves it here: it is then asked. They then have a
# grace until the reads find none of them, or they have worked GRACE
# seconds of processor time since the ask, or spent GRACE seconds all
# asleep (Measure), or half of LIMIT has passed since the stop began. Then
# what is left is killed, one process at a time, at each read until
# nothing is; what is still there LIMIT seconds after the stop began, a
# read after its kill, is named and left. A script's stop (a stop signal
# taken) is one stop, its last act's pass included, from its signal, or
# from the first ask of a pass under way as it came (held); otherwise each
# pass is a stop of its own (begun()).
GRACE = 2
LIMIT = 20


def end_programs(read):
    """Ends the programs that read() gives (below()'s) by the stop's rule:
    {pid: fields} of those left."""
    me, first, since, measure = os.getpid(), True, begun(), Measure()
    for got in reads(read):
        if got is not None:
            # The first read whole, then each process left here unasked.
            for proc in [proc for proc in got.values() if proc.alive and proc.key not in ASKED and
                         (first or proc.parent == me)]:
                deliver(proc, signal.SIGKILL if ignores(proc.fields, signal.SIGTERM) else signal.SIGTERM)
                ASKED.add(proc.key)
            first = False
            measure.take(got)
        if measure.spent() or clock() - since > LIMIT / 2:
            break
    return leave(kill(read, since))


def kill(read, since=None):
    """Kills the programs that read() gives, again at each read, until none
    is left or, once LIMIT seconds have passed since the stop began (since,
    by clock(); now where None), a read after the first kill: {pid: Proc}
    of those left then. A stop signal that came, held, while the programs
    were ended began the script's stop at since (early_stop.came_while_held)."""
    since, left, sent = clock() if since is None else since, {}, False
    for got in reads(read):
        over = clock() - since > LIMIT
        if got is not None:
            left = {proc.pid: proc for proc in got.values() if proc.alive}
            if over and sent:
                break
            for proc in left.values():
                deliver(proc, signal.SIGKILL)
            sent = True
        elif over:
            break
    else:
        left = {}
    early_stop.came_while_held(since)
    return left


def clock():
    """The stop's clock (seconds): early_stop's."""
    return early_stop.clock()


def begun():
    """When the stop began, by clock(): in a script's stop (a stop signal
    taken) as early_stop.began says, every pass sharing it; otherwise now."""
    return clock() if early_stop.began is None else early_stop.began


# The processes asked to end ((pid, start time)), each once over the
# script's life.
ASKED = set()


def leave(left):
    """Names in a line (early_stop.tell) the processes ({pid: Proc}) the
    kill could not end, and leaves them out of every later read: {pid:
    fields} of them."""
    LEFT.update(proc.key for proc in left.values())
    if left:
        early_stop.tell("%d process(es) the kill could not end, left: %s" % (len(left), ", ".join(
            "%d (state %s)" % (pid, left[pid].state.decode()) for pid in sorted(left))))
    return {pid: proc.fields for pid, proc in left.items()}


def reads(read):
    """The reads of the programs (read()), one every 10 ms, None for one
    that failed (none of them is taken as ended by it), until two reads on
    end find none, zombies included (a process that another reaps as it is
    read can hide a sibling from the kernel's list of children)."""
    none = False
    while True:
        try:
            got = read()
        except OSError:
            yield None
        else:
            if none and not got:
                return
            none = not got
            yield got
        time.sleep(0.01)


class Measure:
    """How far the programs got since the ask (its first read): their work,
    in nanoseconds of processor time, and the seconds they spent all
    asleep. The work is each process's own with that of the children it
    reaped, this process among them, each counted once (progress.grown): a
    parent counts a child it reaped whole, so that work under a tick, which
    a read of the child never shows, counts too. Asleep is the time between
    two reads in which that work did not grow and no thread of theirs was
    awake (ran, waited for a processor or was held in the kernel): a busy
    machine, or a wait in state D (a slow disk), never cuts an ending
    short; a wait asleep (a stalled FUSE file system's) may."""

    def __init__(self):
        self.work, self.asleep, self.counted, self.seen = 0, 0.0, None, {}
        self.read_at = clock()
        self.reaped = reaped_ns()

    def take(self, got):
        """Takes a read ({key: Proc})."""
        procs = {proc.pid: (proc.parent, proc.work) for proc in got.values()}
        seen = {proc.pid: proc.key for proc in got.values()}
        # One of the last read that this one missed (a list of children
        # changes as it is read), still there, is looked up by its number:
        # taken for reaped, its work would count once more when a read finds
        # it.
        for pid in set(self.seen) - set(seen):
            with contextlib.suppress(OSError):
                proc = Proc(pid)
                if proc.key == self.seen[pid]:
                    procs[pid], seen[pid] = (proc.parent, proc.work), self.seen[pid]
        # This process's count as the read began: a zombie it reaped in the
        # read is in the read, and counts in its count from the next on.
        procs[os.getpid()], self.reaped = (0, self.reaped), reaped_ns()
        grew, counted = grown(self.counted or {}, procs)
        now = clock()
        if self.counted is not None:  # from the first read on
            self.work += grew
            if not grew and not any(proc.awake for proc in got.values()):
                self.asleep += now - self.read_at
        self.counted, self.seen, self.read_at = counted, seen, now

    def spent(self):
        """Whether they worked GRACE seconds, or spent GRACE seconds all
        asleep."""
        return self.work > GRACE * 1e9 or self.asleep > GRACE


def reaped_ns():
    """The processor time of the children this process reaped, in
    nanoseconds."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return round((usage.ru_utime + usage.ru_stime) * 1e9)


def deliver(proc, signum):
    """Sends a process read the signal and SIGCONT while a read just before
    shows it still the one read (its start time): the signal never reaches
    another process that took the number. Whether it was sent."""
    with contextlib.suppress(OSError):
        fields = stat_fields(proc.pid)
        if fields and fields[19] == proc.key[1]:
            for s in (signum, signal.SIGCONT):
                with contextlib.suppress(OSError):  # ended meanwhile
                    os.kill(proc.pid, s)
            return True
    return False


def ignores(fields, signum):
    """Whether a process ignores the signal (its stat_fields' mask of
    ignored signals): one sent to it is lost. One that blocks it takes it
    once it unblocks it."""
    return bool(int(fields[30]) & (1 << (signum - 1))) if len(fields) > 30 else False


class Proc:
    """A process as a read found it: pid, key (pid, start time), fields
    (stat_fields), parent, work (work_ns, read with it),
    alive (one of its threads has not ended: a main thread that ended
    leaves the process a zombie in its stat while another runs), awake
    (one of its threads runs, waits for a processor or is held in the
    kernel, state D), state (a held thread's, else a live one's).
    ProcessLookupError once it is gone; any other read that fails raises
    its OSError."""

    def __init__(self, pid):
        self.fields = stat_fields(pid)
        if self.fields is None or len(self.fields) <= 30:
            raise ProcessLookupError(pid)
        self.pid, self.key = pid, (pid, self.fields[19])
        self.parent = int(self.fields[1])
        self.work = work_ns(pid, self.fields)
        states = [self.fields[0]]
        if states[0] in (b"Z", b"X") or int(self.fields[17]) > 1:
            with contextlib.suppress(FileNotFoundError, ProcessLookupError):  # gone
                states = [(stat_fields(pid, task) or [b"X"])[0] for task in os.listdir("/proc/%d/task" % pid)]
        live = [state for state in states if state not in (b"Z", b"X")]
        self.alive, self.awake = bool(live), b"R" in live or b"D" in live
        self.state = b"D" if b"D" in live else (live or [self.fields[0]])[0]


def end_below():
    """Ends every program of this process's own still below it, whatever
    its process group or session (a job left to this subreaper too), by the
    stop's rule: {pid: fields} of those left. A child's end (end) and the
    scripts' last act (early_stop.run)."""
    return end_programs(below)


def below(roots=None):
    """The processes below this one that are its own, from roots (unless
    None), zombies included: {key: Proc}. Its own are those it started and
    all below them, and those left to it (a subreaper) that it did not have
    as it started (inherited over exec, such as the tee of a shell's
    process substitution), nor were born before it started; one a kill
    could not end, once named, is left out. A zombie left to this subreaper
    is reaped once read; one it started is end()'s to reap, and counts as
    ended."""
    me = os.getpid()
    found, seen = {}, set()
    todo = list(children(me) if roots is None else roots)
    while todo:
        pid = todo.pop()
        if pid in seen:
            continue
        seen.add(pid)
        try:
            proc = Proc(pid)
        except ProcessLookupError:
            continue  # ended meanwhile
        if proc.parent == me and pid not in STARTED and (proc.key in INHERITED or int(proc.key[1]) < BORN):
            continue  # not its own
        if roots is None:
            todo += children(pid)
        if proc.key in LEFT:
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
    so that every program it started stays below it, also a build tool's
    job left by its starter."""
    global SUBREAPER
    if not SUBREAPER:
        SUBREAPER = early_stop.prctl(PR_SET_CHILD_SUBREAPER, 1)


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
