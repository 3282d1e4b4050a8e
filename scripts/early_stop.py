"""The stop signals of a long-running script (soak.py, mutate.py), one set
for the whole run, from its first line to its last instruction: the first
one ends the script with its stop line and status 128 + the signal's
number, not a traceback nor the signal's default end; the ones after it
are ignored while the script ends; the first is the one that came first,
also where several came while the script held them. A signal ignored as
the script starts (a background job's SIGINT, nohup's SIGHUP) stays
ignored. The end of the script's starter counts as SIGHUP, by the
starter rule of docs/testing.md.

The script's first line holds its stop signals, before it loads anything;
take() handles them from there on and run() ends the process:

    import _signal
    STOP_SIGNALS = (_signal.SIGHUP, _signal.SIGINT, _signal.SIGTERM)
    HELD = _signal.pthread_sigmask(_signal.SIG_BLOCK, STOP_SIGNALS)
    import early_stop
    early_stop.take(STOP_SIGNALS, HELD, "soak stopped by %s", "stdout")
    ...
    early_stop.run(main)

While the script loads its modules a stop ends it at once (it has nothing
to clean up yet). From run() on it is raised as Stopped where the script
is, so that the script cleans up on the way out (kills what it waits for,
puts back what it changed); a Stopped that main() lets through, or one
that comes after main() is done, as the process ends, ends it with the
line. Only modules the interpreter has loaded as it starts (_signal,
_thread, io, time) are loaded here, and ctypes as take() has the
starter's end stop the script."""

import _signal
import _thread
import io
import time

NAMES = {_signal.SIGHUP: "SIGHUP", _signal.SIGINT: "SIGINT", _signal.SIGQUIT: "SIGQUIT",
         _signal.SIGTERM: "SIGTERM"}

_signals = ()  # the script's stop signals
_line = None  # (the line with %s for the signal's name, "stdout" or "stderr")
_running = False  # run() has begun: a stop is raised as Stopped
_last = []  # what run() does last (last()), until it has
_holding = None  # [] while it does: a stop is kept there, raised after it
# The stops' clock (seconds), and when the script's stop began by it: None
# until a stop signal is taken, the one place that says the script stops.
# Every end of programs from then on shares its one bound (stop_signals).
# stop_signals makes it progress.monotonic, which leaves out the time the
# script was paused.
clock = time.monotonic
began = None
# The stop signal that came first (_noted), None until one comes.
first = None


