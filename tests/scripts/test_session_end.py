#!/usr/bin/env python3
"""The scripts' stop (scripts/stop_signals.py, end with group) asks every
program below the script to end and gives them their grace before it kills
one: a program that starts a child every 2 ms, each child keeping a file
that it removes when asked to end (SIGTERM), is started as the scripts
start a program and ended ENDS times, each time once it has started a few
children. No file and no process of it may be left. A program that waits
for its children to work out their ending (less processor time in all than
the grace) is asked once, and ends with its own status. Programs that never end
when asked, or that are hard to read or to end (STUBBORN: a TERM trap of
short commands, work that moves, that another reaps or that lives under a
tick, a chain, a main thread that has ended, a clean-up in a thread or
asleep, with short sleeps or after an exec, a stopped program, a new title,
a child or a crowd left, a child left that ignores SIGTERM, children forked
as the ask comes, more children than descriptors), are ended all the same,
each started and ended as the scripts do, each process asked once (killed where it ignores SIGTERM) and the work counted
once (against a control group's charge, where the test may make one).
Last, script stops on the stop's own clock (HELD), each taken from a stop
signal sent to this process: one held in the kernel for a moment is
ended, and what the kill cannot end, a job in a session of its own too, is
named by its held thread's state at the one bound of the whole stop, also
where the stop comes as a program that ended by itself is ended, and
left, not waited for; a child that makes a session of its own as it is
asked is not asked again.

    test_session_end.py SCRIPTS_DIR"""

import collections
import contextlib
import glob
import os
import re
import signal
import sys
import tempfile
import time

ENDS = 20
# The test's stop signals, as a script's (main).
STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM)

# A stand-in that cleans up when asked holds SIGTERM and takes it by
# sigwait: a handler of the interpreter's runs only between its steps, so
# a signal that came just before a pause() would be slept through.
# The program: its argument is the start of its children's file names. It
# holds SIGTERM while it forks, so that each child is born holding it, and
# starts 1000 children at most; asked to end, it
# asks the children it started too (one born as the stop came is its own to
# end) and ends with 143, by os._exit: the interpreter's own shutdown puts
# SIGTERM's default action back before it frees its modules.
# The start of a program that notes the ask (SIGTERM) in "asked";
# ready_then_asked() makes its file (it runs) and waits for the ask.
NOTES_ASK = r"""import os, signal, sys, time
asked = False
def on_term(s, f):
    global asked
    asked = True
signal.signal(signal.SIGTERM, on_term)
def ready_then_asked():
    open(sys.argv[1], "w").close()
    while not asked:
        time.sleep(0.01)
"""

FORKER = NOTES_ASK + r"""started = []
while not asked and len(started) < 1000:
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    pid = os.fork()
    if pid == 0:
        path = "%s.%d" % (sys.argv[1], os.getpid())
        open(path, "w").close()
        signal.sigwait({signal.SIGTERM})
        os.remove(path)
        os._exit(143)
    started.append(pid)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
    time.sleep(0.002)
while not asked:
    time.sleep(0.01)
for pid in started:
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass  # ended
os._exit(143)
"""


# A program that waits for three children of its own, started before the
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
# parent waits for by a pipe and never reaps ("kernel": that the kernel
# reaps, SIGCHLD ignored). Its first argument is its
# file, where it appends "outlasted" if it reaches its 100th process (10 s
# of work, far past the grace) by itself.
MOVER = r"""import os, signal, sys, time
how = sys.argv[2]
if how == "catches":
    signal.signal(signal.SIGTERM, lambda s, f: None)
else:
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
if how == "kernel":
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)
open(sys.argv[1], "w").close()
for _ in range(100):
    r, w = os.pipe()
    pid = os.fork()
    if how in ("unreaped", "kernel") and pid:
        os.close(w)
        os.read(r, 1)  # nothing: the worker's end closes as it exits
        continue
    if pid:
        os._exit(0)
    start = time.process_time()
    while time.process_time() - start < 0.1:
        pass
    if how in ("unreaped", "kernel"):
        os._exit(0)
with open(sys.argv[1], "a") as f:
    f.write("outlasted")
os._exit(0)
"""

# A program whose main thread has ended (pthread_exit) while another
# thread waits to be asked (its stat reads "Z"): it makes its file once
# its main thread has ended.
MAIN_ENDED = r"""import ctypes, os, sys, threading, time
def other():
    while open("/proc/self/stat").read().rsplit(")", 1)[1].split()[0] != "Z":
        time.sleep(0.01)
    open(sys.argv[1], "w").close()
    while True:
        time.sleep(0.2)
threading.Thread(target=other).start()
ctypes.CDLL(None).pthread_exit(None)
"""

