#!/usr/bin/env python3
"""The starter rule of docs/testing.md, held alike by a test program and by
a script: one table of starts, each row run against both. A program whose
starter lives runs to its end, also one typed `echo | program` in an
interactive shell (the pipeline's first process, its process group's
leader, is gone at once); one whose starter ends as it starts, or is killed
while it runs, ends as by SIGHUP and leaves nothing, unless SIGHUP is
ignored (nohup); one whose starter lives on while the thread that started
it ends runs to its end, and so does one that leads a session of its own,
its starter living; one taken in by pid 1, no subreaper between them (in
a PID namespace of its own, where a user may make one), ends as by SIGHUP.

    test_starter_rule.py TEST_PROGRAM SCRIPTS_DIR

The test program runs the test of its own that waits to be stopped
(TOVRIK_TESTS_WAIT_TO_BE_STOPPED); the script is bounded.py, running a
shell that waits likewise. Each says "waiting to be stopped as <pid>" once
its starter rule is in force, and ends with status 0 once the named pipe it
reads has no writer left. A starter that ends or is killed runs in a
session of its own, as test.sh runs ctest; this test, a subreaper, takes
the program in."""

import os
import re
import select
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM)
BOUNDED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bounded.py")
# Bounds on a program's work (seconds of processor time, seconds without
# moving), far above it.
BOUNDS = (60, 20)
SIGN = re.compile(rb"waiting to be stopped as (\d+)\r?\n")
STATUS = re.compile(rb"status (\d+)\r?\n")
# The starter that ends as it starts: it leaves a shell that notes its
# process id, waits until the starter is gone, then becomes the program
# ("$@"), with SIGHUP ignored where $NOHUP is set. Its arguments: the
# file the shell notes its pid in, where the program's stdout goes (">
# FILE", or "| true": a pipe none reads), the program.
ENDED_AT_START = r"""pid=$1 out=$2; shift 2
child='echo $$ >"$0"; while kill -0 $1 2>/dev/null; do :; done; shift; [ -z "$NOHUP" ] || trap "" HUP; exec "$@"'
eval "sh -c \"\$child\" \"\$pid\" $$ \"\$@\" $out &"
"""
# The starter killed while the program runs: the program is its child,
# with SIGHUP ignored where $NOHUP is set. Its arguments: the program's
# stdout file, the program.
KILLED = r"""out=$1; shift
[ -z "$NOHUP" ] || trap "" HUP
"$@" >"$out" & wait
"""


class Run:
    """One row's run of one program in a folder of its own: its TMPDIR, the
    named pipe whose last writer's close releases it, its stdout file, and
    the environment that marks its processes."""

    def __init__(self, folder, program, nohup):
        self.folder = folder
        self.tmp = os.path.join(folder, "tmp dir")
        os.mkdir(self.tmp)
        self.out = os.path.join(folder, "out.txt")
        open(self.out, "w").close()
        release = os.path.join(folder, "release")
        os.mkfifo(release)
        # Held open for writing from before the program opens it.
        self.release_fd = os.open(release, os.O_RDWR | os.O_CLOEXEC)
        self.command = [word.replace("{release}", release) for word in program]
        run = "%d-%s" % (os.getpid(), os.path.basename(folder))
        self.mark = "STARTER_RULE_RUN=" + run
        self.env = dict(os.environ, TMPDIR=self.tmp, TOVRIK_TESTS_WAIT_TO_BE_STOPPED=release,
                        NOHUP="1" if nohup else "", STARTER_RULE_RUN=run)
        self.env.pop("TEST_TMPDIR", None)

    def release(self):
        if self.release_fd is not None:
            os.close(self.release_fd)
            self.release_fd = None

    def said(self, pid):
        """Whether the program (pid) has said it waits, once it has or has
        ended or spent a bound first."""
        import progress
        watch = progress.Watch(pid, *BOUNDS)
        while not SIGN.search(read(self.out)):
            fields = progress.stat_fields(pid)
            if not fields or fields[0] == b"Z" or watch.spent():
                return False
            time.sleep(0.01)
        return True

    def finish(self, pid, released):
        """The status of the program (pid; 128 + the signal that ended it),
        reaped here once it ends, after it is released where it runs on."""
        from test_suite_stop import status_of
        if released and self.said(pid):
            self.release()
        status = status_of(pid)
        return 128 - status if status is not None and status < 0 else status

    def left(self):
        """What the run left: its processes (killed here) and what is in
        its TMPDIR."""
        from test_suite_stop import left_of
        self.release()
        wrong = []
        left = left_of(self.mark)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        if left:
            wrong.append("%d process(es) left" % len(left))
        if os.listdir(self.tmp):
            wrong.append("left in TMPDIR: %s" % os.listdir(self.tmp))
            # A test program's folder holds a tree deeper than rmtree goes.
            subprocess.run(["sh", "-c", 'chmod -R u+rwx -- "$0"; rm -rf -- "$0"', self.tmp], check=False)
        return wrong


