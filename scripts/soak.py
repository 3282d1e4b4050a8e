#!/usr/bin/env python3
"""Soak runs: the program plays headless frames on synthetic iNES images.

    scripts/soak.py --program build/tovrik [--frames N] [--images N] [--seed S]
    scripts/soak.py --program build/tovrik --fixed [--frames N]
    scripts/soak.py --play --program build/tovrik --frames N [--seed S]

The default set is --images seeded random images (random PRG and CHR, valid
headers for mappers 0, 1, 4 and 66 in turn). --fixed runs a zero-filled, an
$FF-filled and one seeded random image instead.

--play runs the boot image of the tests (written by the tovrik_boot_image
tool of the same build, or --image-writer) in the program's window (SDL's
dummy video driver, software renderer, turbo), driven by a script: the start
menu's new game, then seeded random pad input (held directions, A and B
presses, Start for pause). It samples TitleMode and GameState at every input
change and takes a screenshot every --shot-interval frames, and ends with
    play: frames=N in_play=M hashes=H misses=K bails=B watchdog=W
(M frames whose sample found TitleMode 0, H distinct screenshots, K missed
addresses outside PLAY_MISS_ALLOWED, B stack-check records, W watchdog
reports). It passes with no signal and no sanitizer report, M at least 90%
of N, H above N / 1000, K = 0, W = 0, and every log within LOG_LIMIT bytes
and the bail trace within BAIL_LIMIT lines.

A run of the image sets passes when the program ends by itself with status 0 (the smoke report)
or 1 (the game's reset returned, or a fatal miss or BRK policy, as a garbage
image may cause). It fails when the program dies by a signal, ends with any
other status, prints a sanitizer report, or outlives its time limit without
a watchdog report. A hang the watchdog answered (more than 10 s of processor
time in one frame) passes and is stopped at the limit. Programs of the
sanitizer build abort at their first report.
"""
import argparse
import glob
import hashlib
import json
import os
import random
import re
import shutil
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


# Play mode. Addresses the game may jump to that are data, not code, with the
# reason (the README's "Not in this build" names them): a miss there is the
# data's, not a missing translation. The boot image leads to none of them.
PLAY_MISS_ALLOWED = {}
LOG_LIMIT = 4 << 20
BAIL_LIMIT = 10000  # the runtime's own cap on bail_trace.log records
SCRIPT_LIMIT = 4000  # the script runner holds 4096 commands
BUTTONS = ("A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT")
# From power-on: Start on the attract screen gives the start menu, Start on
# its first choice starts a new game (frames before each command).
PLAY_PLAN = ((30, "HOLD START"), (3, "RELEASE START"), (20, "HOLD START"), (3, "RELEASE START"))


def play_script(args, shot_dir):
    """The whole run as a script; returns its lines."""
    rng = random.Random(args.seed)
    lines = ["TURBO ON"]
    frame = 0
    next_shot = args.shot_interval

    def wait(n):
        # WAIT n lets n - 1 frames pass.
        nonlocal frame, next_shot
        while n > 0:
            step = min(n, next_shot - frame)
            lines.append("WAIT %d" % (step + 1))
            frame += step
            n -= step
            if frame >= next_shot:
                lines.append("SCREENSHOT %s/shot-%06d.png" % (shot_dir, frame))
                next_shot += args.shot_interval

    for frames, command in PLAY_PLAN:
        wait(frames)
        lines.append(command)
    held = None
    shots_left = args.frames // args.shot_interval
    while frame < args.frames:
        room = SCRIPT_LIMIT - len(lines) - 2 * (shots_left + 2)
        left = args.frames - frame
        length = min(left, rng.randint(8, 72) if room > 40 else left)
        lines.append("DUMP_RAM 01D 3")
        direction = rng.choice((None, "RIGHT", "RIGHT", "LEFT", "UP", "DOWN"))
        if direction != held:
            if held:
                lines.append("RELEASE " + held)
            if direction:
                lines.append("HOLD " + direction)
            held = direction
        pressed = []
        if room > 40:
            for button, chance in (("A", 0.35), ("B", 0.35), ("START", 0.04)):
                if rng.random() < chance and length > 4:
                    pressed.append(button)
        for button in pressed:
            lines.append("HOLD " + button)
        if pressed:
            wait(2)
            for button in pressed:
                lines.append("RELEASE " + button)
            length -= 2
        wait(length)
        shots_left = (args.frames - frame) // args.shot_interval
    lines.append("DUMP_RAM 01D 3")
    lines.append("EXIT 0")
    return lines


def file_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def play(args):
    workdir = tempfile.mkdtemp(prefix="tovrik-play-")
    try:
        return play_in(args, workdir)
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)
        else:
            print("kept %s" % workdir)


