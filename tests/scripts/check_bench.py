#!/usr/bin/env python3
"""Runs every benchmark of a benchmark program and checks that each ran to
its end: the program exits with 0, its stdout is a JSON report that parses,
and that report has a run without error of every benchmark the program lists.

    check_bench.py PROGRAM [OPTION...]
    check_bench.py --runaway PROGRAM --work_bound_cycles=N [OPTION...]

The options go to both runs of PROGRAM (the listing and the timed run), say
a lowered --work_bound_cycles and a short --benchmark_min_time. What the
runtime prints meanwhile goes to stderr and is shown only on failure.

With --runaway the work bound is too low for a benchmark the program lists:
the run must end with status 1 after one line, its last on stderr, that
names the program, that benchmark, the routine and the limit.
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from stop_signals import run_watched  # noqa: E402

# Bounds on a run's work, never on the time it takes: far above a run's
# processor time, and a run that does nothing for this long is blocked.
CPU_SECONDS, IDLE_SECONDS = 300, 30


def bounded(command):
    """subprocess.run of the command, its outputs taken as text; a run that
    spent a bound fails the check."""
    try:
        return run_watched(command, (), CPU_SECONDS, IDLE_SECONDS, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
    except subprocess.TimeoutExpired as given_up:
        sys.exit(f"{' '.join(command)}: given up: it {given_up.watch.why()}")


def run(command):
    done = bounded(command)
    if done.returncode != 0:
        sys.stderr.write(done.stderr[-4000:])
        sys.exit(f"{' '.join(command)}: exit status {done.returncode}")
    return done.stdout


def check_runaway(command, listed):
    limit = next((arg.split("=", 1)[1] for arg in command if arg.startswith("--work_bound_cycles=")), None)
    if limit is None:
        sys.exit("--runaway wants --work_bound_cycles=N")
    done = bounded(command + ["--benchmark_format=json"])
    lines = done.stderr.splitlines()
    last = lines[-1] if lines else ""
    said = re.fullmatch(re.escape(command[0]) + r": (\S+): (func_\w+) runs away: \d+ cycles without returning "
                        r"\(running [^)]*\2\), past the work bound of " + re.escape(limit) + " cycles", last)
    failures = []
    if done.returncode != 1:
        failures.append(f"exit status {done.returncode}, not 1")
    if not said or said.group(1) not in listed:
        failures.append(f"last line on stderr: {last!r}")
    if sum("runs away" in line for line in lines) != 1:
        failures.append("not one line for the runaway")
    if failures:
        sys.stderr.write(done.stderr[-4000:])
        sys.exit("\n".join(failures))
    print(f"{said.group(1)} ran away past {limit} cycles in {said.group(2)}, reported on one line")


def main():
    runaway = sys.argv[1:2] == ["--runaway"]
    command = sys.argv[2:] if runaway else sys.argv[1:]
    if not command:
        sys.exit(__doc__)
    listed = run(command + ["--benchmark_list_tests=true"]).split()
    if runaway:
        check_runaway(command, listed)
        return
    if not listed:
        sys.exit("no benchmark listed")
    report = json.loads(run(command + ["--benchmark_format=json"]))
    runs = {entry["name"]: entry for entry in report["benchmarks"]}
    failures = [f"{name}: not in the report" for name in listed if name not in runs]
    failures += [f"{name}: {entry.get('error_message', 'error')}" for name, entry in runs.items()
                 if entry.get("error_occurred")]
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(listed)} benchmarks ran to their end")


if __name__ == "__main__":
    main()
