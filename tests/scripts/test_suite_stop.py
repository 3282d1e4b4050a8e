#!/usr/bin/env python3
"""A script suite run under bounded.py (as CTest runs one) and stopped in
each way a run is stopped leaves nothing: no process of it runs on, also one
in a session of its own, and its TMPDIR is empty; bounded.py ends with 128
plus the stop's number. The stand-in suite is a script of the stop signals
(early_stop) with a folder in TMPDIR and a program that keeps a file there,
runs a child and leaves a job in a session of its own. The ways: SIGINT to
bounded.py's process group (a terminal's Ctrl-C), SIGQUIT to it (Ctrl-\\),
SIGTERM or SIGHUP to it alone, and the end of its starter (counted as
SIGHUP), once the suite runs and as bounded.py starts; and SIGTERM to it
where the suite ignores it. bounded.py runs in a process group of its own,
as a terminal's job. Before one SIGINT the run is paused as Ctrl-Z pauses
it (SIGTSTP to bounded.py's group): every process of it in its session (the
job in a session of its own is out of a terminal's reach) must be stopped,
and go on as the group gets SIGCONT (fg).

A pause at bounded.py's start (PAUSES): SIGTSTP to its group as its
command appears, before the command's exec, and SIGCONT a moment after, as
a quick Ctrl-Z and fg give them; or SIGCONT once every process of the run
has stopped and a moment has passed, in which the command's count must not
grow. Either way nothing stays stopped, and the command ends by itself
with 0.

    test_suite_stop.py SCRIPTS_DIR"""

import os
import signal
import subprocess
import sys
import tempfile
import time

STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM)
BOUNDED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bounded.py")
# Bounds on a run's work (seconds of processor time, seconds without
# moving), far above it.
BOUNDS = (60, 20)
# The suite's program: it notes its process id, its child's and its job's
# in the file named first, keeps a file in the folder named second.
PROGRAM = ('echo $$ >>"$0"; : >"$1/kept"; setsid sh -c \'echo $$ >>"$0"; exec sleep infinity\' "$0" & '
           'sleep infinity & echo $! >>"$0"; wait')
# A starter of bounded.py: it ends once bounded.py says "ready", or with
# "at once" as it has started it, and first writes bounded.py's process id.
STARTER = r"""import subprocess, sys
started = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE)
if sys.argv[1] != "at once":
    started.stdout.readline()
print(started.pid, flush=True)
"""
CASES = (
    # (what, the signal sent, to the group or to bounded.py alone, or None
    # where its starter ends: "ready" or "at once")
    ("SIGINT to its process group, as Ctrl-C", signal.SIGINT, "group"),
    ("SIGQUIT to its process group, as Ctrl-\\", signal.SIGQUIT, "group"),
    ("paused as by Ctrl-Z, then fg, then SIGINT to its group", signal.SIGINT, "paused"),
    ("SIGTERM to it alone", signal.SIGTERM, "alone"),
    ("SIGHUP to it alone", signal.SIGHUP, "alone"),
    ("its starter's end", None, "ready"),
    ("its starter's end as it starts", None, "at once"),
    # A suite that ignores the ask is killed: its folder goes all the same.
    ("SIGTERM to it alone, the suite ignoring SIGTERM", signal.SIGTERM, "ignored"),
)


def suite(pids):
    """The stand-in suite: says "ready" once its program runs, then waits."""
    from stop_signals import child
    with tempfile.TemporaryDirectory(prefix="suite ") as folder:
        with child(["/bin/sh", "-c", PROGRAM, pids, folder], STOP_SIGNALS, True, stdin=subprocess.DEVNULL):
            while True:
                with open(pids) as f:
                    if len(f.read().split()) == 3:
                        break
                time.sleep(0.01)
            if os.environ.get("SUITE_IGNORES_TERM"):
                signal.signal(signal.SIGTERM, signal.SIG_IGN)
            print("ready", flush=True)
            while True:
                time.sleep(60)


def status_of(pid):
    """The status of a process left to this subreaper once it ends, or None
    where it spends a bound on its work first (it is then killed)."""
    import progress
    watch = progress.Watch(pid, *BOUNDS)
    while not watch.spent():
        try:
            done, status = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            done = 0  # its starter has not ended yet
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)
    return None


