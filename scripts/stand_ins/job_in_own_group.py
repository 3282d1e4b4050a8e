"""Starts "sleep infinity" as a build tool starts a job, in a process group of
its own (with $STAND_IN_SESSION set, in a session of its own, as setsid
starts one), and ends once the job has run its exec (the job is left to
init, or to a subreaper above it), with "PARENT JOB" (the process ids of
its parent and of the job) appended to the file named last.

    job_in_own_group.py FILE"""
import os
import sys

r, w = os.pipe()
pid = os.fork()
if pid == 0:
    if os.environ.get("STAND_IN_SESSION"):
        os.setsid()
    else:
        os.setpgid(0, 0)
    os.execvp("sleep", ["sleep", "infinity"])
os.close(w)
os.read(r, 1)  # nothing: the job's end of the pipe closes at its exec
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # the job has run its exec, in its own group or session
with open(sys.argv[1], "a") as f:
    f.write("%d %d\n" % (os.getppid(), pid))