def read(path):
    with open(path, "rb") as f:
        return f.read()


def reaped(proc):
    """Reaps a child that ends by itself (its status), as stop_signals.child
    wants it reaped."""
    from test_suite_stop import status_of
    proc.returncode = status_of(proc.pid)
    return proc.returncode


def typed_after_echo(run, released):
    """`echo | program` typed in an interactive shell on a terminal of its
    own, which reports the program's status."""
    import fcntl
    import pty
    import termios
    import progress
    from stop_signals import child
    master, terminal = pty.openpty()
    env = dict(run.env, PS1="$ ", TERM="dumb", HISTFILE="")  # no history kept
    with child(["bash", "--norc", "--noprofile", "--noediting", "-i"], STOP_SIGNALS, True, env=env,
               stdin=terminal, stdout=terminal, stderr=terminal, cwd=run.folder, start_new_session=True,
               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)) as shell:
        os.close(terminal)
        os.write(master, b'echo | %s; echo "status $?"; exit\n' % shlex.join(run.command).encode())
        watch = progress.Watch(shell.pid, *BOUNDS)
        typed = b""
        while not STATUS.search(typed) and not watch.spent():
            if not select.select([master], [], [], 0.25)[0]:
                continue
            try:
                typed += os.read(master, 4096)
            except OSError:  # the shell has closed the terminal
                break
            if released and SIGN.search(typed):
                run.release()
        os.close(master)
        reaped(shell)
        status = STATUS.search(typed)
        return int(status.group(1)) if status else "none said: %r" % typed[-300:]


def ended_at_start(out):
    def start(run, released):
        from stop_signals import child
        pid = os.path.join(run.folder, "program.pid")
        with child(["sh", "-c", ENDED_AT_START, "sh", pid, out.replace("{out}", shlex.quote(run.out))] + run.command,
                   STOP_SIGNALS, True, env=run.env, stdin=subprocess.DEVNULL, cwd=run.folder,
                   start_new_session=True) as starter:
            reaped(starter)
            import progress
            watch = progress.Watch(os.getpid(), *BOUNDS)
            while not (os.path.exists(pid) and read(pid).endswith(b"\n")):
                if watch.spent():
                    return "no start"
                time.sleep(0.01)
            return run.finish(int(read(pid)), released)
    return start


def killed(run, released):
    from stop_signals import child
    with child(["sh", "-c", KILLED, "sh", run.out] + run.command, STOP_SIGNALS, True, env=run.env,
               stdin=subprocess.DEVNULL, cwd=run.folder, start_new_session=True) as starter:
        import progress
        watch = progress.Watch(starter.pid, *BOUNDS)
        while not SIGN.search(read(run.out)):
            if watch.spent():
                return "no start"
            time.sleep(0.01)
        os.kill(starter.pid, signal.SIGKILL)
        reaped(starter)
        return run.finish(int(SIGN.search(read(run.out)).group(1)), released)


def own_session(run, released):
    """Started by this test, which lives on, in a session of its own."""
    from stop_signals import child
    with open(run.out, "w") as out, child(run.command, STOP_SIGNALS, True, env=run.env, stdin=subprocess.DEVNULL,
                                          stdout=out, cwd=run.folder, start_new_session=True) as program:
        program.returncode = run.finish(program.pid, released)
        return program.returncode


# The pid 1 of a PID namespace of its own: it starts the starter that ends
# as it starts (ENDED_AT_START: its arguments after the command) in a
# session of its own, reaps every process it takes in and ends with the
# status of the last one (the program's), 128 + the signal's number where a
# signal ended it.
PID_1 = r"""import os, subprocess, sys
subprocess.Popen(sys.argv[1:], start_new_session=True)
status = 0
while True:
    try:
        status = os.waitstatus_to_exitcode(os.wait()[1])
    except ChildProcessError:
        break
sys.exit(128 - status if status < 0 else status)
"""
# Makes a PID namespace (in a user namespace, where a user who is not root
# may make one) whose /proc is its own, and runs the command as its pid 1.
NAMESPACE = ["unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount-proc"]


