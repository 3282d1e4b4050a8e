#!/usr/bin/env python3
"""A session's stop (scripts/stop_signals.py, end with group) asks every
program of the session to end and gives them their grace before it kills
one: a program that starts a child every 2 ms, each child keeping a file
that it removes when asked to end (SIGTERM), is started in a session of its
own and ended ENDS times, each time once it has started a few children. No
file and no process of it may be left. A program that waits for others of
its session to work out their ending (less processor time in all than the
grace) is asked once, and ends with its own status. Programs that never end
when asked are ended all the same, each in a session of its own, started
and ended as the scripts do (STUBBORN); and one that the kill cannot end is
named and left, not waited for.

    test_session_end.py SCRIPTS_DIR"""

import contextlib
import glob
import os
import signal
import sys
import tempfile
import time

ENDS = 20

# The program: its argument is the start of its children's file names. It
# holds SIGTERM while it forks, so that each child sets its own handler
# before it takes one; asked to end, it asks the children it started too
# (one born as the stop came is its own to end) and ends with 143, by
# os._exit: the interpreter's own shutdown puts SIGTERM's default action
# back before it frees its modules.
FORKER = r"""import os, signal, sys, time
stop = False
def on_term(s, f):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
started = []
while not stop:
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    pid = os.fork()
    if pid == 0:
        path = "%s.%d" % (sys.argv[1], os.getpid())
        def bye(s, f):
            try:
                os.remove(path)
            finally:  # asked before it made the file, or again
                os._exit(143)
        signal.signal(signal.SIGTERM, bye)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
        open(path, "w").close()
        while True:
            signal.pause()
    started.append(pid)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
    time.sleep(0.002)
for pid in started:
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass  # ended
os._exit(143)
"""


# A program that waits for three others of its session, started before the
# stop, to work out their ending (0.4 s of processor time each, less than
# the grace in all): asked once it ends with 143, asked again with
# 100 plus the times it was asked. Its argument is the file it makes once
# the other three run with its handler (a signal that comes to a child
# before the interpreter's own fork returns is lost).
WAITER = r"""import os, signal, sys, time
asked = 0
def on_term(s, f):
    global asked
    asked += 1
signal.signal(signal.SIGTERM, on_term)
r, w = os.pipe()
started_r, started_w = os.pipe()
for _ in range(3):
    if os.fork() == 0:
        os.close(r)
        os.write(started_w, b".")
        while not asked:
            time.sleep(0.01)
        start = time.process_time()
        while time.process_time() - start < 0.4:
            pass
        os._exit(143)
os.close(w)
started = b""
while len(started) < 3:
    started += os.read(started_r, 3)
open(sys.argv[1], "w").close()
while not asked:
    time.sleep(0.01)
while os.read(r, 1):
    pass
os._exit(143 if asked == 1 else 100 + asked)
"""


# Work that moves from process to process: each process works 0.1 s of
# processor time, forks and exits (with "blocks", SIGTERM blocked; with
# "catches", caught and let go), or, with "unreaped", works in a worker its
# parent waits for by a pipe and never reaps. Its first argument is its
# file, where it appends "outlasted" if it reaches its 100th process (10 s
# of work, far past the grace) by itself.
MOVER = r"""import os, signal, sys, time
how = sys.argv[2]
if how == "catches":
    signal.signal(signal.SIGTERM, lambda s, f: None)
else:
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
open(sys.argv[1], "w").close()
for _ in range(100):
    r, w = os.pipe()
    pid = os.fork()
    if how == "unreaped" and pid:
        os.close(w)
        os.read(r, 1)  # nothing: the worker's end closes as it exits
        continue
    if pid:
        os._exit(0)
    start = time.process_time()
    while time.process_time() - start < 0.1:
        pass
    if how == "unreaped":
        os._exit(0)
with open(sys.argv[1], "a") as f:
    f.write("outlasted")
os._exit(0)
"""

# Programs that do not end when asked (SIGTERM), each started with a file
# name it makes once it runs: (what, the program, its status once its stop
# ends it, whether it may be asked, whether it must be killed before the
# stop's first pause). None ends by its own clock: the shell ones end with
# status 0 once they were asked 3 times (a stop that asks again and again
# lets them outlast it), or never; the MOVER ones note when they outlast
# the stop.
SH_ASKED_THRICE = 'n=0; trap \'n=$((n + 1)); [ $n -lt 3 ] || exit 0\' TERM; : >"$0"; while :; do sleep 0.2; done'
STUBBORN = (
    ("a program that ignores SIGTERM", ["/bin/sh", "-c", 'trap "" TERM; : >"$0"; while :; do sleep 0.2; done'],
     -signal.SIGKILL, False, True),
    ("a program that takes SIGTERM and goes on", ["/bin/sh", "-c", SH_ASKED_THRICE], -signal.SIGKILL, True,
     False),
    ("work that moves from process to process, SIGTERM blocked", [sys.executable, "-c", MOVER, "blocks"], 0, True,
     False),
    ("work that moves from process to process, SIGTERM caught", [sys.executable, "-c", MOVER, "catches"], 0, True,
     False),
    ("work in workers never reaped", [sys.executable, "-c", MOVER, "unreaped"], -signal.SIGKILL, True, False),
)


