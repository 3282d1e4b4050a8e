#!/usr/bin/env python3
"""The tests' watch (testsupport::ProgressWatch, through the
tovrik_watch_verdict tool) and the scripts' (scripts/progress.py) give each
stand-in program of one table the same verdict: ended by itself, given up
for its processor time, or given up as not moving. A program given up has
no process left running afterwards, also one in a session of its own.

Each stand-in appends the pids of its processes to the file $WATCH_PIDS.
The two watches watch two copies of a stand-in side by side. A row may have
the watches read lists of children that show each process only the first
time (as a list can miss one while a sibling ends): they find it from then
on by their last read, and end it by it. A row may run each watcher in a
process group of its own, a shell's job, that gets Ctrl-Z and fg while its
program holds it paused: the fg must not end that pause early.

The scripts' watch's parts on a clock of the test's own follow: how often it
reads, and which processes move."""

import argparse
import contextlib
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time

# The test's stop signals, as a script's.
STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM)
RECORD = 'echo $$ >>"$WATCH_PIDS"; '


def record():
    with open(os.environ["WATCH_PIDS"], "a") as f:
        f.write("%d\n" % os.getpid())


def spin(seconds):
    """Works until the process has used that much processor time in all,
    its start included, as /proc counts it."""
    while sum(os.times()[:2]) < seconds:
        pass


def stand_in(name):
    """The stand-ins written in Python (run as this file --stand-in NAME)."""
    record()
    if name == "reaped":
        # Children of 20 ms of processor time each, one after the other,
        # until they have used 3 s in all; then the program ends. A read of
        # /proc rarely finds one of them running: their work shows in the
        # time of the reaped children.
        while sum(os.times()[2:4]) < 3:
            pid = os.fork()
            if pid == 0:
                spin(0.02)
                os._exit(0)
            os.waitpid(pid, 0)
    elif name == "reaped with its parent":
        # Four times a child that waits for a grandchild of 0.8 s of
        # processor time and ends as soon as it has reaped it: a read finds
        # the grandchild working, the next finds neither.
        for _ in range(4):
            pid = os.fork()
            if pid == 0:
                grandchild = os.fork()
                if grandchild == 0:
                    spin(0.8)
                    os._exit(0)
                os.waitpid(grandchild, 0)
                os._exit(0)
            os.waitpid(pid, 0)
    elif name.startswith("spin "):
        spin(float(name.split()[1]))
    elif name == "starved":
        # A worker that waits for a processor throughout: pinned, at the
        # lowest priority (SCHED_IDLE), to the processor of a busy process
        # that is no part of the program (its parent has left), it runs
        # some milliseconds a second once that one runs, less than a clock
        # tick in all. The program asleep, it moves only by the worker,
        # which starts first: a busy machine can take seconds to run the
        # busy process on its processor. It ends both 6 s after the busy
        # process has started.
        cpu = {min(os.sched_getaffinity(0))}
        worker = os.fork()
        if worker == 0:
            os.sched_setaffinity(0, cpu)
            os.sched_setscheduler(0, os.SCHED_IDLE, os.sched_param(0))
            record()
            spin(30)
            os._exit(0)
        r, w = os.pipe()
        if os.fork() == 0:
            if os.fork() == 0:
                os.sched_setaffinity(0, cpu)
                record()
                os.write(w, b"%d\n" % os.getpid())
                spin(30)
            os._exit(0)
        busy = int(os.read(r, 32))
        time.sleep(6)
        for pid in (worker, busy):
            os.kill(pid, 9)
        os.waitpid(worker, 0)
    elif name == "thread":
        # A worker started by a thread other than the first, which the
        # kernel lists as that thread's child.
        import threading
        started = threading.Thread(target=subprocess.run,
                                   args=([sys.executable, os.path.abspath(__file__), "--stand-in", "spin 1000"],))
        started.start()
        started.join()
    elif name == "watch paused":
        # Asleep 8 s, its watch paused for 6 s of them (as a terminal's
        # Ctrl-Z and fg do) by a process that is no part of the program
        # (its parent has left): asleep 2 s outside the pause. The pause
        # comes a second in, once the watch has read its start's work. A
        # continue from elsewhere (the terminal's fg continues the whole
        # group, the watch with it) does not end it: the watch is stopped
        # again and again until the 6 s have passed.
        watch, pid = os.getppid(), os.fork()
        if pid == 0:
            if os.fork() == 0:
                record()
                time.sleep(1)
                pause_ends = time.monotonic() + 6
                while time.monotonic() < pause_ends:
                    os.kill(watch, signal.SIGSTOP)
                    time.sleep(0.01)
                os.kill(watch, signal.SIGCONT)
            os._exit(0)
        os.waitpid(pid, 0)
        time.sleep(8)
    elif name == "pipe":
        r, _ = os.pipe()
        os.read(r, 1)  # nothing ever comes
    elif name == "zombie":
        # A child that works 0.3 s and ends, never reaped: the parent
        # blocks on a pipe meanwhile.
        r, _ = os.pipe()
        pid = os.fork()
        if pid == 0:
            record()
            spin(0.3)
            os._exit(0)
        os.read(r, 1)