# Work reaped in another session: a worker (1.5 s of work before the stop)
# is reaped by a parent that moved to a session of its own, as the ask
# ends it. The program takes the ask and goes on: it
# starts a worker that notes when it outlasts the stop (3 s of work, past
# the grace however the worker before it is counted).
OUTSIDE = NOTES_ASK + r"""def busy(seconds):
    start = time.process_time()
    while time.process_time() - start < seconds:
        pass
r, w = os.pipe()
if os.fork() == 0:
    worker = os.fork()
    if worker == 0:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        busy(1.5)
        os.write(w, b".")
        while True:
            signal.pause()
    os.setsid()
    os.waitpid(worker, 0)
    os._exit(0)
os.read(r, 1)
ready_then_asked()
worker = os.fork()
if worker == 0:
    busy(3)
    with open(sys.argv[1], "a") as f:
        f.write("outlasted")
    os._exit(0)
os.waitpid(worker, 0)
os._exit(0)
"""

# A program that, asked, leaves a child to clean up ("FILE.kept", removed
# when the child is asked) and ends.
LEAVES_CHILD = r"""import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
open(sys.argv[1], "w").close()
signal.sigwait({signal.SIGTERM})
r, w = os.pipe()
if os.fork() == 0:
    kept = sys.argv[1] + ".kept"
    open(kept, "w").close()
    os.close(w)
    signal.sigwait({signal.SIGTERM})
    os.remove(kept)
    os._exit(0)
os.close(w)
os.read(r, 1)
os._exit(0)
"""

# A chain: once asked, each link starts the next and ends at once. It
# notes when it outlasts the stop (100,000 links).
CHAIN = NOTES_ASK + r"""ready_then_asked()
for _ in range(100000):
    if os.fork():
        os._exit(0)
with open(sys.argv[1], "a") as f:
    f.write("outlasted")
os._exit(0)
"""

# A crowd of 100 shells, each waiting to read a line that never comes
# and ending with status 0 when asked: more processes than the stop's
# descriptors (the rows run with 64). Once asked, the parent waits for them
# and ends with 143 if each was asked, 1 if not.
CROWD = NOTES_ASK + r"""r, w = os.pipe()
paths = ["%s.up.%d" % (sys.argv[1], n) for n in range(100)]
kids = [os.posix_spawn("/bin/sh", ["sh", "-c", 'trap "exit 0" TERM; : >"$0"; read line', path], os.environ,
                       file_actions=[(os.POSIX_SPAWN_DUP2, r, 0)]) for path in paths]
while not all(os.path.exists(path) for path in paths):
    time.sleep(0.01)
ready_then_asked()
unasked = [pid for pid in kids if os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]) != 0]
os._exit(1 if unasked else 143)
"""

# Work under a tick, each piece in a process of its own that its parent
# reaps: once asked, short shells one after another ("short"), or a pool
# of 400 born before the ask (SIGTERM held) that take turns of 8 ms
# ("pool"). It notes when it outlasts the stop: 4 s of work since the ask,
# or the pool's 3.2 s done, past the grace.
UNDER_A_TICK = NOTES_ASK + r"""def work():
    times = os.times()
    return times.user + times.system + times.children_user + times.children_system
r, w = os.pipe()
pool = 400 if sys.argv[2] == "pool" else 0
for _ in range(pool):
    if os.fork() == 0:
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
        os.read(r, 1)
        start = time.process_time()
        while time.process_time() - start < 0.008:
            pass
        os.write(w, b".")
        os._exit(0)
ready_then_asked()
start = work()
os.write(w, b".")
for _ in range(pool):
    os.wait()
while not pool and work() - start < 4:
    os.waitpid(os.posix_spawn("/bin/sh", ["sh", "-c", "i=0; while [ $i -lt 2000 ]; do i=$((i + 1)); done"],
                              os.environ), 0)
with open(sys.argv[1], "a") as f:
    f.write("outlasted")
os._exit(0)
"""