def left_of(mark):
    """The processes whose environment holds the run's mark ("NAME=value")."""
    mark = b"\0" + mark.encode() + b"\0"
    left = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != os.getpid():
            try:
                with open("/proc/%s/environ" % name, "rb") as f:
                    if mark in b"\0" + f.read():
                        left.append(int(name))
            except OSError:
                pass  # ended meanwhile, or another user's
    return left


def states(pids, run):
    """{pid: state} of the processes of a run in this test's session (a
    terminal's reach): those the suite noted, and those whose environment
    holds its mark (bounded.py and all below it)."""
    import progress
    found = set(left_of("SUITE_STOP_RUN=" + run))
    if pids:
        with open(pids) as f:
            found |= {int(pid) for pid in f.read().split()}
    return {pid: fields[0].decode() for pid, fields in ((pid, progress.stat_fields(pid)) for pid in found)
            if fields is not None and fields[0] not in (b"Z", b"X") and int(fields[3]) == os.getsid(0)}


def changed_wrong(group, signum, pids, run, watched, what):
    """Sends bounded.py's group (a terminal's job) the signal, SIGTSTP or
    SIGCONT, and waits for every process of the run to be stopped, or to
    have gone on: what went wrong. A process signalled stops, or goes on,
    as it next runs: the wait is bounded by the movement of the watched
    process and all below it, not by time."""
    import progress
    os.killpg(group, signum)
    watch = progress.Watch(watched, *BOUNDS)
    while True:
        wrong_state = {pid: state for pid, state in states(pids, run).items()
                       if (state == "T") != (signum == signal.SIGTSTP)}
        if not wrong_state or watch.spent():
            break
        time.sleep(0.01)
    return [what % (len(wrong_state), wrong_state)] if wrong_state else []


def paused_wrong(group, pids, run):
    """Pauses the run as a terminal's Ctrl-Z does and has it go on as fg
    does: what went wrong."""
    with open(pids) as f:
        program = int(f.read().split()[0])
    return changed_wrong(group, signal.SIGTSTP, pids, run, program, "paused, %d process(es) not stopped: %s") + \
        changed_wrong(group, signal.SIGCONT, pids, run, program, "gone on, %d process(es) still stopped: %s")


# The command of a pause at bounded.py's start: it counts (a line to its
# file at a time) until the file named ".done" is there, and ends with 0.
COUNTER = 'until [ -e "$0.done" ]; do echo >>"$0"; done'
# (a quick continue, or one once the run has stopped, the seconds after the
# pause or after the run was seen stopped).
PAUSES = tuple((quick, delay) for delay in (0.05, 0.1, 0.2, 0.3) for quick in (True, False))


def paused_at_start_wrong(workdir, k, quick, delay):
    """A pause at bounded.py's start (PAUSES): what went wrong."""
    import progress
    from stop_signals import child
    count, run = os.path.join(workdir, "count %d" % k), "%d-start-%d" % (os.getpid(), k)
    env = dict(os.environ, SUITE_STOP_RUN=run)
    command = [sys.executable, BOUNDED] + [str(b) for b in BOUNDS] + ["/bin/sh", "-c", COUNTER, count]
    wrong = []
    with child(command, STOP_SIGNALS, True, env=env, stdin=subprocess.DEVNULL, process_group=0) as proc:
        try:
            started = progress.Watch(proc.pid, *BOUNDS)
            # As its command appears, before the command's exec.
            while not progress.children(proc.pid) and proc.poll() is None and not started.spent():
                pass
            if quick:
                os.killpg(proc.pid, signal.SIGTSTP)
                time.sleep(delay)
                os.killpg(proc.pid, signal.SIGCONT)
            else:
                wrong += changed_wrong(proc.pid, signal.SIGTSTP, None, run, proc.pid,
                                       "paused, %d process(es) not stopped: %s")
                size = os.path.getsize(count) if os.path.exists(count) else 0
                time.sleep(delay)
                if os.path.exists(count) and os.path.getsize(count) != size:
                    wrong.append("the command counted while paused")
                os.killpg(proc.pid, signal.SIGCONT)
            # Once it counts, it is told to end.
            counting = progress.Watch(proc.pid, *BOUNDS)
            while not (os.path.exists(count) and os.path.getsize(count)) and not counting.spent():
                time.sleep(0.01)
            open(count + ".done", "w").close()
            ending = progress.Watch(proc.pid, *BOUNDS)
            while proc.poll() is None and not ending.spent():
                time.sleep(0.01)
            if proc.returncode != 0:
                wrong.append("status %s, not 0; stopped: %s" % (proc.returncode, {
                    pid: state for pid, state in states(None, run).items() if state == "T"}))
        finally:
            left = left_of("SUITE_STOP_RUN=" + run)
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            if left:
                wrong.append("%d process(es) left" % len(left))
    return ["a pause at its start, %s %g s after: %s" % (
        "a continue" if quick else "the run seen stopped, a continue", delay, problem) for problem in wrong]


