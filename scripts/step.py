"""step.py COMMAND [ARG...], a step of test.sh: runs COMMAND and ends as it
ended (by the same signal, or with its status) once no process of the run
is left. The run is COMMAND and every process below this one (a subreaper:
what a process leaves comes up here) that is in this one's session,
whoever its parent is; one in a session of its own (a compile server) has
left the run, as in a shell: it is neither waited for nor ended. This one
stays in test.sh's process group (Ctrl-Z pauses it with the rest), passes
SIGINT, SIGTERM and SIGHUP on to COMMAND, not SIGQUIT (the terminal's
reaches COMMAND), and kills what is left of the run once 30 s have gone by
since the first stop, the time it was paused left out (and up to two
seconds around each pause: it reads the time once a second). COMMAND starts with
this process's signals and environment (Python adds LC_CTYPE to its own in
the C locale), the stops not blocked."""
import _signal as signal

# test.sh starts this one with the stops blocked (env --block-signal), so
# that none comes before they are taken here: Python's own SIGINT handler
# never runs. Started by hand, this line blocks them.
STOPS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT}
mask_at_start = signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)
import ctypes, os, select, sys, time  # noqa: E401,E402

PASSED_ON = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}  # the terminal's SIGQUIT reaches the command
BOUND = 30.0  # seconds from the first stop to the kill of what is left of the run
PR_SET_CHILD_SUBREAPER = 36


def main():
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    came = STOPS & signal.sigpending()
    if came:  # before the command started
        end_as_signal(min(came))
    # The stops test.sh began with ignored stay so; the others, and SIGCONT
    # (the end of a pause), wake the wait below.
    for signum in STOPS | {signal.SIGCONT}:
        if signal.getsignal(signum) != signal.SIG_IGN:
            signal.signal(signum, wake)
    command = start(sys.argv[1:])
    woken_by, wakeup = os.pipe()
    os.set_blocking(wakeup, False)
    signal.set_wakeup_fd(wakeup)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)

    ended = None  # the command's end once it is reaped: its status, or -N for signal N
    stopped = False  # a stop has come
    counted = 0.0  # seconds gone by since the first stop, the time paused left out
    read_at = 0.0  # when that time was last read
    last_span = 0.0  # what the last read added to counted
    run, grew_at = set(), time.monotonic()  # the run as last read, when it last had a new process
    while True:
        status = reap(command)
        if status is not None:
            ended, command = status, None
        last_run, run = run, processes_of_run(command)
        if not run:  # one may have been missed as its parent's end moved it up here
            run = processes_of_run(command)
        if not run:
            break
        if run - last_run:
            grew_at = time.monotonic()
        if stopped and counted >= BOUND:
            kill(run)
        # The run is read again as one of it ends, as a signal comes, and
        # after as long as it has had no new process (at least 0.1 s): a
        # process on its way to a session of its own has left by then, and
        # a run that stays as it is is read ever more seldom. After the
        # first stop the time is read at least once a second.
        timeout = max(0.1, time.monotonic() - grew_at)
        if stopped and counted < BOUND:
            timeout = min(timeout, 1.0, BOUND - counted)
        signals = wait(run, woken_by, timeout)

        # A SIGCONT means this one was paused since one of the last two
        # reads of the time (the wake of the poll that the pause outlasted
        # can come just before it): both spans are left out, up to two
        # seconds more than the pause.
        now = time.monotonic()
        if stopped and signal.SIGCONT in signals:
            counted -= last_span
            last_span = 0.0
        elif stopped:
            last_span = now - read_at
            counted += last_span
        read_at = now
        for signum in signals:
            if signum in STOPS:
                stopped = True
            if signum in PASSED_ON and command is not None:
                os.kill(command, signum)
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
    with open("/proc/self/environ", "rb") as f:
        env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
    try:
        return os.posix_spawnp(argv[0], argv, env, setsigmask=mask_at_start - STOPS,
                               setsigdef={signal.SIGPIPE, signal.SIGXFSZ})  # Python ignores these
    except OSError as e:
        print("%s: %s" % (argv[0], e.strerror), file=sys.stderr)
        sys.exit(127)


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


def wait(run, woken_by, timeout):
    """Waits until a process of run ends, a signal comes (woken_by, the
    wakeup pipe) or timeout seconds have gone by; the signals that came."""
    polled = select.poll()
    polled.register(woken_by, select.POLLIN)
    pidfds = []
    try:
        for pid in run:
            try:
                pidfds.append(os.pidfd_open(pid))  # readable once it has ended
            except ProcessLookupError:
                timeout = 0  # it has ended, and its parent reaped it
                continue
            polled.register(pidfds[-1], select.POLLIN)
        woken = polled.poll(timeout * 1000)
    finally:
        for fd in pidfds:
            os.close(fd)
    if woken_by in dict(woken):
        return os.read(woken_by, 256)
    return b""


def kill(run):
    """Kills every process of run, each stopped first: none of them goes on
    while the others are killed (to see another end, start another)."""
    for signum in (signal.SIGSTOP, signal.SIGKILL):
        for pid in run:
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass  # ended and reaped meanwhile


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