# A clean-up in a worker thread (0.05 s of processor time) while the main
# thread waits for it, on a processor shared with a busy loop (BUSY, no
# program of it) and at the least share of it: the worker waits for the
# processor far longer than it runs.
THREAD_CLEANUP = NOTES_ASK + r"""import threading
os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
os.nice(19)
try:
    with open("/proc/self/autogroup", "w") as f:
        f.write("19")
except OSError:
    pass  # no autogroups: the nice value holds
def clean_up():
    start = time.thread_time()
    while time.thread_time() - start < 0.05:
        pass
    os.remove(sys.argv[1] + ".kept")
open(sys.argv[1] + ".kept", "w").close()
ready_then_asked()
worker = threading.Thread(target=clean_up)
worker.start()
worker.join()
os._exit(0)
"""

# A crowd of 50 children that the program, which ends at once when asked,
# leaves to the stop: each one's clean-up works 5 ms of processor time and
# removes its file ("FILE.kept.N"), 0.25 s in all. Their ends add to that,
# up to three times as much on a busy machine, where a process's teardown
# runs slower: still less than the grace once each is counted once.
CROWD_LEFT = r"""import os, signal, sys, time
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
for n in range(50):
    kept = "%s.kept.%d" % (sys.argv[1], n)
    open(kept, "w").close()
    if os.fork() == 0:
        signal.sigwait({signal.SIGTERM})
        start = time.process_time()
        while time.process_time() - start < 0.005:
            pass
        os.remove(kept)
        os._exit(0)
open(sys.argv[1], "w").close()
signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
while True:
    signal.pause()
"""

# Children forked without pause (300 at most), some as the ask comes, after
# the stop's first read; the program ends at once when asked, leaving them.
# Asked, each sleeps 0.2 s, removes its file ("FILE.kept.PID") and ends; it
# notes "asked twice" in the program's file if asked again meanwhile.
FORKS_AS_ASKED = r"""import os, signal, sys, time
for n in range(300):
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    if os.fork() == 0:
        kept = "%s.kept.%d" % (sys.argv[1], os.getpid())
        open(kept, "w").close()
        signal.sigwait({signal.SIGTERM})
        end = time.monotonic() + 0.2
        while (left := end - time.monotonic()) > 0:
            if signal.sigtimedwait({signal.SIGTERM}, left):
                with open(sys.argv[1], "a") as note:
                    note.write("a child asked twice\n")
        os.remove(kept)
        os._exit(0)
    if n == 20:
        open(sys.argv[1], "w").close()
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
while True:
    signal.pause()
"""

# A program that, asked, leaves a child that ignores SIGTERM and waits to
# be killed.
LEAVES_IGNORING = r"""import os, signal, sys, time
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
open(sys.argv[1], "w").close()
signal.sigwait({signal.SIGTERM})
r, w = os.pipe()
if os.fork() == 0:
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    os.close(w)  # it ignores SIGTERM: the parent may end
    while True:
        time.sleep(60)
os.close(w)
os.read(r, 1)
os._exit(0)
"""

# A clean-up in short steps with short sleeps between them (a wake-up every
# 5 ms, 4 s in all, little work): its work grows between any two reads.
SHORT_SLEEPS = r"""import os, signal, sys, time
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
open(sys.argv[1] + ".kept", "w").close()
open(sys.argv[1], "w").close()
signal.sigwait({signal.SIGTERM})
for _ in range(800):
    time.sleep(0.005)
os.remove(sys.argv[1] + ".kept")
os._exit(0)
"""