class Stopped(BaseException):
    """A stop signal came: its number in signum."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def take(signals, held, line, stream):
    """Takes the stop signals (held since the script's first line, held the
    mask that line found): the script's stop line, with %s for the signal's
    name, goes to stream ("stdout" or "stderr"). A signal that came
    meanwhile ends the script here."""
    global _signals, _line
    _signals, _line = tuple(signals), (line, stream)
    _socket_streams()
    for s in _signals:
        if _signal.getsignal(s) != _signal.SIG_IGN:
            _signal.signal(s, _stopped)
    watch_arrivals()
    _end_with_starter()
    _signal.pthread_sigmask(_signal.SIG_SETMASK, held)


def prctl(option, value):
    """prctl(2) with one value; whether the kernel took it."""
    import ctypes
    try:
        return ctypes.CDLL(None, use_errno=True).prctl(option, value, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


PR_SET_PDEATHSIG = 1
# The signal the kernel sends the script as its parent ends, and also as the
# thread of its parent that started it ends (PR_SET_PDEATHSIG); the parent
# it read first.
PARENT_END = _signal.SIGRTMIN
_parent = None


def _end_with_starter():
    """Has the end of the program that started the script count as SIGHUP,
    by the starter rule of docs/testing.md, which the test programs follow
    too (tests/support/support.cpp): not where SIGHUP is ignored (nohup's
    script runs on)."""
    global _parent
    import os
    if _signal.SIGHUP not in _signals or _signal.getsignal(_signal.SIGHUP) is not _stopped:
        return
    _parent = os.getppid()
    _signal.signal(PARENT_END, _parent_end)
    prctl(PR_SET_PDEATHSIG, PARENT_END)
    if os.getppid() != _parent or _starter_gone_at_start():
        os.kill(os.getpid(), _signal.SIGHUP)


def _starter_gone_at_start():
    """Whether the starter had ended before the script read its parent: the
    parent is then the process that took the script over (init, a
    subreaper), found in another session while the script leads none."""
    import os
    if _parent <= 0:  # started from outside its PID namespace
        return False
    try:
        return os.getsid(0) != os.getpid() and os.getsid(_parent) != os.getsid(0)
    except OSError:  # the parent ended meanwhile
        return True


def _parent_end(signum, frame):
    """The parent-death signal: a hang-up once the parent itself has ended,
    not where only the thread that started the script has."""
    import os
    if os.getppid() != _parent:
        os.kill(os.getpid(), _signal.SIGHUP)


_watching = None  # the thread that notes the stop signals as they come
_watched = _thread.allocate_lock()  # held while it runs
# What wakes the thread to end it: a signal it alone takes, whose default
# action is to ignore it (one sent to the process is dropped).
WAKE = _signal.SIGURG


def watch_arrivals():
    """Notes each stop signal that comes while the script holds them as it
    comes, in a thread of its own that takes it (sigwaitinfo) and hands it
    on to the main thread, which takes it once it lets the signals through:
    the kernel hands pending signals over by their numbers, not in the order
    they came. The thread holds every signal, so the main thread takes any
    stop signal that comes while it does not hold them."""
    global _watching
    watched = [s for s in _signals if _signal.getsignal(s) is _stopped]
    main = _thread.get_ident()

    def watch():
        _signal.pthread_sigmask(_signal.SIG_BLOCK, _signal.valid_signals())
        try:
            while True:
                got = _signal.sigwaitinfo(watched + [WAKE]).si_signo
                if got == WAKE:
                    if _watching is None:
                        break
                    continue
                _noted(got)
                _signal.pthread_kill(main, got)
        finally:
            _watched.release()

    if watched and _watching is None:
        before = _signal.pthread_sigmask(_signal.SIG_BLOCK, watched + [WAKE])
        try:
            _watched.acquire()
            _watching = _thread.start_new_thread(watch, ())
        finally:
            _signal.pthread_sigmask(_signal.SIG_SETMASK, before)


def let_through(mask):
    """Puts the signal mask back (mask), and a stop signal that came while
    the script held the signals is taken as it does: the watching thread
    hands on first what it took."""
    stop_watching()
    try:
        _signal.pthread_sigmask(_signal.SIG_SETMASK, mask)
    finally:
        watch_arrivals()


def stop_watching():
    """Ends the watching thread once it has handed on what it took: a stop
    signal that comes after that waits, pending, to be taken."""
    global _watching
    if _watching is not None:
        thread, _watching = _watching, None
        _signal.pthread_kill(thread, WAKE)
        _watched.acquire()
        _watched.release()


def _noted(signum):
    """Notes that a stop signal came: the first one that came."""
    global first
    if first is None:
        first = signum
    return first


def ignored(signum, frame):
    """The handler of a stop signal after the first, while the script
    ends: the scripts' one way to ignore a later stop. (A handler of its
    own, not SIG_IGN: one that came with the first, before the first was
    handled, is then let go without a word, where the interpreter would
    write that it ignored it.)"""


def _stopped(signum, frame):
    signum = _noted(signum)
    _taken()
    if _holding is not None:
        _holding.append(signum)
        return
    if _running:
        raise Stopped(signum)
    import os
    say(signum)
    os._exit(128 + signum)


def _taken():
    """A stop is taken: it begins now (unless it came while held, see
    came_while_held), the signals after it are ignored while the script
    ends, and its streams never block (_unblocked_streams)."""
    global began
    if began is None:
        began = clock()
    for s in _signals:
        if _signal.getsignal(s) is _stopped:
            _signal.signal(s, ignored)
    _unblocked_streams()


def came_while_held(since):
    """Where a stop signal came while the stop signals were held, since
    then (by clock(): the first ask of an end of programs under way), and
    waits to be taken, the stop began at since."""
    global began
    if began is None and _came():
        began = since


def _came():
    """The stop signals that came while held and wait to be taken."""
    return [s for s in _signals if s in _signal.sigpending() and _signal.getsignal(s) is _stopped]


def _unblocked_streams():
    """Once a stop is taken, a write to stdout or stderr never waits (a
    full pipe or socket nobody reads, a terminal held by ^S): what it
    cannot take at once is dropped, the stop line too. A pipe or a terminal
    is put on an open file of its own made not to block (the one the
    caller handed over, shared with others, stays as it was); a socket,
    which cannot be opened again, is written with sends that do not block
    (_socket_streams)."""
    import os
    import stat
    global _dont_wait
    _dont_wait = True
    for fd in (1, 2):
        try:
            mode = os.fstat(fd).st_mode
            if not (stat.S_ISFIFO(mode) or stat.S_ISCHR(mode)):
                continue  # a file: a write to it does not wait for a reader; a socket
            again = os.open("/proc/self/fd/%d" % fd, os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
        except OSError:
            continue  # closed, a pipe nobody reads any more (a write fails at once)
        os.dup2(again, fd)
        os.close(again)


_dont_wait = False  # a stop is taken: a send to a socket does not wait


def _socket_streams():
    """Puts sys.stdout and sys.stderr, where they are a socket, on sends of
    their own (_SocketOut), which wait for the reader until a stop is
    taken and never after."""
    import os
    import stat
    import sys
    for name, fd in (("stdout", 1), ("stderr", 2)):
        stream = getattr(sys, name, None)
        try:
            if stream is None or stream.fileno() != fd or not stat.S_ISSOCK(os.fstat(fd).st_mode):
                continue
        except (OSError, ValueError):
            continue
        setattr(sys, name, io.TextIOWrapper(io.BufferedWriter(_SocketOut(fd)), encoding=stream.encoding,
                                            errors=stream.errors, line_buffering=stream.line_buffering))


class _SocketOut(io.RawIOBase):
    """A stream's writes to a socket (fd): send()s, with MSG_DONTWAIT once
    a stop is taken (what the socket cannot take at once is dropped)."""

    def __init__(self, fd):
        import _socket
        import os
        super().__init__()
        self._socket = _socket.socket(fileno=os.dup(fd))
        self._fd, self._flags = fd, _socket.MSG_NOSIGNAL
        self._dont_wait = _socket.MSG_DONTWAIT

    def writable(self):
        return True

    def fileno(self):
        return self._fd

    def write(self, data):
        try:
            return self._socket.send(data, self._flags | (self._dont_wait if _dont_wait else 0))
        except BlockingIOError:
            return len(data)  # dropped


def say(signum):
    """Writes the script's stop line for the signal."""
    tell(_line[0] % NAMES[signum])