def namespace_refused():
    """Why no PID namespace can be made here (a kernel or a policy that
    refuses user namespaces), or None."""
    try:
        done = subprocess.run(NAMESPACE + ["true"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    except OSError as failed:
        return failed.strerror
    return done.stderr.strip() or "status %d" % done.returncode if done.returncode else None


def orphan_of_pid_1(run, released):
    from stop_signals import child
    with child(NAMESPACE + [sys.executable, "-c", PID_1, "sh", "-c", ENDED_AT_START, "sh",
                            os.path.join(run.folder, "program.pid"), ">" + shlex.quote(run.out)] + run.command,
               STOP_SIGNALS, True, env=run.env, stdin=subprocess.DEVNULL, cwd=run.folder) as namespace:
        return reaped(namespace)


def thread_ended(run, released):
    """Started by a thread of this process that ends once the program has
    said it waits."""
    import progress
    started = {}

    def start():
        started["thread"] = threading.get_native_id()
        with open(run.out, "w") as out:
            started["program"] = subprocess.Popen(run.command, env=run.env, stdin=subprocess.DEVNULL, stdout=out,
                                                  cwd=run.folder)
        run.said(started["program"].pid)

    thread = threading.Thread(target=start)
    thread.start()
    thread.join()
    program = started["program"]
    watch = progress.Watch(os.getpid(), *BOUNDS)
    while os.path.exists("/proc/self/task/%d" % started["thread"]) and not watch.spent():
        time.sleep(0.01)
    program.returncode = run.finish(program.pid, released)
    return program.returncode


ROWS = (
    # (what, the start, whether the program ignores SIGHUP, the status wanted)
    ("its starter lives: `echo |` it, typed in an interactive shell", typed_after_echo, False, 0),
    ("its starter ended as it starts, stdout a file", ended_at_start(">{out}"), False, 128 + signal.SIGHUP),
    ("its starter ended as it starts, stdout a pipe none reads", ended_at_start("| true"), False,
     128 + signal.SIGHUP),
    ("its starter ended as it starts, SIGHUP ignored (nohup)", ended_at_start(">{out}"), True, 0),
    ("its starter killed while it runs", killed, False, 128 + signal.SIGHUP),
    ("its starter killed while it runs, SIGHUP ignored (nohup)", killed, True, 0),
    ("the thread that started it ended, its starter living on", thread_ended, False, 0),
    ("it leads a session of its own, its starter living", own_session, False, 0),
    ("its starter ended as it starts, taken in by pid 1, no subreaper", orphan_of_pid_1, False,
     128 + signal.SIGHUP),
)


def programs(test_program):
    """(what, the command): a test program and a script, each waiting to be
    released by the named pipe {release}."""
    return (
        ("a test program", [test_program, "--gtest_filter=TestPrograms.StoppedBySignalsRemoveTheirFolderAndEndByThem"]),
        ("a script", [sys.executable, BOUNDED, str(BOUNDS[0]), str(BOUNDS[1]), "sh", "-c",
                      'exec <"$0"; echo "waiting to be stopped as $PPID"; exec cat >/dev/null', "{release}"]),
    )


def main():
    wrong, skipped = [], 0
    refused = namespace_refused()
    with tempfile.TemporaryDirectory(prefix="starter rule ") as workdir:
        for k, (what, start, nohup, wanted) in enumerate(ROWS):
            if start is orphan_of_pid_1 and refused:
                print("skipped, no PID namespace to be had (%s): %s" % (refused, what))
                skipped += 1
                continue
            for name, program in programs(os.path.abspath(sys.argv[1])):
                folder = os.path.join(workdir, "%d %s" % (k, name))
                os.mkdir(folder)
                run = Run(folder, program, nohup)
                status = start(run, wanted == 0)
                problems = [] if status == wanted else ["status %s, not %d" % (status, wanted)]
                wrong += ["%s, %s: %s" % (name, what, problem) for problem in problems + run.left()]
    for line in wrong:
        print("FAILED: " + line)
    print("%d wrong" % len(wrong) if wrong else "%d starts, each as the rule says" % (2 * (len(ROWS) - skipped)))
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    held = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    sys.path.insert(0, sys.argv[2])
    import early_stop
    early_stop.take(STOP_SIGNALS, held, "starter_rule stopped by %s", "stderr")
    early_stop.run(main)
