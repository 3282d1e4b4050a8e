"""step.py COMMAND [ARG...], a step of test.sh: runs COMMAND and ends as it
ended (by the same signal, or with its status) once no process of the run
is left. The run is COMMAND and every process below this one (a subreaper:
what a process leaves comes up here) that is in this one's session,
whoever its parent is; one in a session of its own (a compile server) has
left the run, as in a shell: it is neither waited for nor ended, nor is
what it starts after, while what it started before stays in the run. The
run is read again as a child of this one ends, as a signal comes, and a
second after the last read at the latest (nothing tells of a process
leaving the session). This one stays in test.sh's process group (Ctrl-Z
pauses it with the rest), passes SIGINT, SIGTERM and SIGHUP on to COMMAND,
not SIGQUIT (the terminal's reaches COMMAND), and kills what is left of the
run once 30 s of its running time have gone by since the first stop: a
round of its wait in which it was paused is not counted, so each pause
makes the kill later by up to a round (a second and a read of the run). A
stop it started with ignored stays ignored, also one already pending.
COMMAND starts with this process's signals and environment (Python adds
LC_CTYPE to its own in the C locale), the stops not blocked."""
import _signal as signal

# test.sh starts this one with the stops blocked (env --block-signal), so
# that none comes before they are taken here: Python's own SIGINT handler
# never runs. Started by hand, this line blocks them.
STOPS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT}
mask_at_start = signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)
import ctypes, os, select, sys, time  # noqa: E401,E402

PASSED_ON = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}  # the terminal's SIGQUIT reaches the command
BOUND = 30.0  # seconds of running time from the first stop to the kill of what is left of the run
READ_EVERY = 1.0  # seconds at most from one read of the run to the next
PR_SET_CHILD_SUBREAPER = 36


def main():
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    # The stops it started with ignored stay so, pending or not.
    taken = {signum for signum in STOPS if signal.getsignal(signum) != signal.SIG_IGN}
    pending = taken & signal.sigpending()
    if pending:  # came before the command started
        end_as_signal(min(pending))
    # Each signal taken is written to the wakeup pipe, which wakes the
    # wait below: the stops, a child's end (SIGCHLD) and the end of a pause
    # (SIGCONT).
    try:
        woken_by, wakeup = os.pipe()
    except OSError as e:  # no descriptor left
        cannot_start(sys.argv[1], e)
    os.set_blocking(woken_by, False)
    os.set_blocking(wakeup, False)
    signal.set_wakeup_fd(wakeup)
    for signum in taken | {signal.SIGCHLD, signal.SIGCONT}:
        signal.signal(signum, wake)
    wakeup_poll = select.poll()
    wakeup_poll.register(woken_by, select.POLLIN)
    command = start(sys.argv[1:])
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)

    ended = None  # the command's end once it is reaped: its status, or -N for signal N
    stopped = False  # a stop has come
    counted = 0.0  # seconds of running time since the first stop
    read_at = time.monotonic()  # when the time was last read
    while True:
        status = reap(command)
        if status is not None:
            ended, command = status, None
        run = processes_of_run(command)
        if not run:  # one may have been missed as its parent's end moved it up here
            run = processes_of_run(command)
        if not run:
            break
        if stopped and counted >= BOUND:
            kill(run)
        timeout = READ_EVERY
        if stopped and counted < BOUND:
            timeout = min(timeout, BOUND - counted)
        wakeup_poll.poll(timeout * 1000)
        now, signals = time_and_signals(woken_by)
        # A round in which this one was paused (its SIGCONT came) is not
        # counted, so a pause of any length is not: the kill comes later by
        # the part of the round it ran.
        if stopped and signal.SIGCONT not in signals:
            counted += now - read_at
        read_at = now
        for signum in signals:
            if signum in STOPS:
                stopped = True
            if signum in PASSED_ON and command is not None:
                send(command, signum)
    if ended < 0:
        end_as_signal(-ended)
    sys.exit(ended)


def wake(signum, frame):
    """The handler of the signals this one takes: the interpreter's own
    handler writes each to the wakeup pipe, where the wait reads it."""


def start(argv):
    """Starts the command: with this process's signals, the stops not
    blocked, and its environment as it came (/proc/self/environ); where it
    cannot start, ends with 127."""
    try:
        with open("/proc/self/environ", "rb") as f:
            env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        return os.posix_spawnp(argv[0], argv, env, setsigmask=mask_at_start - STOPS,
                               setsigdef={signal.SIGPIPE, signal.SIGXFSZ})  # Python ignores these
    except OSError as e:
        cannot_start(argv[0], e)


def cannot_start(name, error):
    """Ends with 127 and a line naming the command and why it did not start
    (this one could not open what it needs, or start it)."""
    print("%s: %s" % (name, error.strerror), file=sys.stderr)
    sys.exit(127)


def time_and_signals(woken_by):
    """The time now and the signals that came before it (read from the
    wakeup pipe, woken_by): while the pipe held one, the time is read again
    and the pipe after it, so the SIGCONT of a pause that ended before the
    time was read is among them, whenever the pause came."""
    signals = set()
    while True:
        now = time.monotonic()
        try:
            came = os.read(woken_by, 4096)
        except BlockingIOError:
            return now, signals
        signals.update(came)


def processes_of_run(command):
    """The processes of the run alive now: the command until it is reaped,
    and every process below this one (each thread's list of children, from
    this one down) in this one's session."""
    session = os.getsid(0)
    run = set() if command is None else {command}
    below = children(os.getpid())
    while below:
        pid = below.pop()
        below += children(pid)
        try:
            with open("/proc/%d/stat" % pid, "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()  # state, parent, group, session, ...
        except (FileNotFoundError, ProcessLookupError):
            continue  # ended and reaped meanwhile
        if fields[0] not in (b"Z", b"X") and int(fields[3]) == session:
            run.add(pid)
    return run


def children(pid):
    """The processes pid started that are not reaped yet, as each of its
    threads lists them."""
    found = []
    try:
        threads = os.listdir("/proc/%d/task" % pid)
    except (FileNotFoundError, ProcessLookupError):
        return found  # ended and reaped meanwhile
    for thread in threads:
        try:
            with open("/proc/%d/task/%s/children" % (pid, thread), "rb") as f:
                found += [int(child) for child in f.read().split()]
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended meanwhile
    return found


def kill(run):
    """Kills every process of run, each stopped first: none of them goes on
    while the others are killed (to see another end, start another)."""
    for signum in (signal.SIGSTOP, signal.SIGKILL):
        for pid in run:
            send(pid, signum)


def send(pid, signum):
    """Sends signum to pid, unless it has ended meanwhile or may not be
    signalled (a program that took another user's rights): the run is read
    again, and such a one waited for."""
    try:
        os.kill(pid, signum)
    except (ProcessLookupError, PermissionError):
        pass


def reap(command):
    """Reaps this one's children that have ended (the command, what came up
    here); the command's end if it was one of them (its status, or -N for
    signal N), else None."""
    ended = None
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return ended  # none left
        if pid == 0:
            return ended
        if pid == command:
            ended = os.waitstatus_to_exitcode(status)


def end_as_signal(signum):
    """Ends this process as the signal ends a program."""
    if signum != signal.SIGKILL:
        signal.signal(signum, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signum})
    os.kill(os.getpid(), signum)
    sys.exit(128 + signum)  # a signal whose default is not to end (none ends a program that way)


main()