# Programs that do not end when asked (SIGTERM) or are hard to read, each
# started with a file name it makes once it runs: (what, the program, its
# status once its stop ends it, whether it may be asked (once at most),
# whether it must be killed before the stop's first pause, whether all its
# work shows in the stop's reads). None ends by its own clock: the shell
# ones end with status 0 once they were asked 3 times (a stop that asks
# again and again lets them outlast it), or never; the MOVER ones, OUTSIDE,
# CHAIN and UNDER_A_TICK note in that file when they outlast the stop, and
# FORKS_AS_ASKED when one of its children is asked twice; a clean-up cut
# short keeps "FILE.kept" (or "FILE.kept.N").
SH_ASKED_THRICE = 'n=0; trap \'n=$((n + 1)); [ $n -lt 3 ] || exit 0\' TERM; : >"$0"; while :; do sleep 0.2; done'
# A shell whose TERM trap runs its clean-up, which lasts a second.
SH_CLEANS_UP = ': >"$0.kept"; trap %s TERM; : >"$0"; while :; do sleep 0.2; done'
STUBBORN = (
    ("a program that ignores SIGTERM", ["/bin/sh", "-c", 'trap "" TERM; : >"$0"; while :; do sleep 0.2; done'],
     -signal.SIGKILL, False, True, False),
    ("a program that takes SIGTERM and goes on", ["/bin/sh", "-c", SH_ASKED_THRICE], -signal.SIGKILL, True,
     False, False),
    ("a TERM trap that runs short commands",
     ["/bin/sh", "-c", 'trap "while :; do /bin/true; done" TERM; : >"$0"; while :; do sleep 0.2; done'],
     -signal.SIGKILL, True, False, True),
    ("work that moves from process to process, SIGTERM blocked", [sys.executable, "-c", MOVER, "blocks"], 0, True,
     False, False),
    ("work that moves from process to process, SIGTERM caught", [sys.executable, "-c", MOVER, "catches"], 0, True,
     False, False),
    ("work in workers never reaped", [sys.executable, "-c", MOVER, "unreaped"], -signal.SIGKILL, True, False,
     False),
    ("work in workers the kernel reaps", [sys.executable, "-c", MOVER, "kernel"], -signal.SIGKILL, True, False,
     False),
    ("work reaped in another session", [sys.executable, "-c", OUTSIDE], -signal.SIGKILL, True, False, False),
    ("work under a tick, in children reaped one after another", [sys.executable, "-c", UNDER_A_TICK, "short"],
     -signal.SIGKILL, True, False, True),
    ("work under a tick, in a pool born before the ask", [sys.executable, "-c", UNDER_A_TICK, "pool"],
     -signal.SIGKILL, True, False, True),
    ("a chain whose links each start the next and end", [sys.executable, "-c", CHAIN], 0, True, False, False),
    ("a program whose main thread has ended", [sys.executable, "-c", MAIN_ENDED], -signal.SIGTERM, True, False,
     False),
    ("a child whose main thread has ended", ["/bin/sh", "-c", '"$1" -c "$2" "$0" & wait', sys.executable,
                                             MAIN_ENDED], -signal.SIGTERM, True, False, False),
    ("a clean-up in a worker thread that waits for a processor", [sys.executable, "-c", THREAD_CLEANUP], 0, True,
     False, False),
    ("a stopped program that cleans up", ["/bin/sh", "-c", 'trap "exit 0" TERM; (until [ "$(cut -d" " -f3 '
                                          '/proc/$$/stat)" = T ]; do sleep 0.01; done; : >"$0") & kill -STOP $$'],
     0, True, False, False),
    ("a clean-up that sleeps", ["/bin/sh", "-c", SH_CLEANS_UP % '\'sleep 1; rm "$0.kept"; exit 0\''], 0, True,
     False, False),
    ("a clean-up with short sleeps between its steps", [sys.executable, "-c", SHORT_SLEEPS], 0, True, False, True),
    ("a TERM trap that execs its clean-up",
     ["/bin/sh", "-c", SH_CLEANS_UP % '\'exec /bin/sh -c "sleep 0.5; rm \\"\\$0\\"" "$0.kept"\''], 0, True, False,
     False),
    ("a program that retitles itself as it cleans up",
     ["perl", "-e", '$SIG{TERM} = sub { $n++; $0 = "cleaning up $n"; exit 0 if $n > 1 }; '
                    'open(F, ">", $ARGV[0]); close(F); sleep 1 while 1'], -signal.SIGKILL, True, False, False),
    ("a child left to clean up", [sys.executable, "-c", LEAVES_CHILD], 0, True, False, False),
    ("a child left that ignores SIGTERM", [sys.executable, "-c", LEAVES_IGNORING], 0, True, False, False),
    ("a crowd left to clean up, 0.25 s of work in all", [sys.executable, "-c", CROWD_LEFT], -signal.SIGTERM, True,
     False, True),
    ("children forked as the ask comes, then left", [sys.executable, "-c", FORKS_AS_ASKED], -signal.SIGTERM, True,
     False, False),
    ("more children than the stop has descriptors", [sys.executable, "-c", CROWD], 143, True, False, False),
)


# The busy loop of THREAD_CLEANUP's row, on the first processor this test
# may run on; the stop leaves it alone, as a child the test had as it
# started (stop_signals.INHERITED).
BUSY = "import os\nos.sched_setaffinity(0, {min(os.sched_getaffinity(0))})\nwhile True:\n    pass\n"


@contextlib.contextmanager
def busy_loop(stop_signals):
    import subprocess
    with subprocess.Popen([sys.executable, "-c", BUSY]) as loop:
        key = (loop.pid, stop_signals.stat_fields(loop.pid)[19])
        stop_signals.INHERITED.add(key)
        try:
            yield
        finally:
            loop.kill()
            loop.wait()
            stop_signals.INHERITED.discard(key)