def play_in(args, workdir):
    image = os.path.join(workdir, "boot.nes")
    made = subprocess.run([args.image_writer, image], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if made.returncode != 0:
        print("FAILED: %s wrote no image: %s" % (args.image_writer, made.stdout.decode("utf-8", "replace")))
        return 1
    shots = os.path.join(workdir, "shots")
    os.mkdir(shots)
    script = os.path.join(workdir, "play.txt")
    lines = play_script(args, shots)
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out_path = os.path.join(workdir, "stdout.txt")
    err_path = os.path.join(workdir, "stderr.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_RENDER_VSYNC="0")
    env.pop("DISPLAY", None)
    problems = []
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        try:
            done = subprocess.run([args.program, image, "--script", script], cwd=workdir, env=env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=args.timeout)
            status = done.returncode
        except subprocess.TimeoutExpired:
            status = None
            problems.append("no end within %d s" % args.timeout)
    with open(out_path, encoding="utf-8", errors="replace") as f:
        stdout = f.read()
    with open(err_path, encoding="utf-8", errors="replace") as f:
        stderr = f.read()
    for mark in REPORT_MARKS:
        at = stderr.find(mark)
        if at >= 0:
            problems.append("sanitizer report:\n" + stderr[max(0, at - 200):][:3000])
            break
    if status is not None and status < 0:
        problems.append("killed by signal %d" % -status)
    elif status not in (None, 0):
        problems.append("exit status %d\n%s" % (status, stderr[-2000:]))
    ran = re.search(r"\[Script\] EXIT 0 at frame (\d+)", stdout)
    if status == 0 and not ran:
        problems.append("the script did not reach its end")

    # Samples of $1D-$1F: each covers the frames up to the next sample.
    samples = [(m.start(), int(m.group(1), 16)) for m in
               re.finditer(r"DUMP_RAM \$01D-01F:\n  \$01D: ([0-9A-F]{2})", stdout)]
    text = "\n".join(lines)
    waits = [(m.start(), int(m.group(1))) for m in re.finditer(r"^WAIT (\d+)$", text, re.M)]
    in_play = 0
    sample_positions = [m.start() for m in re.finditer(r"^DUMP_RAM 01D 3$", text, re.M)]
    for k, position in enumerate(sample_positions):
        if k >= len(samples):
            break
        end = sample_positions[k + 1] if k + 1 < len(sample_positions) else len(text)
        frames = sum(n - 1 for at, n in waits if position < at < end)
        if samples[k][1] == 0:
            in_play += frames

    digests = set()
    for shot in glob.glob(os.path.join(shots, "*.png")):
        with open(shot, "rb") as f:
            digests.add(hashlib.sha1(f.read()).hexdigest())

    missed = set(int(a, 16) for a in re.findall(r"\[Dispatch\] MISS: no func for \$([0-9A-F]{4})", stdout + stderr))
    misses = sorted(a for a in missed if a not in PLAY_MISS_ALLOWED)
    bail_path = os.path.join(workdir, "bail_trace.log")
    bails = 0
    if os.path.exists(bail_path):
        with open(bail_path, encoding="utf-8", errors="replace") as f:
            bails = max(0, sum(1 for _ in f) - 1)
    watchdog = stderr.count(WATCHDOG_MARK)

    if in_play * 10 < args.frames * 9:
        problems.append("only %d of %d frames in play" % (in_play, args.frames))
    if len(digests) * 1000 <= args.frames:
        problems.append("only %d distinct frame hashes" % len(digests))
    if misses:
        problems.append("dispatch misses at " + ", ".join("$%04X" % a for a in misses))
    if watchdog:
        problems.append("%d watchdog report(s)" % watchdog)
    if bails > BAIL_LIMIT:
        problems.append("%d stack-check records (more than %d)" % (bails, BAIL_LIMIT))
    logs = [out_path, err_path, bail_path] + glob.glob(os.path.join(workdir, ".*.log")) + \
        glob.glob(os.path.join(workdir, "C:", "temp", "*"))
    for log in logs:
        if file_size(log) > LOG_LIMIT:
            problems.append("%s grew to %d bytes" % (os.path.basename(log), file_size(log)))
    for problem in problems:
        print("FAILED: " + problem)
    print("play: frames=%d in_play=%d hashes=%d misses=%d bails=%d watchdog=%d"
          % (args.frames, in_play, len(digests), len(misses), bails, watchdog))
    return 1 if problems else 0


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
    parser.add_argument("--play", action="store_true", help="play the boot image with seeded random input")
    parser.add_argument("--image-writer", help="the boot image writer (default: tests/tovrik_boot_image "
                        "beside the program)")
    parser.add_argument("--shot-interval", type=int, default=100, help="frames between screenshots (--play)")
    parser.add_argument("--keep", action="store_true", help="keep the play run's directory (--play)")
    args = parser.parse_args()
    if args.frames < 1 or args.images < 1 or args.timeout < 1:
        parser.error("--frames, --images and --timeout must be at least 1")
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        parser.error("cannot run %s" % args.program)
    args.program = program
    if args.play:
        if args.shot_interval < 1:
            parser.error("--shot-interval must be at least 1")
        if not args.image_writer:
            args.image_writer = os.path.join(os.path.dirname(program), "tests", "tovrik_boot_image")
        args.image_writer = os.path.abspath(args.image_writer)
        if not os.access(args.image_writer, os.X_OK):
            parser.error("cannot run the image writer %s" % args.image_writer)
        return play(args)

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