def tell(text):
    """Writes a line to the stream of the script's stop line (stderr where
    it has none)."""
    import sys
    stream = getattr(sys, _line[1] if _line else "stderr", None)
    if stream is None:  # closed as the script started
        return
    try:
        print(text, file=stream, flush=True)
    except (OSError, ValueError):  # closed, or a pipe nobody reads
        pass


def last(action):
    """Has run() do action last, once main() is done or stopped, with the
    stop signals held (a stop that comes meanwhile is taken after it), before
    the stop line."""
    if action not in _last:
        _last.append(action)


def run(main):
    """Runs main(), the script's work, and ends the process with its
    status: what it returns or gives sys.exit() (a text is written to
    stderr, status 1), 1 after the traceback of an exception, 120 when the
    script's output cannot be written out at the end (as the interpreter
    does). A stop that main() lets through, or one that comes once it is
    done, before the process ends, ends it with the stop line and 128 + the
    signal's number instead (also where its output cannot be written out).
    What last() was given runs once main() is done or stopped. The last
    check is made with the stop signals held: one that came by then is
    taken, none comes after it."""
    global _running
    import os
    import sys
    _running = True
    status = stopped = None
    while True:
        try:
            if status is None and stopped is None:
                status = _status(main)
            _run_last()
            if stopped is not None:
                say(stopped)
                status = 128 + stopped
            if not all([_flushed(sys.stdout), _flushed(sys.stderr)]) and stopped is None:
                status = 120
            _signal.pthread_sigmask(_signal.SIG_BLOCK, _signals)
            stop_watching()
            came = _came()
            if came and stopped is None:
                _taken()
                stopped = _noted(came[0])
                continue
            os._exit(status & 0xFF)
        except Stopped as stop:  # the only one: the signals are ignored from here on
            stopped = stop.signum


def _run_last():
    """Runs what last() was given, once, with the stop signals held: a stop
    that comes meanwhile (or whose handler runs meanwhile, the signal come
    just before) is raised once it is done."""
    global _holding
    _holding = []
    try:
        before = _signal.pthread_sigmask(_signal.SIG_BLOCK, _signals)
        try:
            actions = _last[:]
            del _last[:]
            for action in actions:
                action()
        finally:
            let_through(before)
    finally:
        came, _holding = _holding, None
    if came:
        raise Stopped(came[0])


def _status(main):
    """main()'s exit status, as the interpreter takes it; one out of
    descriptors ends with a line that names the limit instead of a
    traceback."""
    import errno
    import sys
    try:
        code = main()
    except SystemExit as done:
        code = done.code
    except Stopped:
        raise
    except OSError as error:
        if error.errno != errno.EMFILE:
            sys.excepthook(*sys.exc_info())
            return 1
        code = _limit_line(error)
    except BaseException:
        sys.excepthook(*sys.exc_info())
        return 1
    if code is None or isinstance(code, int):
        return code or 0
    if sys.stderr is not None:
        print(code, file=sys.stderr)
    return 1


def _limit_line(error):
    """The line of a script that ran out of descriptors (error)."""
    import os
    import resource
    import sys
    return "%s: error: %s (ulimit -n %d)" % (os.path.basename(sys.argv[0]), error.strerror,
                                              resource.getrlimit(resource.RLIMIT_NOFILE)[0])


def _flushed(stream):
    """Whether what the stream holds was written out (a closed one holds
    nothing)."""
    if stream is None:
        return True
    try:
        stream.flush()
        return True
    except (OSError, ValueError):
        return False