def stubborn_wrong(workdir):
    """The STUBBORN programs' stops, with no more than 64 descriptors for
    the stop: what went wrong (a program not ended by its stop or
    outlasting it, a process asked more than once, one that ignores SIGTERM
    asked or not killed at once, a clean-up cut short, a process left, work counted
    more than its control group charged it, or, for one whose work all
    shows, less)."""
    import resource
    import stop_signals
    wrong = []
    limits = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(64, limits[1]), limits[1]))
    try:
        with control_group() as group:
            for k, (what, command, status, asked, at_once, whole) in enumerate(STUBBORN):
                ready = os.path.join(workdir, "stubborn%d" % k)
                with busy_loop(stop_signals) if command[2:3] == [THREAD_CLEANUP] else contextlib.nullcontext(), \
                        stopped(group.enter + command[:3] + [ready] + command[3:], ready, group) as (proc, sent, count):
                    pass
                left = left_below()
                for pid in left:
                    os.kill(pid, 9)
                with open(ready) as f:
                    noted = ", ".join(sorted(set(f.read().splitlines())))
                kept = glob.glob(glob.escape(ready) + ".kept*")
                first_pause = sent.index(("pause", 0)) if ("pause", 0) in sent else len(sent)
                terms = collections.Counter(to for to, signum in sent if signum == signal.SIGTERM)
                term = sum(n for to, n in terms.items() if to[0] == proc.pid)
                killed_at_once = any(to[0] == proc.pid and signum == signal.SIGKILL for to, signum in sent[:first_pause])
                lost = sum(signum == "lost" for _, signum in sent)
                counted, charged = count
                miscounted = charged is not None and (counted > 1.1 * charged[1] + 0.02 or
                                                      whole and counted < 0.9 * charged[0] - 0.02)
                if proc.returncode != status or noted or left or kept or term > asked or max(terms.values(), default=0) > 1 \
                        or lost or (at_once and not killed_at_once) or miscounted:
                    wrong.append("%s: status %s, %s, asked %d time(s), a process of it asked %d time(s), %d process(es) "
                                 "asked that ignore SIGTERM%s%s, %d process(es) left, %s s of work counted%s"
                                 % (what, proc.returncode, noted or "ended by its stop", term,
                                    max(terms.values(), default=0), lost,
                                    ", not killed before the stop's first pause" if at_once and not killed_at_once
                                    else "", ", its clean-up cut short" if kept else "", len(left), "%.2f" % counted,
                                    "" if charged is None else " (%.2f-%.2f s charged)" % charged))
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, limits)
    return wrong


@contextlib.contextmanager
def control_group():
    """A control group (version 2) of this process's own below its own, for
    the programs: its enter (a command's start that moves the command into
    it) and charged() (the processor time of all that ran in it, in
    seconds). Where this process may make none, enter is empty and charged
    None."""
    mounts = [line.split() for line in open("/proc/self/mountinfo")]
    roots = [m[4] for m in mounts if m[m.index("-") + 1] == "cgroup2"]
    own = [line.split(":", 2)[2].strip() for line in open("/proc/self/cgroup") if line.startswith("0::")]
    path = None
    if roots and own:
        path = os.path.join(roots[0] + own[0], "session-end-%d" % os.getpid())
        try:
            os.mkdir(path)
        except OSError:
            path = None

    class Group:
        enter = [] if path is None else ["/bin/sh", "-c", 'echo 0 >"$0/cgroup.procs" && exec "$@"', path]

        @staticmethod
        def charged():
            if path is None:
                return None
            with open(os.path.join(path, "cpu.stat")) as f:
                return int(f.read().split("usage_usec", 1)[1].split()[0]) / 1e6

    try:
        yield Group
    finally:
        if path is not None:
            with open(os.path.join(path, "cgroup.kill"), "w") as f:
                f.write("1")
            while True:
                with open(os.path.join(path, "cgroup.events")) as f:
                    if "populated 0" in f.read():
                        break
                time.sleep(0.01)
            os.rmdir(path)