def stubborn_wrong(workdir):
    """The STUBBORN programs' stops: what went wrong (a program not ended
    by its stop or outlasting it, one that ignores SIGTERM asked or not
    killed at once, a process left)."""
    import stop_signals
    wrong = []
    for k, (what, command, status, asked, at_once) in enumerate(STUBBORN):
        ready = os.path.join(workdir, "stubborn%d" % k)
        with stopped(command[:3] + [ready] + command[3:], ready) as (proc, sent):
            pass
        left = session_left(proc.pid)
        for pid in left:
            os.kill(pid, 9)
        with open(ready) as f:
            outlasted = f.read()
        term = sum(1 for pid, signum in sent if pid == proc.pid and signum == signal.SIGTERM)
        killed_at_once = sent[:1] == [(proc.pid, signal.SIGKILL)]
        if proc.returncode != status or outlasted or left or (term and not asked) or (at_once and not killed_at_once):
            wrong.append("%s: status %s, %s, asked %d time(s)%s, %d process(es) left"
                         % (what, proc.returncode, "outlasted its stop" if outlasted else "ended by its stop", term,
                            ", not killed before the stop's first pause" if at_once and not killed_at_once else "",
                            len(left)))
    return wrong + unending_wrong(workdir, stop_signals)


@contextlib.contextmanager
def stopped(command, ready):
    """Starts a command in a session of its own, as the scripts start a
    program, and ends it as they end one once it has made the file ready:
    (the child, the signals the stop sent as (pid, signal), with (0, 0)
    for each of its pauses)."""
    import stop_signals
    sent, kill, sleep = [], os.kill, stop_signals.time.sleep

    def kill_seen(pid, signum):
        sent.append((pid, signum))
        kill(pid, signum)

    def sleep_seen(seconds):
        sent.append((0, 0))
        sleep(seconds)

    try:
        with stop_signals.child(command, (), group=True) as proc:
            while not os.path.exists(ready) and proc.poll() is None:
                time.sleep(0.001)
            os.kill, stop_signals.time.sleep = kill_seen, sleep_seen
            yield proc, sent
    finally:
        os.kill, stop_signals.time.sleep = kill, sleep


def unending_wrong(workdir, stop_signals):
    """A program that the kill cannot end (one the stop reads in state D,
    held in the kernel, whose kills are lost): what went wrong (the stop
    waits for it, or does not name it)."""
    ready = os.path.join(workdir, "unending")
    told, tell, read = [], stop_signals.early_stop.tell, stop_signals.stat_fields
    held = []

    def held_in_kernel(pid):
        fields = read(pid)
        return [b"D"] + fields[1:] if fields and pid in held else fields

    stop_signals.early_stop.tell, stop_signals.stat_fields = told.append, held_in_kernel
    try:
        with stopped(["/bin/sh", "-c", 'trap "" TERM; : >"$0"; exec sleep infinity', ready], ready) as (proc, sent):
            held.append(proc.pid)
            real = os.kill
            os.kill = lambda pid, signum: None if pid in held and signum == signal.SIGKILL else real(pid, signum)
    finally:
        stop_signals.early_stop.tell, stop_signals.stat_fields = tell, read
    wrong = []
    os.kill(proc.pid, signal.SIGKILL)
    os.waitpid(proc.pid, 0)
    if not (len(told) == 1 and ("%d (state D)" % proc.pid) in told[0]):
        wrong.append("a program the kill cannot end: named in %r" % told)
    return wrong


def session_left(session):
    """The processes of a session that have not ended (not zombies)."""
    from progress import process_stats
    return [pid for pid, fields in process_stats().items()
            if len(fields) > 3 and int(fields[3]) == session and fields[0] not in (b"Z", b"X")]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.path.insert(0, sys.argv[1])
    from stop_signals import child

    wrong = []
    with tempfile.TemporaryDirectory(prefix="session end ") as workdir:
        for n in range(ENDS):
            files = os.path.join(workdir, "kept%d" % n)
            # Started as the scripts start a program, in a session of its
            # own, and ended as they end one (end with group) once the first
            # 1 to 5 children have made their files: the parent is then
            # forking.
            with child([sys.executable, "-c", FORKER, files], (), group=True) as proc:
                while len(glob.glob(glob.escape(files) + ".*")) < 1 + n % 5 and proc.poll() is None:
                    time.sleep(0.001)
            session = proc.pid
            left = session_left(session)
            for pid in left:
                os.kill(pid, 9)
            kept = glob.glob(glob.escape(files) + ".*")
            if left or kept or proc.returncode != 143:
                wrong.append("end %d: status %s, %d process(es) left, %d file(s) left"
                             % (n + 1, proc.returncode, len(left), len(kept)))
        ready = os.path.join(workdir, "ready")
        with child([sys.executable, "-c", WAITER, ready], (), group=True) as proc:
            while not os.path.exists(ready) and proc.poll() is None:
                time.sleep(0.001)
        left = session_left(proc.pid)
        for pid in left:
            os.kill(pid, 9)
        if left or proc.returncode != 143:
            wrong.append("the waiter: status %s, %d process(es) left" % (proc.returncode, len(left)))
        wrong += stubborn_wrong(workdir)
    for line in wrong:
        print(line)
    print("%d of %d ends wrong" % (len(wrong), ENDS + 2 + len(STUBBORN)) if wrong else
          "%d ends, the waiter, %d programs that do not end when asked and one the kill cannot end, nothing left"
          % (ENDS, len(STUBBORN)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
