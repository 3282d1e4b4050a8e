"""A step of test.sh: runs a command and ends only once every process below
it has ended, then as the command ended (by the same signal, or with its
status). As a subreaper it takes in what the command's processes leave as
they end (ninja's compiles, test runners), and it reaps until none is left.
It stays in test.sh's process group, so a pause (Ctrl-Z) stops it with the
rest. It outlives the stops: SIGINT, SIGTERM and SIGHUP it passes on to the
command (test.sh passes on to it a stop sent to test.sh alone), SIGQUIT it
ignores (the terminal's reaches the command). The command starts with the
signals and the environment this process started with (Python adds
LC_CTYPE to its own in the C locale).

    step.py COMMAND [ARG...]"""
import _signal as signal

STOPS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
held = signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)  # until the command runs
import ctypes, os, sys  # noqa: E401,E402

ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
# Those test.sh began with ignored stay so; Python ignores SIGPIPE and SIGXFSZ.
untouched = {s for s in STOPS | {signal.SIGQUIT} if signal.getsignal(s) != signal.SIG_IGN}
signal.signal(signal.SIGQUIT, signal.SIG_IGN)
for s in untouched - {signal.SIGQUIT}:
    signal.signal(s, lambda s, _: command and os.kill(command, s))  # until reaped
with open("/proc/self/environ", "rb") as f:
    env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
try:
    command = os.posix_spawnp(sys.argv[1], sys.argv[1:], env, setsigmask=held,
                              setsigdef=untouched | {signal.SIGPIPE, signal.SIGXFSZ})
except OSError as e:
    print("%s: %s" % (sys.argv[1], e.strerror), file=sys.stderr)
    sys.exit(127)
signal.pthread_sigmask(signal.SIG_SETMASK, held)
while True:
    try:  # one that has ended, reaped once no stop goes to it
        pid = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOWAIT).si_pid
    except ChildProcessError:
        break
    if pid == command:
        command = None
        ended = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    else:
        os.waitpid(pid, 0)
if ended < 0:  # by a signal: this process ends by it too
    if -ended != signal.SIGKILL:
        signal.signal(-ended, signal.SIG_DFL)
    os.kill(os.getpid(), -ended)
sys.exit(ended if ended >= 0 else 128 - ended)