@contextlib.contextmanager
def stopped(command, ready, group=None, clock=None, stop_at=None):
    """Starts a command as the scripts start a program, and ends it as they
    end one once it has made the file ready: (the child, the signals the
    stop sent as (key, signal), with ("pause", 0) for each of its pauses
    and (key, "lost") after a SIGTERM sent to one that ignores it then,
    and once it has ended, the work it counted by the grace's end
    and what its control group (group, if any) had charged from the end
    of the first read to the start of the read before it, less what the
    last read moved from processes reaped to their parents, and from the
    stop's start to the end of the last read, in
    seconds). With clock (a list of one number), its pauses do not wait,
    its clock moves 10 ms at each, and the script's last act (end_below)
    follows the end; with stop_at too, a stop signal comes to this process
    as the clock reads stop_at seconds. A kill takes none of that clock:
    it moves once each process the stop killed has ended, however long
    that one waits for a processor on a busy machine."""
    import early_stop
    import stop_signals
    from stop_selftest import signal_to_send
    sent, count = [], [0.0, None]
    deliver, sleep, measure, stop_clock = stop_signals.deliver, stop_signals.time.sleep, stop_signals.Measure, \
        early_stop.clock

    def deliver_seen(proc, signum):
        sent.append((proc.key, signum))
        if signum == signal.SIGTERM and ignores_term(proc.pid):
            sent.append((proc.key, "lost"))
        return deliver(proc, signum)

    def sleep_seen(seconds):
        sent.append(("pause", 0))
        if clock is None:
            sleep(seconds)
            return
        killed = {key for key, signum in sent if signum == signal.SIGKILL}
        while not all(ended(key) for key in killed):
            sleep(0.001)
        clock[0] += 1
        if stop_at is not None and clock[0] == round(stop_at * 100):
            os.kill(os.getpid(), signal_to_send(STOP_SIGNALS))

    class Seen(measure):
        # What the group charged, at the end of each read (self.charged):
        # since the end of the first read, and since the stop began. The
        # count starts at each process's first read, and sees all that was
        # charged as the read before it began but for this: a process
        # reaped while a read goes on, after its parent was read, shows in
        # its parent only at the next read, and what it had counted, moved
        # to its parent meanwhile (self.moved, the last read's), stands in
        # for what the parent's earlier reaps added (a starved stop reads
        # long).
        def __init__(self):
            self.charged_from, self.first_read, self.moved = group and group.charged(), None, 0
            self.charged = [(0.0, 0.0), (0.0, 0.0)]
            super().__init__()

        def take(self, got):
            before = self.counted or {}
            super().take(got)
            self.moved = sum(work for pid, (_, work) in before.items() if pid not in self.counted) / 1e9

        def spent(self):
            if self.charged_from is not None:
                now = group.charged()
                if self.first_read is None and self.counted is not None:
                    self.first_read = now
                since_first = 0.0 if self.first_read is None else now - self.first_read
                self.charged = self.charged[-2:] + [(since_first, now - self.charged_from)]
                count[:] = [self.work / 1e9, (self.charged[-3][0] - self.moved, self.charged[-1][1])]
            else:
                count[:] = [self.work / 1e9, None]
            return super().spent()

    try:
        try:
            with stop_signals.child(command, STOP_SIGNALS, group=True) as proc:
                while not os.path.exists(ready) and proc.poll() is None:
                    time.sleep(0.001)
                stop_signals.deliver, stop_signals.time.sleep, stop_signals.Measure = deliver_seen, sleep_seen, Seen
                if clock is not None:
                    early_stop.clock = lambda: clock[0] / 100
                yield proc, sent, count
        finally:
            if clock is not None:
                stop_signals.end_below()
    finally:
        stop_signals.deliver, stop_signals.time.sleep, stop_signals.Measure, early_stop.clock = \
            deliver, sleep, measure, stop_clock


