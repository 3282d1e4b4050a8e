#!/usr/bin/env python3
"""A session's stop (scripts/stop_signals.py, end with group) asks every
program of the session to end and gives it its grace before it kills one,
also a program born as the stop comes: a program that starts a child every
2 ms, each child keeping a file that it removes when asked to end
(SIGTERM), is started in a session of its own and ended ENDS times, each
time once it has started a few children. No file and no process of it may
be left. A program's grace is its own: one that waits for others of its
session that work out their ending (more processor time in all than the
grace, less than it each) is asked once, and ends with its own status.
Programs that never end when asked are ended all the same, each in a
session of its own, started and ended as the scripts do (STUBBORN).

    test_session_end.py SCRIPTS_DIR"""

import glob
import os
import signal
import sys
import tempfile
import time

ENDS = 20

# The program: its argument is the start of its children's file names. A
# child born as the stop comes (the fork in flight as the parent is asked)
# or asked before it sets its own handler (it then has its parent's, which
# does not end it) is asked again only in a later round. The parent ends by
# os._exit: the interpreter's own shutdown puts SIGTERM's default action
# back before it frees its modules, and a later round that asks the parent
# again there (its grace spent while it was held, as a busy machine can
# hold it) would end it by the signal instead of its own 143.
FORKER = r"""import os, signal, sys, time
stop = False
def on_term(s, f):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
while not stop:
    if os.fork() == 0:
        path = "%s.%d" % (sys.argv[1], os.getpid())
        def bye(s, f):
            try:
                os.remove(path)
            finally:  # asked before it made the file
                os._exit(143)
        signal.signal(signal.SIGTERM, bye)
        open(path, "w").close()
        time.sleep(60)
        os._exit(0)
    time.sleep(0.002)
os._exit(143)
"""


# A program that waits for three others of its session, started before the
# stop, to work out their ending (a second of processor time each, more
# than the grace in all): asked once it ends with 143, asked again with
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
        while time.process_time() - start < 1.0:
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


# Programs that do not end when asked (SIGTERM), each started with a file
# name it makes once it runs, and what their stop must do: (what, the
# program (sh), whether it may be asked). Each starts a short child every
# 0.2 s (sleep 0.2), 200 in all, and then ends by itself with status 0:
# a stop that counts a child's start as the program's movement gives it
# grace without end, and the program outlasts it. One that ignores SIGTERM
# cannot take the ask: it is killed as it is found, never asked.
STUBBORN = (
    ("a program that ignores SIGTERM", 'trap "" TERM; : >"$0"; i=0; '
     'while [ $i -lt 200 ]; do sleep 0.2; i=$((i + 1)); done', False),
    ("a program that takes SIGTERM and goes on", 'trap : TERM; : >"$0"; i=0; '
     'while [ $i -lt 200 ]; do sleep 0.2; i=$((i + 1)); done', True),
)


def stubborn_wrong(workdir):
    """The STUBBORN programs' stops: what went wrong (a program not ended by
    its stop, one that ignores SIGTERM asked, a process left)."""
    from stop_signals import child
    wrong = []
    for k, (what, body, asked) in enumerate(STUBBORN):
        ready = os.path.join(workdir, "stubborn%d" % k)
        sent, kill = [], os.kill

        def kill_seen(pid, signum):
            sent.append((pid, signum))
            kill(pid, signum)

        with child(["/bin/sh", "-c", body, ready], (), group=True) as proc:
            while not os.path.exists(ready) and proc.poll() is None:
                time.sleep(0.001)
            os.kill = kill_seen
        os.kill = kill
        left = session_left(proc.pid)
        for pid in left:
            os.kill(pid, 9)
        term = sum(1 for pid, signum in sent if pid == proc.pid and signum == signal.SIGTERM)
        if proc.returncode != -signal.SIGKILL or left or (term and not asked):
            wrong.append("%s: status %s (not ended by its stop), asked %d time(s), %d process(es) left"
                         % (what, proc.returncode, term, len(left)))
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
    print("%d of %d ends wrong" % (len(wrong), ENDS + 1 + len(STUBBORN)) if wrong else
          "%d ends, the waiter and %d programs that do not end when asked, nothing left" % (ENDS, len(STUBBORN)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
