#!/usr/bin/env python3
"""Soak runs: the program plays headless frames on synthetic iNES images.

    scripts/soak.py --program build/tovrik [--frames N] [--images N] [--seed S]
    scripts/soak.py --program build/tovrik --fixed [--frames N]

The default set is --images seeded random images (random PRG and CHR, valid
headers for mappers 0, 1, 4 and 66 in turn). --fixed runs a zero-filled, an
$FF-filled and one seeded random image instead.

A run passes when the program ends by itself with status 0 (the smoke report)
or 1 (the game's reset returned, or a fatal miss or BRK policy, as a garbage
image may cause). It fails when the program dies by a signal, ends with any
other status, prints a sanitizer report, or outlives its time limit without
a watchdog report. A hang the watchdog answered (more than 10 s of processor
time in one frame) passes and is stopped at the limit. Programs of the
sanitizer build abort at their first report.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

PRG_BANK = 16384
CHR_BANK = 8192
MAPPERS = (0, 1, 4, 66)
# Bank counts each mapper's header may carry: (PRG choices, CHR choices).
BANKS = {
    0: ((1, 2), (1,)),
    1: ((2, 4, 8, 16), (0, 1, 2, 4, 8)),
    4: ((2, 4, 8, 16, 32), (0, 8, 16, 32)),
    66: ((2, 4, 8), (1, 2, 4)),
}
WATCHDOG_MARK = "=== WATCHDOG: Frame"
REPORT_MARKS = ("AddressSanitizer", "UndefinedBehaviorSanitizer", "LeakSanitizer", "runtime error:")


def header(prg_banks, chr_banks, mapper, vertical):
    flags6 = ((mapper & 0x0F) << 4) | (1 if vertical else 0)
    flags7 = mapper & 0xF0
    return b"NES\x1a" + bytes([prg_banks, chr_banks, flags6, flags7]) + bytes(8)


def random_image(seed, mapper):
    rng = random.Random(seed)
    prg_choices, chr_choices = BANKS[mapper]
    prg_banks = rng.choice(prg_choices)
    chr_banks = rng.choice(chr_choices)
    body = rng.randbytes(prg_banks * PRG_BANK + chr_banks * CHR_BANK)
    return header(prg_banks, chr_banks, mapper, rng.random() < 0.5) + body


def filled_image(byte):
    return header(8, 0, 1, False) + bytes([byte]) * (8 * PRG_BANK)


def image_set(args):
    if args.fixed:
        return [("zero", filled_image(0x00)), ("ff", filled_image(0xFF)),
                ("random-%d" % args.seed, random_image(args.seed, 1))]
    images = []
    for k in range(args.images):
        mapper = MAPPERS[k % len(MAPPERS)]
        seed = args.seed + k
        images.append(("seed-%d-mapper-%d" % (seed, mapper), random_image(seed, mapper)))
    return images


def run_one(args, name, image, workdir):
    path = os.path.join(workdir, name + ".nes")
    with open(path, "wb") as f:
        f.write(image)
    rundir = os.path.join(workdir, name)
    os.mkdir(rundir)
    report = os.path.join(rundir, "smoke.json")
    command = [args.program, path, "--smoke", str(args.frames), "--smoke-output", report]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    try:
        done = subprocess.run(command, cwd=rundir, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=args.timeout)
    except subprocess.TimeoutExpired as hang:
        err = (hang.stderr or b"").decode("utf-8", "replace")
        if WATCHDOG_MARK in err and not any(mark in err for mark in REPORT_MARKS):
            return "ok hang answered by the watchdog, stopped after %d s" % args.timeout
        return "no end within %d s and no watchdog report" % args.timeout
    err = done.stderr.decode("utf-8", "replace")
    for mark in REPORT_MARKS:
        if mark in err:
            tail = err[err.find(mark) - 200 if err.find(mark) > 200 else 0:][:3000]
            return "sanitizer report:\n" + tail
    if done.returncode < 0:
        return "killed by signal %d\n%s" % (-done.returncode, err[-2000:])
    if done.returncode not in (0, 1):
        return "exit status %d\n%s" % (done.returncode, err[-2000:])
    frames = "none"
    if os.path.exists(report):
        try:
            with open(report, encoding="utf-8", errors="replace") as f:
                frames = str(json.load(f).get("frames_run", "?"))
        except ValueError:
            return "unreadable smoke report"
    return "ok status %d, report frames %s" % (done.returncode, frames)


SELF_TEST_CASES = (
    # (program body, passes)
    ("exit 0", True),
    ("exit 1", True),
    ("exit 2", False),
    ("kill -SEGV $$", False),
    ("echo '==1==ERROR: AddressSanitizer: stack-overflow' >&2; exit 1", False),
    ("echo 'x.cpp:3:5: runtime error: signed integer overflow' >&2; exit 1", False),
    ("echo '=== WATCHDOG: Frame 7 exceeded 10.2s ===' >&2; exec sleep 30", True),
    ("exec sleep 30", False),
)


def self_test():
    """Runs stand-in programs through run_one: each verdict must be the expected one."""
    wrong = 0
    with tempfile.TemporaryDirectory(prefix="tovrik-soak-test-") as workdir:
        for k, (body, passes) in enumerate(SELF_TEST_CASES):
            program = os.path.join(workdir, "program-%d.sh" % k)
            with open(program, "w") as f:
                f.write("#!/bin/sh\n" + body + "\n")
            os.chmod(program, 0o755)
            args = argparse.Namespace(program=program, frames=1, timeout=2)
            result = run_one(args, "case-%d" % k, filled_image(0), workdir)
            if result.startswith("ok") != passes:
                wrong += 1
                print("wrong verdict for %r: %s" % (body, result))
    print("%d wrong verdict(s)" % wrong if wrong else "every verdict as expected")
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the program to run (tovrik or a test build of it)")
    parser.add_argument("--frames", type=int, default=100000, help="headless frames per image")
    parser.add_argument("--images", type=int, default=20, help="number of random images")
    parser.add_argument("--seed", type=int, default=1, help="seed of the first image")
    parser.add_argument("--timeout", type=int, default=600, help="seconds a run may take")
    parser.add_argument("--fixed", action="store_true", help="zero, $FF and one random image")
    args = parser.parse_args()
    if args.frames < 1 or args.images < 1 or args.timeout < 1:
        parser.error("--frames, --images and --timeout must be at least 1")
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        parser.error("cannot run %s" % args.program)
    args.program = program

    failures = 0
    with tempfile.TemporaryDirectory(prefix="tovrik-soak-") as workdir:
        for name, image in image_set(args):
            result = run_one(args, name, image, workdir)
            ok = result.startswith("ok")
            failures += 0 if ok else 1
            print("%-24s %s" % (name, result if ok else "FAILED: " + result), flush=True)
    print("%d run(s) failed" % failures if failures else "all runs passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
