"""Limits on a program a script started that count its work, never the time
it takes: a busy machine makes a program take long, and a limit on time
would then end one that still works.

The rule is the one docs/testing.md states under "Giving up a program",
and the tests' testsupport::ProgressWatch follows it too: the
program is its process and every process below it (through the lists of
children /proc keeps for each thread, across process groups and
sessions); its work is the processor time of them all with that of the
children they reaped; it is given up once its work passes cpu_seconds, or
once for idle_seconds on end its work has not grown and none of its
processes runs or waits for a processor (a process waiting in the kernel,
state D, moves only by its processor time). Then every process of it is
ended (end_tree)."""

import contextlib
import os
import select
import signal
import subprocess
import time

TICKS = os.sysconf("SC_CLK_TCK")

# The continues (SIGCONT: fg, bg) this process took.
_continues = 0


def _went_on(signum, frame):
    global _continues
    _continues += 1


with contextlib.suppress(ValueError):  # not the main thread: no handler to be had
    signal.signal(signal.SIGCONT, _went_on)


class Clock:
    """A clock (seconds) that leaves out the time this process was paused
    (a terminal's Ctrl-Z stops it with the command it runs), which is none
    of a program's idle time, nor any part of a stop's bounds, by the rule
    of docs/testing.md, "Giving up a program". seconds is the time it
    reads, continues the count of continues (SIGCONT: fg, bg) that end the
    pauses: a test may give both of its own."""

    def __init__(self, seconds=time.monotonic, continues=lambda: _continues):
        self.seconds, self.continues = seconds, continues
        self.counted, self.read_at = self._read()
        self.left_out = 0.0

    def _read(self):
        """(continues, seconds) as they stood together: a continue while
        the time is read (the time maybe from before the pause) has it read
        again."""
        while True:
            continues = self.continues()
            now = self.seconds()
            if self.continues() == continues:
                return continues, now

    def __call__(self):
        continues, now = self._read()
        if continues != self.counted:
            self.counted = continues
            self.left_out += now - self.read_at
        self.read_at = now
        return now - self.left_out


# The scripts' clock: the watches' and the stops' (early_stop.clock).
monotonic = Clock()


class Movement:
    """The give-up rule of a wait on processes (Watch follows a program's
    tree by it, the self-tests' still_running a set of processes): the
    processor time they used from the first read on, and for how long none
    of them has moved (used processor time, run or waited for a processor).
    A wait gives up by it, not by the time it takes: a busy machine keeps a
    process waiting for a processor (state R), and that counts as moving
    (add()). The time is clock's (seconds)."""

    def __init__(self, clock=monotonic):
        self.clock = clock
        self.procs, self.used = None, 0
        self.moved_at = clock()

    def read(self, stats):
        """Takes a read of a set of processes ({pid: fields} as
        process_stats gives them): their work since the last read as
        grown() counts it, and one that is new there moves. Whether they
        moved."""
        procs = {pid: (int(f[1]), work_ns(pid, f)) for pid, f in stats.items() if len(f) > 17}
        work, counted = grown(self.procs or {}, procs)
        moved = self.add(work if self.procs is not None else 0, [f[0].decode() for f in stats.values() if f],
                         self.procs is None or bool(set(procs) - set(self.procs)))
        self.procs = counted
        return moved

    def add(self, work, states, new=False):
        """Takes the work done since the last read (nanoseconds of
        processor time), the states of the processes read and whether one
        is new there. They moved if they worked, one is new, or one runs or
        waits for a processor (state R). Whether they moved."""
        moved = bool(work or new or "R" in states)
        if moved:
            self.moved_at = self.clock()
        self.used += work
        return moved

    def seconds(self):
        """The processor time used so far, in seconds."""
        return self.used / 1e9

    def spent(self, cpu_seconds, idle_seconds=None):
        """Whether they used more than cpu_seconds of processor time, or
        none of them moved for idle_seconds (cpu_seconds without it) on
        end."""
        idle = cpu_seconds if idle_seconds is None else idle_seconds
        return self.seconds() > cpu_seconds or self.clock() - self.moved_at > idle


