"""Limits on a program a script started that count its work, never the time
it takes: a busy machine makes a program take long, and a limit on time
would then end one that still works.

A program is given up once it and the processes below it (with the
children they reaped) have used their processor time, or once none of them
has used any or been running (or waiting for a processor) for a while:
blocked for good, a wait for something that never comes. Read from /proc."""

import os
import subprocess
import time

from stop_signals import child, process_stats

TICKS = os.sysconf("SC_CLK_TCK")


def _stats():
    """{pid: (ppid, state, ticks)} of every process, ticks its processor
    time with that of the children it reaped."""
    return {pid: (int(fields[1]), fields[0].decode(), sum(int(t) for t in fields[11:15]))
            for pid, fields in process_stats().items() if len(fields) > 14}


def usage(pid):
    """(ticks, active) of pid and every process below it: their processor
    time, and whether one of them runs, waits for a processor or a disk."""
    stats = _stats()
    below = {}
    for p, (ppid, _, _) in stats.items():
        below.setdefault(ppid, []).append(p)
    ticks, active, todo = 0, False, [pid]
    while todo:
        p = todo.pop()
        if p in stats:
            ticks += stats[p][2]
            active = active or stats[p][1] in "RD"
            todo += below.get(p, [])
    return ticks, active


class Watch:
    """A program (pid and the processes below it) against its limits from
    now on: cpu_seconds of processor time, idle_seconds on end without any
    used."""

    def __init__(self, pid, cpu_seconds, idle_seconds):
        self.pid, self.cpu_seconds, self.idle_seconds = pid, cpu_seconds, idle_seconds
        self.last, _ = usage(pid)
        self.used = 0
        self.read_at = self.moved_at = time.monotonic()
        self.given_up = False

    def spent(self):
        """Whether a limit is spent (read at most every half second)."""
        now = time.monotonic()
        if self.given_up or now - self.read_at < 0.5:
            return self.given_up
        self.read_at = now
        ticks, active = usage(self.pid)
        # A process reaped below moves its time to the reaper's; one that
        # leaves takes its time with it: only the growth is work done.
        self.used += max(0, ticks - self.last)
        if ticks != self.last or active:
            self.moved_at = now
        self.last = ticks
        self.given_up = self.seconds() > self.cpu_seconds or now - self.moved_at > self.idle_seconds
        return self.given_up

    def seconds(self):
        """The processor time used so far, in seconds."""
        return self.used / TICKS

    def why(self):
        if self.seconds() > self.cpu_seconds:
            return "used %.1f s of processor time (more than %d s)" % (self.seconds(), self.cpu_seconds)
        return "did nothing for %d s" % self.idle_seconds


def communicate(proc, cpu_seconds, idle_seconds):
    """proc.communicate() until the program ends, and the Watch of it; or
    TimeoutExpired once it has spent a limit, with the output read so far
    and the Watch as its watch attribute."""
    watch = Watch(proc.pid, cpu_seconds, idle_seconds)
    while True:
        try:
            return proc.communicate(timeout=0.5), watch
        except subprocess.TimeoutExpired as waited:
            if watch.spent():
                waited.watch = watch
                raise


def run_child(command, signals, cpu_seconds, idle_seconds, group=False, **popen_args):
    """stop_signals.run_child with limits on the program's work instead of
    a time limit: a TimeoutExpired once it spent one (the child is ended);
    the result's watch attribute tells what it used."""
    with child(command, signals, group, **popen_args) as proc:
        (out, err), watch = communicate(proc, cpu_seconds, idle_seconds)
    done = subprocess.CompletedProcess(command, proc.returncode, out, err)
    done.watch = watch
    return done
