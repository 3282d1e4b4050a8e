"""step.py COMMAND [ARG...], a step of test.sh: runs COMMAND and ends as it
ended (by the same signal, or with its status) once no process below is left
in this one's session. As a subreaper it takes in and reaps what COMMAND's
processes leave (ninja's compiles, test runners); one in a session of its
own (a compile server) has left the run, as in a shell: it is neither waited
for nor ended. It stays in test.sh's process group (Ctrl-Z pauses it with
the rest), passes SIGINT, SIGTERM and SIGHUP on to COMMAND, not SIGQUIT (the
terminal's reaches COMMAND), and kills what is left 30 s after the first
stop. COMMAND starts with this process's signals and environment (Python
adds LC_CTYPE to its own in the C locale)."""
import _signal as signal

STOPS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
held = signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)  # until the command runs
import ctypes, glob, os, sys, time  # noqa: E401,E402

ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
# Those test.sh began with ignored stay so, the others are caught (as an exec
# gives them, at their default); Python ignores SIGPIPE and SIGXFSZ.
untouched = {s for s in STOPS | {signal.SIGQUIT} if signal.getsignal(s) != signal.SIG_IGN}
stops, rounds = [], 0  # rounds: of 50 ms since the first stop; a pause takes one
for s in untouched:  # the terminal's SIGQUIT reaches the command: it counts as a stop alone
    signal.signal(s, lambda s, _: (stops.append(s), s != signal.SIGQUIT and command and os.kill(command, s)))
with open("/proc/self/environ", "rb") as f:
    env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
try:
    command = os.posix_spawnp(sys.argv[1], sys.argv[1:], env, setsigmask=held,
                              setsigdef={signal.SIGPIPE, signal.SIGXFSZ})
except OSError as e:
    print("%s: %s" % (sys.argv[1], e.strerror), file=sys.stderr)
    sys.exit(127)
signal.pthread_sigmask(signal.SIG_SETMASK, held)
# The command and the orphans still in this session (one may be on its way to
# a session of its own: the next round reads it again).
while run := [p for f in glob.glob("/proc/self/task/*/children") for p in map(int, open(f).read().split())
              if p == command or os.getsid(p) == os.getsid(0)]:
    if done := os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOHANG | os.WNOWAIT):
        if done.si_pid == command:  # reaped once no stop goes to it
            command, ended = None, done.si_status if done.si_code == os.CLD_EXITED else -done.si_status
        os.waitpid(done.si_pid, 0)
        continue
    rounds > 600 and [os.kill(p, signal.SIGKILL) for p in run]
    time.sleep(0.05)
    rounds += bool(stops)
if ended < 0:  # by a signal: this process ends by it too
    -ended == signal.SIGKILL or signal.signal(-ended, signal.SIG_DFL)
    os.kill(os.getpid(), -ended)
sys.exit(ended if ended >= 0 else 128 - ended)