def stat_fields(pid, task=None):
    """The fields of /proc/<pid>/stat (of one of its threads with task)
    after the name (which may hold any byte), as bytes, from the state on
    (state, parent, group, session, ...); None once the process has been
    reaped. A read that fails for another cause (no descriptor to be had)
    raises its OSError."""
    try:
        with open("/proc/%d/stat" % pid if task is None else "/proc/%d/task/%s/stat" % (pid, task), "rb") as f:
            return f.read().rsplit(b")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def work_ns(pid, fields):
    """The work of a process from its stat_fields, in nanoseconds: its own
    processor time (stat's fields 14 and 15) with that of the children it
    reaped (16 and 17); 0 where they are cut short. A one-thread process's
    own is read exactly (/proc/<pid>/schedstat): stat's whole ticks drop
    what is under a tick, while its parent counts it whole once it reaps
    it. The watches and the scripts' stop count a process's work by it."""
    if len(fields) <= 17:
        return 0
    own = (int(fields[11]) + int(fields[12])) * 1e9 / TICKS
    if int(fields[17]) == 1:
        with contextlib.suppress(OSError, ValueError, IndexError):
            with open("/proc/%d/schedstat" % pid, "rb") as f:
                own = max(own, int(f.read().split()[0]))
    return round(own + (int(fields[13]) + int(fields[14])) * 1e9 / TICKS)


def reading(pid, fields):
    """(parent, state, work_ns) of a process from its stat_fields, as
    tree() keeps it."""
    return int(fields[1]), fields[0].decode(), work_ns(pid, fields)


def process_stats():
    """{pid: fields} of every process, as stat_fields gives them."""
    stats = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            fields = stat_fields(int(name))
            if fields is not None:  # else ended meanwhile
                stats[int(name)] = fields
    return stats


def children(pid):
    """The processes pid started that are not reaped yet, as the kernel
    lists them for each of its threads. A read that fails for another
    cause than an end raises its OSError."""
    found = []
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except (FileNotFoundError, ProcessLookupError):
        return found  # ended meanwhile
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/children" % (pid, task), "rb") as f:
                found += [int(p) for p in f.read().split()]
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended meanwhile
    return found


# How often a watch reads /proc (the tests' watch reads as often).
READ_INTERVAL = 0.25


def tree(pid, known=()):
    """{pid: (parent, state, work)} of pid and every process below it,
    work its processor time with that of the children it reaped (work_ns).
    Only the program's processes and those of known are read (reading
    another's can wait for a busy machine to schedule that one). The
    kernel's lists of children can miss one while a sibling ends: one of
    known (the last read) is looked up by its number, and kept while its
    parent is in the tree."""
    found, size = {}, -1
    while len(found) > size:  # one missed may be the parent of another
        size = len(found)
        todo = [p for p in known if p not in found] + [pid]
        while todo:
            p = todo.pop()
            try:
                fields = None if p in found else stat_fields(p)
                if fields is None or len(fields) <= 17 or (p != pid and int(fields[1]) not in found):
                    continue  # not below pid (any more)
                todo += children(p)
            except OSError:
                continue  # not read: the next read takes it
            found[p] = reading(p, fields)
    return found


def grown(counted, now):
    """The work done between two reads of processes, each counted once,
    and the count to take the next read from: counted is what each process
    had counted so far, now the read ({pid: (parent, work)} both). A
    process that left was reaped by its parent, whose reaped children's
    time then holds it, so the parent's count takes on what the child had
    counted (one whose parent left too, the nearest forebear's still
    there); a process that left otherwise (reaped by another) keeps what it
    had counted. A read lower than the count (a parent read just before the
    reap its count holds, a zombie read in whole ticks) is not counted
    again once it grows past it."""
    base = {p: counted[p][1] for p in now if p in counted}
    for p, (parent, work) in counted.items():
        if p not in now:
            for _ in range(len(counted)):  # a bound: a number taken again can make a loop
                if parent in base or parent not in counted:
                    break
                parent = counted[parent][0]
            if parent in base:
                base[parent] += work
    return (sum(max(0, work - base.get(p, 0)) for p, (_, work) in now.items()),
            {p: (parent, max(work, base.get(p, 0))) for p, (parent, work) in now.items()})


def end_tree(pid, known=()):
    """Kills pid and every process below it, also those in sessions of
    their own; known is the last read of them (tree()), whose processes
    the kernel's lists of children may miss. Each is stopped first, the new
    ones of each read too, so that none starts another the kill misses (the
    children of a killed process go to init, out of the tree's reach);
    then all are killed."""
    seen = set()
    for _ in range(100):
        new = set(tree(pid, seen | set(known))) - seen
        if not new:
            break
        for p in new:
            try:
                os.kill(p, signal.SIGSTOP)
            except OSError:
                pass  # ended meanwhile
        seen |= new
    for p in seen:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


class Watch:
    """A program (pid and the processes below it) against its limits from
    now on: cpu_seconds of processor time, idle_seconds on end without
    moving (the module's rule). The time is clock's (seconds)."""

    def __init__(self, pid, cpu_seconds, idle_seconds, clock=monotonic):
        self.pid, self.cpu_seconds, self.idle_seconds, self.clock = pid, cpu_seconds, idle_seconds, clock
        self.procs = tree(pid)
        self.counted = {p: (parent, work) for p, (parent, _, work) in self.procs.items()}
        self.movement = Movement(clock)
        self.read_at = clock()
        self.given_up = False

    def spent(self):
        """Whether a limit is spent (read at most every READ_INTERVAL)."""
        now = self.clock()
        if self.given_up or now - self.read_at < READ_INTERVAL:
            return self.given_up
        self.read_at = now
        procs = tree(self.pid, self.procs)
        work, self.counted = grown(self.counted, {p: (parent, work) for p, (parent, _, work) in procs.items()})
        self.movement.add(work, [state for _, state, _ in procs.values()])
        self.procs = procs
        self.given_up = self.movement.spent(self.cpu_seconds, self.idle_seconds)
        return self.given_up

    def seconds(self):
        """The processor time used so far, in seconds."""
        return self.movement.seconds()

    def why(self):
        if self.seconds() > self.cpu_seconds:
            return "used %.1f s of processor time (more than %d s)" % (self.seconds(), self.cpu_seconds)
        return "did nothing for %d s" % self.idle_seconds

    def end(self):
        """Ends the program: every process of it (end_tree), those of the
        last read too."""
        end_tree(self.pid, self.procs)


def communicate(proc, cpu_seconds, idle_seconds):
    """proc.communicate() until the program ends, and the Watch of it; or,
    once it has spent a limit, every process of it killed (the program
    itself left to be reaped) and TimeoutExpired, with the output read so
    far and the Watch as its watch attribute."""
    watch = Watch(proc.pid, cpu_seconds, idle_seconds)
    while True:
        try:
            return proc.communicate(timeout=READ_INTERVAL), watch
        except subprocess.TimeoutExpired as waited:
            if watch.spent():
                watch.end()
                waited.watch = watch
                raise


def first_line(proc, cpu_seconds, idle_seconds):
    """The first line a child writes to its stdout (a pipe), without its
    end, read as it comes; "" when the child closes its stdout first, or
    spends a bound on its work (Watch) first."""
    watch = Watch(proc.pid, cpu_seconds, idle_seconds)
    got = b""
    while b"\n" not in got and not watch.spent():
        if select.select([proc.stdout], [], [], READ_INTERVAL)[0]:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            got += chunk
    return got.split(b"\n")[0].decode("utf-8", "replace") if b"\n" in got else ""