# Programs of a script's stop on the stop's own clock: (what, the program,
# for how long it is held in the kernel and how long every other process of
# it, its status once ended, whether its grace must run to its share of the
# stop's bound, whom the stop must name: "program", or the processes that
# make "FILE.job" (a job in a session of its own) or "FILE.child" with
# their numbers, when the stop comes: None, once the program runs, or the
# seconds into the end of a program that ended by itself). Each makes its
# file once it runs.
SH_HELD = 'trap "" TERM; : >"$0"; exec sleep infinity'
SH_LEFT = '%s/bin/sh -c \'echo $$ >"$0.%s"; exec sleep infinity\' "$0" & until [ -s "$0.%s" ]; do sleep 0.01; done; '
SH_JOB, SH_CHILD = SH_LEFT % ("setsid ", "job", "job"), SH_LEFT % ("", "child", "child")
# A program whose child makes a session of its own as it is asked: asked
# again, the child ends.
SETSID_ASKED = r"""import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
if os.fork() == 0:
    signal.sigwait({signal.SIGTERM})
    os.setsid()
    signal.sigwait({signal.SIGTERM})
    os._exit(0)
open(sys.argv[1], "w").close()
signal.sigwait({signal.SIGTERM})
os._exit(0)
"""
FOREVER = float("inf")
HELD = (
    ("a program held in the kernel for a moment past the grace", ["/bin/sh", "-c", SH_HELD], 0.75, 0,
     -signal.SIGKILL, True, (), None),
    ("a program the kill cannot end", ["/bin/sh", "-c", SH_HELD], FOREVER, 0, -signal.SIGKILL, True, ("program",),
     None),
    ("a program whose main thread has ended, another held for good", [sys.executable, "-c", MAIN_ENDED], FOREVER, 0,
     -signal.SIGKILL, True, ("program",), None),
    ("a program and its job held for good", ["/bin/sh", "-c", SH_JOB + SH_HELD], FOREVER, FOREVER, -signal.SIGKILL,
     True, ("program", "job"), None),
    ("a program held a moment past the grace, its job for good", ["/bin/sh", "-c", SH_JOB + SH_HELD], 0.75, FOREVER,
     -signal.SIGKILL, True, ("job",), None),
    # Held, the program keeps its grace running while the child takes its
    # session.
    ("a program held a moment past the grace, its child taking a session of its own as it is asked",
     [sys.executable, "-c", SETSID_ASKED], 0.75, 0, -signal.SIGKILL, True, (), None),
    # The end a script makes of its own accord holds the stop signals: one
    # that comes meanwhile began the stop at its first ask.
    ("a program ended by itself, its child and a job held for good, the stop 0.5 s into its end",
     ["/bin/sh", "-c", SH_JOB + SH_CHILD + ': >"$0"'], 0, FOREVER, 0, False, ("child", "job"), 0.5),
)


def held_wrong(workdir, stop_signals):
    """The HELD programs' stops, each a script's (a stop signal taken, as
    the signal comes: its passes, the last act's too, share one bound), on
    a clock of the stop's own, reads in state D of a process held in the
    kernel (its threads that have not ended) and its signals lost
    meanwhile: the stop is taken; the grace runs to its share of the stop's
    bound (what is held is not asleep); held for a moment past it, a
    program is ended and not named; what is held for good is named, all in
    one line, once the bound has passed, and left; each process is asked
    once. What went wrong."""
    from stop_selftest import signal_to_send, stop_taken
    if signal_to_send(STOP_SIGNALS) is None:  # all ignored here: no stop comes
        return []
    wrong, limit = [], stop_signals.LIMIT
    for k, (what, command, program_held, job_held, status, grace, named, stop_at) in enumerate(HELD):
        ready = os.path.join(workdir, "held%d" % k)
        told, kills, tell, read = [], [], stop_signals.early_stop.tell, stop_signals.stat_fields
        program, clock, ran = [], [0], []

        def held(pid):
            return clock[0] / 100 < limit * (program_held if pid in program else job_held)

        def held_in_kernel(pid, *task):
            fields = read(pid, *task)
            return [b"D"] + fields[1:] if fields and fields[0] not in (b"Z", b"X") and held(pid) else fields

        def told_at(line):
            told.append((clock[0] / 100, line))

        def run():
            with stopped(command[:3] + [ready] + command[3:], ready, clock=clock, stop_at=stop_at) as got:
                ran.append(got)
                program.append(got[0].pid)
                deliver = stop_signals.deliver

                def lost_while_held(p, signum):
                    if p.pid in program and signum == signal.SIGKILL:
                        kills.append(clock[0] / 100)
                    return not held(p.pid) and deliver(p, signum)

                stop_signals.deliver = lost_while_held
                if stop_at is None:
                    os.kill(os.getpid(), signal_to_send(STOP_SIGNALS))
                else:
                    got[0].wait()

        stop_signals.early_stop.tell, stop_signals.stat_fields = told_at, held_in_kernel
        try:
            taken = stop_taken(STOP_SIGNALS, run)
        finally:
            stop_signals.early_stop.tell, stop_signals.stat_fields = tell, read
        proc, sent, count = ran[0]
        pids = {"program": proc.pid}
        for which in ("job", "child"):
            with contextlib.suppress(FileNotFoundError):
                with open(ready + "." + which) as f:
                    pids[which] = int(f.read())
        for pid in pids.values():
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
            with contextlib.suppress(ChildProcessError):
                os.waitpid(pid, 0)
        if taken is None:
            wrong.append("%s: the stop was not taken" % what)
        grace_end = min((at for at in kills if at > 0), default=None)
        if grace and not (grace_end is not None and limit / 2 < grace_end <= limit / 2 + 0.05):
            wrong.append("%s: the grace ended at %s s, not at %g s" % (what, grace_end, limit / 2))
        names = sorted(name for at, line in told for name in re.findall(r"\d+ \(state \w\)", line)
                       if limit < at <= limit + 0.05)
        if len(told) != bool(named) or names != sorted("%d (state D)" % pids[which] for which in named):
            wrong.append("%s: named %r, not %s at %d s" % (what, told, " and ".join(named) or "none", limit))
        terms = collections.Counter(to for to, signum in sent if signum == signal.SIGTERM)
        if proc.returncode != status or max(terms.values(), default=0) > 1:
            wrong.append("%s: status %s, a process of it asked %d time(s)"
                         % (what, proc.returncode, max(terms.values(), default=0)))
    return wrong


