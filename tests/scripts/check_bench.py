#!/usr/bin/env python3
"""Runs every benchmark of a benchmark program and checks that each ran to
its end: the program exits with 0, its stdout is a JSON report that parses,
and that report has a run without error of every benchmark the program lists.

    check_bench.py PROGRAM [OPTION...]

The options go to both runs of PROGRAM (the listing and the timed run), say
a lowered --work_bound_cycles and a short --benchmark_min_time. What the
runtime prints meanwhile goes to stderr and is shown only on failure.
"""
import json
import subprocess
import sys


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr[-4000:])
        sys.exit(f"{' '.join(command)}: exit status {done.returncode}")
    return done.stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = sys.argv[1:]
    listed = run(command + ["--benchmark_list_tests=true"]).split()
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