# How a row runs besides: with lists of children that show each process
# only the first time, or with each watcher in a process group of its own
# (a shell's job) that gets Ctrl-Z and fg as its watch is paused.
LISTED_ONCE, CTRL_Z_AND_FG = "listed once", "Ctrl-Z and fg"


def table(tool, here):
    """(what, command, cpu_seconds, idle_seconds, verdict, how it runs
    besides: None, LISTED_ONCE or CTRL_Z_AND_FG)."""
    python = "%s %s --stand-in " % (shlex.quote(sys.executable), shlex.quote(here))
    rows = [
        ("work in the process group", RECORD + "while :; do :; done", 1, 3, "cpu"),
        ("work in a child's own session",
         RECORD + "setsid -w sh -c '" + RECORD + "while :; do :; done'", 1, 3, "cpu"),
        ("work in a child a second thread started", "exec " + python + "thread", 1, 3, "cpu"),
        ("work in children it reaped, 3 s in all", "exec " + python + "reaped", 1, 3, "cpu"),
        ("a child's 3 s, reaped, counted once", RECORD + python + "'spin 3'; exec sleep 2", 5, 5, "ended 0"),
        ("grandchildren's 3.2 s, each reaped with its parent, counted once",
         "exec " + python + "'reaped with its parent'", 5, 5, "ended 0"),
        ("asleep, a worker that waits for a processor", "exec " + python + "starved", 5, 3, "ended 0"),
        ("held for good in vfork (state D, no processor time)",
         "exec " + shlex.quote(tool) + " --vfork-stand-in", 5, 3, "idle"),
        ("a blocked pipe read", "exec " + python + "pipe", 5, 3, "idle"),
        ("a child left a zombie, the parent blocked", "exec " + python + "zombie", 5, 3, "idle"),
        ("asleep past the idle time", RECORD + "exec sleep 1000", 5, 3, "idle"),
        ("asleep past its processor time, not past the idle time", RECORD + "exec sleep 2", 1, 5, "ended 0"),
        ("asleep 8 s, its watch paused 6 s of them", "exec " + python + "'watch paused'", 5, 5, "ended 0"),
    ]
    return [row + (None,) for row in rows] + [
        ("work in a child's own session, listed once",
         RECORD + "setsid -w sh -c '" + RECORD + "while :; do :; done'", 1, 3, "cpu", LISTED_ONCE),
        ("asleep 8 s, its watch paused 6 s of them, Ctrl-Z and fg to the watch's group meanwhile",
         "exec " + python + "'watch paused'", 5, 5, "ended 0", CTRL_Z_AND_FG),
    ]