def ended(key):
    """Whether the process (pid, start time) has ended: gone, its number
    taken by another, or each of its threads ended."""
    from stop_signals import Proc
    with contextlib.suppress(ProcessLookupError):
        proc = Proc(key[0])
        return proc.key != key or not proc.alive
    return True


def ignores_term(pid):
    """Whether a process ignores SIGTERM (its status's SigIgn)."""
    with contextlib.suppress(OSError, StopIteration):
        with open("/proc/%d/status" % pid) as f:
            mask = next(line for line in f if line.startswith("SigIgn:")).split()[1]
        return bool(int(mask, 16) & (1 << (signal.SIGTERM - 1)))
    return False


def left_below():
    """The processes below this test, a subreaper, that have not ended (one
    of their threads has not)."""
    from progress import tree
    from stop_signals import Proc
    left = []
    for pid in tree(os.getpid()):
        with contextlib.suppress(OSError):  # ended meanwhile
            if pid != os.getpid() and Proc(pid).alive:
                left.append(pid)
    return left


def main():
    import stop_signals

    wrong, clock_bound = [], stop_signals.LIMIT
    with tempfile.TemporaryDirectory(prefix="session end ") as workdir:
        # Up to HELD, the stops have no bound by the clock: a busy machine
        # may keep an ending waiting past any. HELD's stops keep the bound,
        # on a clock of their own.
        stop_signals.LIMIT = float("inf")
        try:
            for n in range(ENDS):
                files = os.path.join(workdir, "kept%d" % n)
                # Started as the scripts start a program, and ended as they end
                # one (end with group) once the first 1 to 5 children have made
                # their files: the parent is then forking.
                with stop_signals.child([sys.executable, "-c", FORKER, files], (), group=True) as proc:
                    while len(glob.glob(glob.escape(files) + ".*")) < 1 + n % 5 and proc.poll() is None:
                        time.sleep(0.001)
                left = left_below()
                for pid in left:
                    os.kill(pid, 9)
                kept = glob.glob(glob.escape(files) + ".*")
                if left or kept or proc.returncode != 143:
                    wrong.append("end %d: status %s, %d process(es) left, %d file(s) left"
                                 % (n + 1, proc.returncode, len(left), len(kept)))
            ready = os.path.join(workdir, "ready")
            with stop_signals.child([sys.executable, "-c", WAITER, ready], (), group=True) as proc:
                while not os.path.exists(ready) and proc.poll() is None:
                    time.sleep(0.001)
            left = left_below()
            for pid in left:
                os.kill(pid, 9)
            if left or proc.returncode != 143:
                wrong.append("the waiter: status %s, %d process(es) left" % (proc.returncode, len(left)))
            wrong += stubborn_wrong(workdir)
        finally:
            stop_signals.LIMIT = clock_bound
        wrong += held_wrong(workdir, stop_signals)
    for line in wrong:
        print(line)
    print("%d of %d ends wrong" % (len(wrong), ENDS + 1 + len(STUBBORN) + len(HELD)) if wrong else
          "%d ends, the waiter, %d programs that do not end when asked or are hard to read and %d script stops on "
          "the stop's clock, nothing left" % (ENDS, len(STUBBORN), len(HELD)))
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.path.insert(0, sys.argv[1])
    # A script of the stop signals (early_stop): the HELD rows' stops come
    # by them, and a stop of the test ends what it started.
    import early_stop
    early_stop.take(STOP_SIGNALS, signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS), "session_end stopped by %s",
                    "stdout")
    early_stop.run(main)