def stopped_wrong(workdir, k, signum, how):
    """Runs the suite under bounded.py, stops it: what went wrong."""
    import progress
    from stop_selftest import still_running
    from stop_signals import child
    tmp, pids = os.path.join(workdir, "tmp %d" % k), os.path.join(workdir, "%d.pids" % k)
    os.mkdir(tmp)
    open(pids, "w").close()
    run = "%d-%d" % (os.getpid(), k)
    env = dict(os.environ, TMPDIR=tmp, SUITE_STOP_RUN=run, SUITE_IGNORES_TERM="1" if how == "ignored" else "")
    bounded = [sys.executable, BOUNDED] + [str(b) for b in BOUNDS] + \
        [sys.executable, os.path.abspath(__file__), "--suite", os.path.dirname(BOUNDED) + "/../../scripts", pids]
    wrong = []
    command = bounded if signum else [sys.executable, "-c", STARTER, how] + bounded
    # bounded.py in a process group of its own, as a terminal's job; its
    # starter in a session of its own, as test.sh runs ctest (a starter in
    # bounded.py's session that ends as it starts goes unseen).
    with child(command, STOP_SIGNALS, True, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
               **({"process_group": 0} if signum else {"start_new_session": True})) as proc:
        line = progress.first_line(proc, *BOUNDS)
        if signum:
            if line != "ready":
                wrong.append("the suite never started")
            if how == "paused":
                wrong += paused_wrong(proc.pid, pids, run)
            if how in ("group", "paused"):
                os.killpg(proc.pid, signum)
            else:
                proc.send_signal(signum)
            status = status_of(proc.pid)
            proc.returncode = -signal.SIGKILL if status is None else status  # reaped here
            signum_wanted = signum
        else:
            status = status_of(int(line)) if line.isdigit() else "no start"
            signum_wanted = signal.SIGHUP
        if status != 128 + signum_wanted:
            wrong.append("status %s, not %d" % (status, 128 + signum_wanted))
        # Read before this test's end of what it started.
        with open(pids) as f:
            left = still_running([int(pid) for pid in f.read().split()], wait=0) + left_of("SUITE_STOP_RUN=" + run)
        for pid in set(left):
            os.kill(pid, signal.SIGKILL)
        if left:
            wrong.append("%d process(es) left" % len(set(left)))
        if os.listdir(tmp):
            wrong.append("left in TMPDIR: %s" % os.listdir(tmp))
    return wrong


def main():
    wrong = []
    with tempfile.TemporaryDirectory(prefix="suite stop ") as workdir:
        for k, (what, signum, how) in enumerate(CASES):
            wrong += ["%s: %s" % (what, problem) for problem in stopped_wrong(workdir, k, signum, how)]
        for k, (quick, delay) in enumerate(PAUSES):
            wrong += paused_at_start_wrong(workdir, k, quick, delay)
    for line in wrong:
        print("FAILED: " + line)
    print("%d wrong" % len(wrong) if wrong else "%d stops, nothing left; %d pauses at the start, nothing stopped" % (
        len(CASES), len(PAUSES)))
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or (sys.argv[1] == "--suite" and len(sys.argv) != 4):
        sys.exit(__doc__)
    suite_mode = sys.argv[1] == "--suite"
    held = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    sys.path.insert(0, sys.argv[2] if suite_mode else sys.argv[1])
    import early_stop
    early_stop.take(STOP_SIGNALS, held, "suite stopped by %s" if suite_mode else "suite_stop stopped by %s",
                    "stderr")
    early_stop.run((lambda: suite(sys.argv[3])) if suite_mode else main)