def scripts_verdict(cpu, idle, command):
    """The scripts' watch on a command, as the tool gives the tests': its
    verdict on stdout."""
    import progress
    from stop_signals import run_watched
    if os.environ.get("WATCH_LISTED_ONCE"):
        listed, children = set(), progress.children

        def children_listed_once(pid):
            found = [p for p in children(pid) if p not in listed]
            listed.update(found)
            return found

        progress.children = children_listed_once
    try:
        done = run_watched(command, (), cpu, idle, group=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as given_up:
        print("cpu" if given_up.watch.seconds() > cpu else "idle")
        return
    print("ended %d" % done.returncode)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool")
    parser.add_argument("--scripts")
    parser.add_argument("--stand-in")
    parser.add_argument("--scripts-watch", nargs=2, type=int, metavar=("CPU", "IDLE"))
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.stand_in:
        stand_in(args.stand_in)
        return 0
    sys.path.insert(0, args.scripts)
    if args.scripts_watch:
        scripts_verdict(*args.scripts_watch, args.command)
        return 0
    here = os.path.abspath(__file__)
    with tempfile.TemporaryDirectory(prefix="tovrik-watch-") as workdir:
        wrong = check(args.tool, args.scripts, here, workdir)
    wrong += parts_wrong()
    for line in wrong:
        print("FAILED: " + line)
    return 1 if wrong else 0


def check(tool, scripts, here, workdir):
    """What went wrong, one line a fault."""
    import progress
    from stop_selftest import still_running
    from stop_signals import child

    wrong = []
    for k, (what, command, cpu, idle, verdict, how) in enumerate(table(os.path.abspath(tool), here)):
        watchers = {"tests": [tool, str(cpu), str(idle)],
                    "scripts": [sys.executable, here, "--scripts", scripts, "--scripts-watch", str(cpu), str(idle)]}
        pid_files, started = {}, {}
        listed_once = {"WATCH_LISTED_ONCE": "1"} if how == LISTED_ONCE else {}
        own_group = {"process_group": 0} if how == CTRL_Z_AND_FG else {}
        with contextlib.ExitStack() as stack:
            for who, watcher in watchers.items():
                pid_files[who] = os.path.join(workdir, "%d-%s.pids" % (k, who))
                open(pid_files[who], "w").close()
                started[who] = stack.enter_context(child(
                    watcher + ["/bin/sh", "-c", command], STOP_SIGNALS, True,
                    env=dict(os.environ, WATCH_PIDS=pid_files[who], **listed_once),
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True, **own_group))
            if how == CTRL_Z_AND_FG:
                ctrl_z_and_fg(started.values())
            verdicts = {}
            for who, watcher in started.items():
                try:
                    # A bound on the watcher's work, with its program's: a
                    # watcher that never gives its verdict spends it. The
                    # watcher's own start and end took up to 3.5 s of it on
                    # a busy machine given two processors.
                    verdicts[who] = progress.communicate(watcher, cpu + 30, 30)[0][0].strip()
                except subprocess.TimeoutExpired:  # every process of it killed
                    verdicts[who] = "no verdict"
            # Read before the watchers' sessions are ended here.
            for who, given in sorted(verdicts.items()):
                if given != verdict:
                    wrong.append("%s: the %s' watch says %r, not %r" % (what, who, given, verdict))
                with open(pid_files[who]) as f:
                    pids = [int(line) for line in f if line.strip()]
                if not pids:
                    wrong.append("%s: the %s' stand-in never started" % (what, who))
                left = still_running(pids)
                for pid in left:
                    os.kill(pid, 9)
                if left:
                    wrong.append("%s: %d process(es) of it still run after the %s' watch" % (what, len(left), who))
        print("%s: %s" % (what, verdicts))
    return wrong


def ctrl_z_and_fg(watchers):
    """Ctrl-Z, and fg a moment later, as a terminal gives them to a job:
    SIGTSTP to a watcher's process group, then SIGCONT to it; to each
    watcher in turn, once its program has paused it (or it has ended)."""
    import progress
    for watcher in watchers:
        while progress.stat_fields(watcher.pid)[0] not in (b"T", b"Z"):
            time.sleep(0.01)
        os.killpg(watcher.pid, signal.SIGTSTP)
        time.sleep(0.2)
        os.killpg(watcher.pid, signal.SIGCONT)


class Clock:
    """A clock of the test's own: seconds, set by the test, and the
    continues of a progress.Clock on it (its continues()). A pause set
    (before or after, its seconds) ends as the clock reads next: its
    continue comes before the time is read, or after, the time read then
    being from before the pause."""

    def __init__(self):
        self.now, self.went_on, self.pause = 0.0, 0, None

    def __call__(self):
        read = self.now
        if self.pause:
            when, seconds = self.pause
            self.pause = None
            if when == "after":
                read -= seconds
            self.went_on += 1
        return read

    def continues(self):
        return self.went_on


def pause_here():
    """Pauses this process as a terminal's Ctrl-Z and fg do: a child stops
    it (SIGSTOP) and continues it (SIGCONT) a moment later."""
    subprocess.run(["/bin/sh", "-c", "kill -STOP %d; sleep 0.2; exec kill -CONT %d" % ((os.getpid(),) * 2)],
                   check=True)


def parts_wrong():
    """The scripts' watch on a clock of the test's own, with its reads of
    /proc stood in for: what went wrong."""
    import progress
    import stop_signals
    wrong = []
    # A Watch reads the processes every quarter second, not more often.
    clock, reads = Clock(), []

    def tree(pid, known=()):
        reads.append(clock.now)
        return {pid: (1, "S", 0)}

    real_tree, progress.tree = progress.tree, tree
    try:
        watch = progress.Watch(1, 60, 60, clock)
        for clock.now in (0.1, 0.2, 0.25, 0.3, 0.45, 0.5, 0.6, 0.75):
            watch.spent()
        if reads != [0.0, 0.25, 0.5, 0.75]:
            wrong.append("the watch read its processes at %s s, not every quarter second" % reads)
        # A process that waits for a processor (state R) moves, one asleep
        # does not: as a Watch reads it, and as Movement.read (the
        # self-tests' still_running) reads it. Idle time 3 s, read until 4 s.
        for state, spent in (("R", False), ("S", True)):
            progress.tree = lambda pid, known=(): {pid: (1, state, 0)}
            clock.now = 0.0
            watch, movement = progress.Watch(1, 60, 3, clock), progress.Movement(clock)
            movement.read({1: [state.encode()] + [b"0"] * 20})
            for step in range(1, 17):
                clock.now = step / 4
                movement.read({1: [state.encode()] + [b"0"] * 20})
                watch.spent()
            for who, given in (("a Watch", watch.spent()), ("Movement.read", movement.spent(60, 3))):
                if given != spent:
                    wrong.append("%s: a process in state %s for 4 s, no processor time: %s" % (
                        who, state, "given up" if given else "moving"))
        # The time its process was paused is none of the idle time of a
        # Watch on a progress.Clock: asleep 2 s, paused 8 s, gone on, then
        # asleep on. The clock leaves out the time from its last reading
        # before the continue (2 s) to its first after it (10.25 s), the
        # continue come before that reading's time or after it: given up at
        # the first read past 3 s asleep, at 11.5 s. The time and the
        # continues are the test's own: this process paused for real, before
        # the rows and in them, changes nothing.
        progress.tree = lambda pid, known=(): {pid: (1, "S", 0)}
        pause_here()
        for when in ("before", "after"):
            clock = Clock()
            watch, given_up = progress.Watch(1, 60, 3, progress.Clock(clock, clock.continues)), []
            for step in range(1, 4 * 14):
                clock.now = step / 4 + (8 if step > 8 else 0)
                if step == 4:
                    pause_here()
                if step == 9:
                    clock.pause = (when, 8)
                if watch.spent():
                    given_up.append(clock.now)
                    break
            if given_up != [11.5]:
                wrong.append("a Watch paused 8 s after 2 s asleep (the continue %s its clock read), idle time 3 s: "
                             "given up at %s s, not at 11.5 s" % (when, given_up))
        # A stop's clock (stop_signals.clock) is the scripts' clock: it
        # reads the same on either side of a pause of this process.
        before = stop_signals.clock()
        pause_here()
        after = stop_signals.clock()
        if abs(after - before) > 1e-6:
            wrong.append("a stop's clock read %.3f s before a pause, %.3f s after it" % (before, after))
    finally:
        progress.tree = real_tree
    return wrong


if __name__ == "__main__":
    if "--tool" not in sys.argv:  # a stand-in, or the scripts' watch on one
        sys.exit(main())
    # The test itself: a script of the stop signals (early_stop), which ends
    # what it started however it is stopped.
    held = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    sys.path.insert(0, sys.argv[sys.argv.index("--scripts") + 1])
    import early_stop
    early_stop.take(STOP_SIGNALS, held, "watch_rule stopped by %s", "stdout")
    early_stop.run(main)
