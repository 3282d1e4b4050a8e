#!/usr/bin/env python3
"""Soak runs: the program plays headless frames on synthetic iNES images.

    scripts/soak.py --program build/tovrik [--frames N] [--images N] [--seed S]
    scripts/soak.py --program build/tovrik --fixed [--frames N]
    scripts/soak.py --play --program build-test/tovrik --frames N [--seed S]

The default set is --images seeded random images (random PRG and CHR, valid
headers for mappers 0, 1, 4 and 66 in turn). --fixed runs a zero-filled, an
$FF-filled and one seeded random image instead. Every image carries the
words the game starts by (its per-bank table at $C51F and the interrupt
vectors) in each PRG bank, so the game's routines run on the rest.

--play runs the boot image of the tests (written by the tovrik_boot_image
tool of the same build, or --image-writer: a tree built with the tests,
such as ./test.sh's build-test, not run.sh's build) in the program's window
(SDL's dummy video driver, software renderer, turbo), driven by scripts: each
program run starts from power-on, picks a new game from the start menu and
plays it for up to 20,000 frames with seeded random pad input to its last
frame (held directions, mostly right on the way out and mostly left on the
way back, A presses, B held through some steps, Start pressed twice for a
short pause with the player standing, no pause while a game starts); the
runs follow each other until N frames are played. It samples TitleMode,
GameState and the map cell at every input change, takes a screenshot every
--shot-interval frames, and ends with
    play: frames=N in_play=M paused=P hashes=H misses=K bails=B watchdog=W
(M frames whose sample found TitleMode 0 and the game not paused, P paused
frames, H distinct screenshots, K missed addresses outside
PLAY_MISS_ALLOWED, B stack-check records, W watchdog reports). It passes
with no signal and no sanitizer report, M at least half of N, P at most a
third of N, H above N / 1000, K = 0, W = 0, no diagnostic line (any stderr
line, a STDOUT_DIAGNOSTIC line on stdout) that STDERR_ALLOWED or
PLAY_MISS_ALLOWED does not name, every room of the image visited and the door passed in
each whole 20,000-frame run, every log within LOG_LIMIT bytes and the bail
trace within BAIL_LIMIT lines.

A run of the image sets passes when the program ends by itself with status
0 after all its frames or 1 (the game's reset returned, or a fatal miss or
BRK policy, as a garbage image may cause), and leaves its smoke report; its
line gives the frames the report counts. It fails when the program dies by
a signal, ends with any other status or without its report, prints a
sanitizer report, or reaches its limit without a watchdog report. The
limit (--timeout N) counts the run's work, not the time it takes on a busy
machine: a run is stopped once it has used N seconds of processor time, or
once it has used none for N seconds on end (blocked); a play soak's runs
share the N seconds of processor time, and its image writer has the same
limit of its own. A hang the watchdog answered (more
than 10 s of processor time in one frame) passes and is stopped at the
limit. Programs of the sanitizer build abort at
their first report.

Every soak ends with its verdict on the last line, "soak passed: 0 failures"
or "soak failed: N failures" (the runs that failed, or the problems a play
soak found), and exits with 0 or 1 to match. A soak stopped by SIGHUP,
SIGINT, SIGQUIT or SIGTERM ends the program it runs (also one it is starting as the
signal comes) and every program that one started (the soak keeps them
below itself, a subreaper, and ends them whole: asked to end, killed if
they do not; one that ignores SIGTERM is killed at once), removes its folder (a signal during
a removal is taken once it is done), ends with "soak stopped by SIGTERM"
(the signal's name, dropped where stdout cannot take it at once) and exits
with 128 + the signal's number, from its first line to its last
instruction (the first signal to come is the one named, later ones are
ignored while it ends; the end of its starter counts as SIGHUP). At its end, stopped
or not, every program still below it is ended the same way (a job that
started a session of its own too). Values it cannot keep to (--frames past
the program's --smoke, a play soak's --frames too few for its in-play
check, a --timeout below 1 second, a --seed too long for an image's file
name, a --shot-interval too long for the distinct-frame check, a program
the kernel cannot run, found as its first run starts) are refused with one
line and status 2.
"""

# The stop signals are held from this line on, before anything is loaded,
# and end a soak with its stop line from then to its last instruction
# (early_stop).
import _signal
STOP_SIGNALS = (_signal.SIGHUP, _signal.SIGINT, _signal.SIGQUIT, _signal.SIGTERM)
HELD = _signal.pthread_sigmask(_signal.SIG_BLOCK, STOP_SIGNALS)
import early_stop  # noqa: E402

STOP_LINE = "soak stopped by %s"
early_stop.take(STOP_SIGNALS, HELD, STOP_LINE, "stdout")


import argparse
import contextlib
import glob
import hashlib
import json
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tracemalloc

import progress
from script_args import OneLineParser, printable
from stop_selftest import (JOB_IN_OWN_GROUP, case_in_own_process, drained, full_pipe, signal_to_send, start_cut_by,
                           still_running, stop_signals_blocked, stop_taken, stopped_outside_main, stops_together)
from stop_signals import Stopped, child, run_watched, undone_on_exit, unstopped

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
# The program's --smoke takes 1-2147483647 frames.
FRAMES_MAX = 2147483647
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


# The words the game starts by: its per-bank table at $C51F (the routine
# each bank request enters, banks 0-5) and the NMI, RESET and IRQ vectors at
# $FFFA. Without them the reset routine's first bank request jumps through
# random bytes to an address without a routine and the run ends at frame 0.
START_WORDS = ((0x051F, (0xC531, 0xC552, 0xC583, 0xC590, 0xC5B6, 0xC5C3)),
               (0x3FFA, (0xC0D9, 0xFFB0, 0xFFB0)))


def with_start_words(image):
    """The image with START_WORDS in each of its 16 KB PRG banks, so that
    they are in place whichever bank a mapper puts at $C000: the game's
    routines then run on the image's random data."""
    image = bytearray(image)
    for bank in range(image[4]):
        for offset, words in START_WORDS:
            at = 16 + bank * PRG_BANK + offset
            image[at:at + 2 * len(words)] = b"".join(w.to_bytes(2, "little") for w in words)
    return bytes(image)


def image_name(seed, mapper):
    """The name of a seeded image (mapper None: the random one of --fixed);
    its file is the name and ".nes"."""
    return "random-%d" % seed if mapper is None else "seed-%d-mapper-%d" % (seed, mapper)


NAME_MAX = 255  # bytes of a file name


def image_set(args):
    """The soak's images, (name, bytes), each built when it is asked for:
    one is held at a time, whatever --images says."""
    if args.fixed:
        yield "zero", with_start_words(filled_image(0x00))
        yield "ff", with_start_words(filled_image(0xFF))
        yield image_name(args.seed, None), with_start_words(random_image(args.seed, 1))
        return
    for k in range(args.images):
        mapper = MAPPERS[k % len(MAPPERS)]
        seed = args.seed + k
        yield image_name(seed, mapper), with_start_words(random_image(seed, mapper))


class CannotRun(Exception):
    """A program the soak cannot run: its exec failed (a file that is no
    program, a script whose interpreter is missing)."""


def run_program(command, *args, **kwargs):
    """run_watched for a program the soak runs: CannotRun, with the line
    that says so, where its exec fails."""
    try:
        return run_watched(command, *args, **kwargs)
    except OSError as failed:
        if failed.filename != command[0]:
            raise
        raise CannotRun("cannot run %s: %s" % (printable(command[0]), failed.strerror)) from None


def run_one(args, name, image, workdir):
    """The verdict of one run; its image and folder are removed after it."""
    path = os.path.join(workdir, name + ".nes")
    rundir = os.path.join(workdir, name)
    try:
        with open(path, "wb") as f:
            f.write(image)
        os.mkdir(rundir)
        return judge_one(args, path, rundir)
    finally:
        remove_path(rundir)
        remove_path(path)


def judge_one(args, path, rundir):
    report = os.path.join(rundir, "smoke.json")
    command = [args.program, path, "--smoke", str(args.frames), "--smoke-output", report]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    try:
        done = run_program(command, STOP_SIGNALS, args.timeout, args.timeout, group=True, cwd=rundir, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except subprocess.TimeoutExpired as hang:
        err = (hang.stderr or b"").decode("utf-8", "replace")
        if WATCHDOG_MARK in err and not any(mark in err for mark in REPORT_MARKS):
            return "ok hang answered by the watchdog, stopped: it %s" % hang.watch.why()
        return "no end (it %s) and no watchdog report" % hang.watch.why()
    err = done.stderr.decode("utf-8", "replace")
    for mark in REPORT_MARKS:
        if mark in err:
            tail = err[err.find(mark) - 200 if err.find(mark) > 200 else 0:][:3000]
            return "sanitizer report:\n" + tail
    if done.returncode < 0:
        return "killed by signal %d\n%s" % (-done.returncode, err[-2000:])
    if done.returncode not in (0, 1):
        return "exit status %d\n%s" % (done.returncode, err[-2000:])
    # The program writes its report whichever way the run ends: a run
    # without one did not run as it says.
    try:
        with open(report, encoding="utf-8", errors="replace") as f:
            frames = json.load(f).get("frames_run")
    except OSError:
        return "status %d and no smoke report\n%s" % (done.returncode, err[-2000:])
    except (ValueError, AttributeError):
        return "status %d and an unreadable smoke report" % done.returncode
    if not isinstance(frames, int) or isinstance(frames, bool) or not 0 <= frames <= args.frames:
        return "status %d and a smoke report of %r frames" % (done.returncode, frames)
    if done.returncode == 0 and frames != args.frames:
        return "status 0 after %d of %d frames" % (frames, args.frames)
    return "ok status %d, %d frames played" % (done.returncode, frames)


# Play mode. Addresses the game may jump to that are data, not code, with the
# reason (docs/not-built.md names them): a miss there is the
# data's, not a missing translation. The boot image leads to none of them.
PLAY_MISS_ALLOWED = {}
LOG_LIMIT = 4 << 20
BAIL_LIMIT = 10000  # the runtime's own cap on bail_trace.log records
SCRIPT_LIMIT = 4000  # the script runner holds 4096 commands
# The boot image's map: one row of five rooms; the door stands between map
# columns 3 and 4. Each program run plays one game from power-on for
# RUN_FRAMES frames (a script of the whole run fits the runner's table, and
# every run starts a game afresh, death and game over included). Each run
# visits every room and goes through the door at least once.
RUN_FRAMES = 20000
# From power-on: Start on the attract screen gives the start menu, Start on
# its first choice starts a new game (frames before each command).
PLAY_PLAN = ((30, "HOLD START"), (3, "RELEASE START"), (20, "HOLD START"), (3, "RELEASE START"))
# None of these frames is in play: a play soak of one program run needs
# twice as many frames for half of them to be (longer ones clear it by far).
MENU_FRAMES = sum(frames for frames, _ in PLAY_PLAN)
# Each sample dumps TitleMode ($1D) to MapColumn ($50).
SAMPLE_FIRST, SAMPLE_LAST = 0x1D, 0x50
TITLE_MODE, GAME_STATE, MAP_ROW, MAP_COLUMN = 0x1D, 0x1E, 0x4F, 0x50
GAME_PLAY, GAME_PAUSED = 3, 5
PLAY_ROOMS = frozenset((0, column) for column in range(5))
DOOR_ROOMS = frozenset(((0, 3), (0, 4)))
# The stderr lines a play soak may print: the documented caps of its logs.
# Any other line (a guard that fired, an entry a body does not serve, a
# watchdog report, a sanitizer report) fails it.
STDERR_ALLOWED = (
    re.compile(r"\[runtime\] bail_trace\.log holds \d+ records; no more are written this run"),
    re.compile(r"\[Mapper\] \S+ holds \d+ rows; no more are written this run"),
)
# The runtime's diagnostics on stdout: a BRK executed, a jump to an address
# without a routine (the miss and its log line), an inline dispatch miss, a
# coroutine's stack mismatch. Each fails a play soak, but a miss at an
# address of PLAY_MISS_ALLOWED.
STDOUT_DIAGNOSTIC = re.compile(r"\[(?:BRK|Dispatch|coroutine)\] ")
MISS_LINE = re.compile(r"\[Dispatch\] (?:MISS: no func for \$|NEW miss logged: extra_func \d+ 0x)([0-9A-F]{4})")
# The walk goes out (mostly right, to the door, shooting it open) and back
# (mostly left) in legs of LEG_FRAMES frames: weights of the held direction.
LEGS = (
    (("RIGHT", 12), ("LEFT", 2), ("UP", 1), ("DOWN", 1), (None, 2)),
    (("LEFT", 12), ("RIGHT", 2), ("UP", 1), ("DOWN", 1), (None, 2)),
)
LEG_FRAMES = (1500, 5000)
# Chances of a press (A, a jump) in one input step, of fire (B) held through
# the step, and of a pause: Start, PAUSE_FRAMES frames, Start again.
PRESS_CHANCES = (("A", 0.3),)
FIRE_CHANCE = 0.5
PAUSE_CHANCE = 0.1
PAUSE_FRAMES = (8, 30)
# Start is ignored while a new game's start sequence runs (about 400 frames
# after the start menu, about 700 after Start on the password display that
# follows a game over): a pause begun in it would pause the game for good at
# its second Start. The only Starts of a run are the start menu's and the
# pauses' pairs, so no pause comes within PAUSE_AFTER frames of the run's
# start or of the end of the pause before it: a Start that begins a game is
# followed by none until that game is in play.
PAUSE_AFTER = 1000
# While the view scrolls, one pass of the game's main loop can span two pad
# reads, and a Start pressed in the first is lost (the second reads no new
# press): the pause would then begin at the pair's second Start and last.
# So the player stands still for STILL_FRAMES frames before a pause.
STILL_FRAMES = 16


class Walk:
    """The seeded input of a whole play run, handed out one program run at a time."""

    def __init__(self, args, shot_dir):
        self.rng = random.Random(args.seed)
        self.frames = args.frames
        self.shot_interval = args.shot_interval
        self.shot_dir = shot_dir
        self.frame = 0
        self.next_shot = args.shot_interval
        self.leg = 0  # index into LEGS
        self.leg_left = 0  # frames until the walk turns

    def script(self):
        """Lines of the next program run's script and the [start frame,
        frames] of each of its samples: a new game from the start menu, then
        random input up to the run's last frame."""
        rng = self.rng
        lines = ["TURBO ON"]
        spans = []
        run_start = self.frame
        end = min(self.frames, self.frame + RUN_FRAMES)
        self.leg, self.leg_left = 0, rng.randint(*LEG_FRAMES)

        def wait(n):
            # WAIT n lets n - 1 frames pass; a screenshot follows the wait
            # that passes its frame.
            lines.append("WAIT %d" % (n + 1))
            self.frame += n
            if spans:
                spans[-1][1] += n
            if self.frame >= self.next_shot:
                lines.append('SCREENSHOT "%s/shot-%06d.png"' % (self.shot_dir, self.frame))
                while self.next_shot <= self.frame:
                    self.next_shot += self.shot_interval

        def sample():
            lines.append("DUMP_RAM %03X %X" % (SAMPLE_FIRST, SAMPLE_LAST - SAMPLE_FIRST + 1))
            spans.append([self.frame, 0])

        def press(buttons, frames=2):
            for button in buttons:
                lines.append("HOLD " + button)
            wait(frames)
            for button in buttons:
                lines.append("RELEASE " + button)

        for frames, command in PLAY_PLAN:
            wait(frames)
            lines.append(command)
        held = None
        quiet_until = run_start + PAUSE_AFTER
        while self.frame < end:
            sample()
            length = min(end - self.frame, rng.randint(8, 72))
            if self.leg_left <= 0:
                self.leg = 1 - self.leg
                self.leg_left = rng.randint(*LEG_FRAMES)
            self.leg_left -= length
            directions, weights = zip(*LEGS[self.leg])
            direction = rng.choices(directions, weights)[0]
            if direction != held:
                if held:
                    lines.append("RELEASE " + held)
                if direction:
                    lines.append("HOLD " + direction)
                held = direction
            pressed = [button for button, chance in PRESS_CHANCES if rng.random() < chance]
            # Fire is held through the step, as a player holds it while
            # walking up to the enemy or the door: the game fires again at
            # each auto-repeat of the button.
            fire = rng.random() < FIRE_CHANCE
            if fire:
                lines.append("HOLD B")
            if pressed and length > 4:
                press(pressed)
                length -= 2
            if rng.random() < PAUSE_CHANCE and self.frame >= quiet_until:
                pause = min(rng.randint(*PAUSE_FRAMES), end - self.frame - length - 4 - STILL_FRAMES)
                if pause > 0:
                    if held:
                        lines.append("RELEASE " + held)
                        held = None
                    wait(STILL_FRAMES)
                    press(["START"])
                    sample()
                    wait(pause)
                    press(["START"])
                    sample()
                    quiet_until = self.frame + PAUSE_AFTER
            wait(length)
            if fire:
                lines.append("RELEASE B")
        sample()
        lines.append("EXIT 0")
        if len(lines) > SCRIPT_LIMIT:
            raise RuntimeError("a run's script holds %d commands" % len(lines))
        return lines, spans, self.frame - run_start


def read_samples(stdout):
    """The bytes of each DUMP_RAM of a run's stdout, in order."""
    samples = []
    for dump in re.finditer(r"DUMP_RAM \$%03X-%03X:\n((?:  \$[0-9A-F]{3}:[ 0-9A-F]*\n)+)" % (SAMPLE_FIRST, SAMPLE_LAST),
                            stdout):
        text = re.sub(r"\$[0-9A-F]{3}:", "", dump.group(1))
        samples.append(bytes.fromhex(text))
    return samples


def judge_play(frames, samples, stderr):
    """Counts and problems of a play run from its samples ([start frame,
    frames] and the dumped bytes of each) and all of its stderr."""
    in_play = paused = 0
    blocks = frames // RUN_FRAMES
    rooms = [set() for _ in range(blocks)]
    passages = [0] * blocks
    block_before = room_before = None
    for (start, length), ram in samples:
        title, state = ram[TITLE_MODE - SAMPLE_FIRST], ram[GAME_STATE - SAMPLE_FIRST]
        if title == 0 and state == GAME_PAUSED:
            paused += length
        elif title == 0:
            in_play += length
        # The last sample of a run covers no frame; each run starts afresh.
        if title or state != GAME_PLAY or not length:
            continue
        room = (ram[MAP_ROW - SAMPLE_FIRST], ram[MAP_COLUMN - SAMPLE_FIRST])
        block = start // RUN_FRAMES
        if block != block_before:
            block_before, room_before = block, None
        if block < blocks:
            rooms[block].add(room)
            if room_before != room and {room_before, room} == DOOR_ROOMS:
                passages[block] += 1
        room_before = room
    problems = []
    if paused * 3 > frames:
        problems.append("%d of %d frames paused (more than a third)" % (paused, frames))
    if in_play * 2 < frames:
        problems.append("only %d of %d frames in play" % (in_play, frames))
    for block in range(blocks):
        span = "frames %d-%d" % (block * RUN_FRAMES, (block + 1) * RUN_FRAMES - 1)
        missing = sorted(PLAY_ROOMS - rooms[block])
        if missing:
            problems.append("%s never visit map %s" % (span, ", ".join("row %d column %d" % room
                                                                           for room in missing)))
        if not passages[block]:
            problems.append("%s never go through the door" % span)
    watchdog = stderr.count(WATCHDOG_MARK)
    if watchdog:
        problems.append("%d watchdog report(s)" % watchdog)
    return in_play, paused, watchdog, problems


def unlisted_diagnostics(stdout, stderr):
    """The diagnostic lines of a run that the allow-lists do not name."""
    def allowed(line):
        miss = MISS_LINE.search(line)
        if miss:
            return int(miss.group(1), 16) in PLAY_MISS_ALLOWED
        return any(pattern.fullmatch(line) for pattern in STDERR_ALLOWED)

    lines = [line for line in stdout.splitlines() if STDOUT_DIAGNOSTIC.search(line)]
    lines += [line for line in stderr.splitlines() if line.strip()]
    return [line for line in lines if not allowed(line)]


def judge_run(status, stdout, stderr, end_frame, sample_count):
    """Problems of one program run of a play soak: status None when it was
    stopped at the time limit."""
    problems = []
    unlisted = unlisted_diagnostics(stdout, stderr)
    if unlisted:
        problems.append("%d diagnostic line(s) outside the allow-list, first:\n%s"
                        % (len(unlisted), "\n".join(unlisted[:10])))
    for mark in REPORT_MARKS:
        at = stderr.find(mark)
        if at >= 0:
            problems.append("sanitizer report:\n" + stderr[max(0, at - 200):][:3000])
            break
    if status is not None and status < 0:
        problems.append("killed by signal %d" % -status)
    elif status not in (None, 0):
        problems.append("exit status %d\n%s" % (status, stderr[-2000:]))
    if status == 0:
        ended = re.search(r"\[Script\] EXIT 0 at frame (\d+)", stdout)
        if not ended or int(ended.group(1)) != end_frame:
            problems.append("the script did not reach its end at frame %d" % end_frame)
        dumped = len(read_samples(stdout))
        if dumped != sample_count:
            problems.append("%d of its %d samples dumped" % (dumped, sample_count))
    return problems


def file_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def verdict(failures):
    """The soak's last line, and its exit status."""
    print("soak %s: %d failure%s" % ("failed" if failures else "passed", failures, "" if failures == 1 else "s"))
    return 1 if failures else 0


def play(args):
    with work_folder("tovrik-play-", keep=args.keep) as workdir:
        failures = play_in(args, workdir)
    return verdict(failures)


def play_in(args, workdir):
    """Plays the boot image; the number of problems found."""
    image = os.path.join(workdir, "boot.nes")
    try:
        made = run_program([args.image_writer, image], STOP_SIGNALS, args.timeout, args.timeout, group=True,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except subprocess.TimeoutExpired as hang:
        print("FAILED: %s wrote no image: no end (it %s)" % (args.image_writer, hang.watch.why()))
        return 1
    if made.returncode != 0:
        print("FAILED: %s wrote no image: %s" % (args.image_writer, made.stdout.decode("utf-8", "replace")))
        return 1
    # The runs work in workdir, where the program puts a relative SCREENSHOT
    # name below C:/temp/: the scripts name the screenshots so, and a script
    # word (127 bytes at most, no quote) holds the name whatever the path of
    # TMPDIR. (C:/temp also has each run write its two trace files, checked
    # with the logs below.)
    shots = os.path.join(workdir, "C:", "temp", "shots")
    os.makedirs(shots)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_RENDER_VSYNC="0")
    env.pop("DISPLAY", None)
    walk = Walk(args, os.path.basename(shots))
    used = 0.0  # processor seconds of the runs so far
    problems = []
    samples = []
    stderr_all = []
    missed = set()
    bails = 0
    run = 0
    while walk.frame < args.frames and not problems:
        name = "run-%03d" % run
        lines, spans, run_frames = walk.script()
        script = os.path.join(workdir, name + ".txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        out_path = os.path.join(workdir, name + ".out")
        err_path = os.path.join(workdir, name + ".err")
        command = [args.program, image, "--script", script]
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            try:
                done = run_program(command, STOP_SIGNALS, args.timeout - used, args.timeout, group=True,
                                   cwd=workdir,
                                   env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
                status = done.returncode
                used += done.watch.seconds()
            except subprocess.TimeoutExpired as hang:
                status = None
                problems.append("%s: no end (it %s; the soak's runs share %d s)"
                                % (name, hang.watch.why(), args.timeout))
        with open(out_path, encoding="utf-8", errors="replace") as f:
            stdout = f.read()
        with open(err_path, encoding="utf-8", errors="replace") as f:
            stderr = f.read()
        stderr_all.append(stderr)
        problems += ["%s: %s" % (name, problem)
                     for problem in judge_run(status, stdout, stderr, run_frames, len(spans))]
        dumps = read_samples(stdout)
        samples += list(zip(spans, dumps))
        missed |= set(int(a, 16) for a in MISS_LINE.findall(stdout + stderr))
        bail_path = os.path.join(workdir, "bail_trace.log")
        if os.path.exists(bail_path):
            with open(bail_path, encoding="utf-8", errors="replace") as f:
                records = max(0, sum(1 for _ in f) - 1)
            os.remove(bail_path)
            bails += records
            if records > BAIL_LIMIT:
                problems.append("%s: %d stack-check records (more than %d)" % (name, records, BAIL_LIMIT))
        logs = [out_path, err_path] + glob.glob(os.path.join(workdir, ".*.log")) + \
            glob.glob(os.path.join(workdir, "C:", "temp", "*"))
        for log in logs:
            if file_size(log) > LOG_LIMIT:
                problems.append("%s grew to %d bytes" % (os.path.basename(log), file_size(log)))
        run += 1

    stderr = "".join(stderr_all)
    # A soak that stopped early is judged on the frames it played.
    played = args.frames if not problems else samples[-1][0][0] if samples else 0
    in_play, paused, watchdog, judged = judge_play(played, samples, stderr)
    problems += judged
    digests = set()
    for shot in glob.glob(os.path.join(shots, "*.png")):
        with open(shot, "rb") as f:
            digests.add(hashlib.sha1(f.read()).hexdigest())
    misses = sorted(a for a in missed if a not in PLAY_MISS_ALLOWED)
    if len(digests) * 1000 <= args.frames:
        problems.append("only %d distinct frame hashes" % len(digests))
    for problem in problems:
        print("FAILED: " + problem)
    print("play: frames=%d in_play=%d paused=%d hashes=%d misses=%d bails=%d watchdog=%d"
          % (args.frames, in_play, paused, len(digests), len(misses), bails, watchdog))
    return len(problems)


# A stand-in that hangs (blocked, using no processor time) is stopped at the
# limit HANG_LIMIT; the others, and the soaks run on them, end by
# themselves, far below RUN_LIMIT seconds of processor time, and are given
# up only after RUN_LIMIT seconds without moving: a busy machine can hold
# a process in the kernel (state D) for seconds, which must not flip a
# verdict.
HANG = "exec sleep infinity"
HANG_LIMIT, RUN_LIMIT = 10, 120
# A stand-in's smoke report of N frames: the program is run as
# "PROGRAM IMAGE --smoke FRAMES --smoke-output REPORT".
REPORT = "printf '{\"frames_run\": %s}\\n' "
SELF_TEST_CASES = (
    # (program body, passes)
    (REPORT + '"$3" >"$5"; exit 0', True),
    (REPORT + '0 >"$5"; exit 1', True),
    ("exit 2", False),
    ("kill -SEGV $$", False),
    ("echo '==1==ERROR: AddressSanitizer: stack-overflow' >&2; exit 1", False),
    ("echo 'x.cpp:3:5: runtime error: signed integer overflow' >&2; exit 1", False),
    ("echo '=== WATCHDOG: Frame 7 exceeded 10.2s ===' >&2; " + HANG, True),
    (HANG, False),
    ("exit 0", False),
    ("exit 1", False),
    (REPORT + '0 >"$5"; exit 0', False),
    ("echo '{' >\"$5\"; exit 0", False),
    (REPORT + "'\"x\"' >\"$5\"; exit 1", False),
    # The program finds SIGHUP, SIGINT, SIGQUIT and SIGTERM unblocked (the
    # soak holds them while it starts a program).
    ("while read -r key value; do [ \"$key\" != SigBlk: ] || blocked=$value; done </proc/$$/status; "
     "[ $((0x$blocked & 0x4007)) = 0 ] || exit 2; " + REPORT + '"$3" >"$5"; exit 0', True),
)
# A stand-in that waits to be stopped. With $SOAK_STAND_IN_PID it first
# starts a job in a process group of its own, whose starter ends at once (the
# job is left to init), and writes its own process id and the job's there.
# With $SOAK_STAND_IN_AGAIN (a signal's name), asked to end (SIGTERM), it
# sends that signal to the soak as the soak ends it, and ends.
WAITING_BODY = """[ -z "$SOAK_STAND_IN_AGAIN" ] || trap 'kill -s "$SOAK_STAND_IN_AGAIN" $PPID; exit 143' TERM
[ -z "$SOAK_STAND_IN_PID" ] ||
  "$SOAK_STAND_IN_PYTHON" """ + shlex.quote(JOB_IN_OWN_GROUP) + """ "$SOAK_STAND_IN_PID"
[ -n "$SOAK_STAND_IN_AGAIN" ] || exec sleep infinity
sleep infinity &
wait"""


def dump_text(ram):
    """The stdout lines of a DUMP_RAM of the sampled bytes."""
    text = "[Script] DUMP_RAM $%03X-%03X:" % (SAMPLE_FIRST, SAMPLE_LAST)
    for k in range(0, len(ram), 16):
        text += "\n  $%03X: %s" % (SAMPLE_FIRST + k, " ".join("%02X" % b for b in ram[k:k + 16]))
    return text + "\n"


def stand_in_samples(legs):
    """Samples of a play run from legs of (frames, TitleMode, GameState, map
    column), passed through the stdout the script runner would print."""
    spans, stdout, frame = [], "", 0
    for frames, title, state, column in legs:
        ram = bytearray(SAMPLE_LAST - SAMPLE_FIRST + 1)
        ram[TITLE_MODE - SAMPLE_FIRST], ram[GAME_STATE - SAMPLE_FIRST] = title, state
        ram[MAP_COLUMN - SAMPLE_FIRST] = column
        spans.append([frame, frames])
        stdout += "[Script] HOLD 01 (held=01)\n" + dump_text(ram)
        frame += frames
    return frame, list(zip(spans, read_samples(stdout)))


def walk_legs(columns, frames=RUN_FRAMES):
    """Legs in play through the map columns, frames in all."""
    ends = [frames * (k + 1) // len(columns) for k in range(len(columns))]
    return [(end - start, 0, GAME_PLAY, column) for start, end, column in zip([0] + ends, ends, columns)]


TOUR = walk_legs((0, 1, 2, 3, 4, 3, 2, 1))
PLAY_SELF_TEST_CASES = (
    # (what, legs, stderr, the problem found or None)
    ("out to the room behind the door and back, twice", TOUR * 2, "", None),
    ("the second block stops before the door", TOUR + walk_legs((0, 1, 2, 3)), "", "never go through the door"),
    ("a room passed by", walk_legs((0, 1, 3, 4, 3, 1)), "", "never visit map row 0 column 2"),
    ("a room seen as the run before ends", TOUR + [(0, 0, GAME_PLAY, 4)] + walk_legs((0, 1, 2, 3)), "",
     "never visit map row 0 column 4"),
    ("the next run starts behind the door", walk_legs((0, 1, 2, 3, 4, 3)) + walk_legs((4, 2, 1, 0, 3)), "",
     "frames 20000-39999 never go through the door"),
    ("a quarter of the frames paused", TOUR + walk_legs((0, 1, 2, 3, 4, 3, 2, 1), 15000) +
     [(5000, 0, GAME_PAUSED, 1)], "", None),
    ("more than a third paused", TOUR + walk_legs((0, 1, 2, 3, 4, 3, 2, 1), 6664) +
     [(13336, 0, GAME_PAUSED, 1)], "", "paused (more than a third)"),
    ("game over, the password display and play again", TOUR + [(2000, 1, 4, 2)] +
     walk_legs((0, 1, 2, 3, 4, 3, 2, 1), 18000), "", None),
    ("the password display without end", TOUR + [(40000, 1, 4, 2)], "", "frames in play"),
    ("a watchdog report", TOUR, "\n=== WATCHDOG: Frame 7 exceeded 10.2s ===\n", "watchdog report"),
)
GOOD_RUN = ("[Mapper] Init: 8 PRG banks, Mapper 1\n[Runner] Starting main game loop...\n[Script] TURBO ON\n"
            + dump_text(bytes(SAMPLE_LAST - SAMPLE_FIRST + 1)) + "[Script] EXIT 0 at frame 2000\n")
UNLISTED = "outside the allow-list"
RUN_SELF_TEST_CASES = (
    # (what, status, stdout, stderr, the problem found or None)
    ("a run to its end", 0, GOOD_RUN, "", None),
    ("the log caps", 0, GOOD_RUN, "[runtime] bail_trace.log holds 10000 records; no more are written this run\n"
     "[Mapper] C:/temp/mapper_trace.csv holds 50000 rows; no more are written this run\n", None),
    ("a BRK", 0, GOOD_RUN + "[BRK] executed at $C123 bank=0 (frame 9) \u2014 BRK is silently skipped under DIAG; "
     "consider real implementation if this site matters.\n", "", UNLISTED),
    ("a dispatch miss", 0, GOOD_RUN + "[Dispatch] MISS: no func for $8123 bank=2 target=ROM_SWAP A=00 X=01 Y=02 "
     "call_site=$C002\n", "", UNLISTED),
    ("a dispatch miss's log line", 0, GOOD_RUN + "[Dispatch] NEW miss logged: extra_func 2 0x8123 (frame 9) "
     "target=ROM_SWAP\n", "", UNLISTED),
    ("an inline dispatch miss", 0, GOOD_RUN + "[Dispatch] INLINE MISS @$C13E A=9 (0x09)\n", "", UNLISTED),
    ("a coroutine's stack mismatch", 0, GOOD_RUN + "[coroutine] YIELD S MISMATCH: before=$F0 after=$F2 expected=$F4 "
     "f=12\n", "", UNLISTED),
    ("a watchdog report", 0, GOOD_RUN, "\n=== WATCHDOG: Frame 7 exceeded 10.2s ===\n", UNLISTED),
    ("an entry a body does not serve", 0, GOOD_RUN, "[runtime] func_C000 has no entry 3 (entered as func_C004); "
     "nothing run\n", UNLISTED),
    ("a guard that fired", 0, GOOD_RUN,
     "[Sound] music channel 1 read more than 64 loop commands in one step: song ended\n", UNLISTED),
    ("a coroutine refused", 0, GOOD_RUN, "[coroutine] yield: not inside a coroutine\n", UNLISTED),
    ("a signal", -11, GOOD_RUN, "", "killed by signal 11"),
    ("a failed script", 1, GOOD_RUN, "[Script] ASSERT FAIL: $01E expected 03 got 05 x\n", "exit status 1"),
    ("a sanitizer report", 1, GOOD_RUN, "==1==ERROR: AddressSanitizer: heap-use-after-free\n", "sanitizer report"),
    ("a script that ends early", 0, GOOD_RUN.replace("frame 2000", "frame 1000"), "", "did not reach its end"),
    ("a sample missing", 0, GOOD_RUN.replace("DUMP_RAM", "DUMP"), "", "0 of its 1 samples"),
)


# Whole soaks of stand-in programs (the bodies of SELF_TEST_CASES by index,
# or by name: "no program", a file that the kernel cannot run, "leaves", a
# program that passes and leaves a job running in a session of its own):
# (what, options, exit status, last line (with %s for the folder of the
# stand-ins)). No job of a program outlives the soak.
WHOLE_SOAK_CASES = (
    ("two runs that pass", ["--images", "2", "--program", 0], 0, "soak passed: 0 failures"),
    ("a run that leaves a job in a session of its own", ["--images", "1", "--program", "leaves"], 0,
     "soak passed: 0 failures"),
    ("two runs that fail", ["--images", "2", "--program", 2], 1, "soak failed: 2 failures"),
    ("a play soak without its image, kept", ["--play", "--keep", "--frames", "112", "--program", 0,
                                             "--image-writer", 2], 1,
     "soak failed: 1 failure"),
    # The largest values taken: the program's --smoke count, the longest
    # wait Python can make, the longest shot interval the check can pass.
    ("the longest seed a file name takes", ["--images", "1", "--seed", "1" * 237, "--program", 0], 0,
     "soak passed: 0 failures"),
    ("the largest --frames and --timeout", ["--images", "1", "--frames", "2147483647", "--timeout", "2147483",
                                             "--program", 0], 0, "soak passed: 0 failures"),
    ("the fewest play frames", ["--play", "--frames", "112", "--program", 0, "--image-writer", 2], 1,
     "soak failed: 1 failure"),
    ("the longest --shot-interval", ["--play", "--frames", "3000", "--shot-interval", "750", "--program", 0,
                                     "--image-writer", 2], 1, "soak failed: 1 failure"),
    # Values past them are refused at start, on one line (status 2).
    ("--frames past the program's", ["--frames", "2147483648", "--program", 0], 2,
     "soak.py: error: --frames takes 1-2147483647 (the program's --smoke takes no more), not 2147483648"),
    ("--timeout below a second", ["--timeout", "0", "--program", 0], 2,
     "soak.py: error: --timeout takes 1 or more seconds, not 0"),
    ("too few play frames for the check", ["--play", "--frames", "111", "--program", 0], 2,
     "soak.py: error: --frames 111 leaves at most 55 in play (a program run spends its first 56 on the start menu), "
     "and the check wants half of them in play: take at least 112"),
    ("a seed too long for a file name", ["--images", "1", "--seed", "1" * 238, "--program", 0], 2,
     "soak.py: error: --seed %s names an image file of 256 bytes, and a file name takes 255 at most" % ("1" * 238)),
    ("no screenshot in the frames", ["--play", "--frames", "3000", "--shot-interval", "5000", "--program", 0], 2,
     "soak.py: error: --shot-interval 5000 takes 0 screenshot(s) in 3000 frames, and the check wants more than 3 "
     "distinct ones: take at most 750"),
    ("too few screenshots for the check", ["--play", "--frames", "3000", "--shot-interval", "751", "--program", 0],
     2, "soak.py: error: --shot-interval 751 takes 3 screenshot(s) in 3000 frames, and the check wants more than 3 "
     "distinct ones: take at most 750"),
    ("an option without its value", ["--program", 0, "--frames"], 2,
     "soak.py: error: argument --frames: expected one argument"),
    # A program the kernel cannot run is refused as its first run starts,
    # the same way.
    ("a program that is no program", ["--images", "1", "--program", "no program"], 2,
     "soak.py: error: cannot run %s/no program: Exec format error"),
    ("an image writer that is no program", ["--play", "--frames", "112", "--program", 0, "--image-writer",
                                            "no program"], 2,
     "soak.py: error: cannot run %s/no program: Exec format error"),
)
# The stand-in "leaves": it passes, and leaves a job in a session of its
# own, which writes its process id to the file $SOAK_STAND_IN_LEFT once it
# is there; the stand-in ends once it is written.
LEAVES_BODY = (REPORT + '"$3" >"$5"; setsid sh -c \'echo $$ >"$0"; exec sleep infinity\' "$SOAK_STAND_IN_LEFT" '
               '</dev/null >/dev/null 2>&1 & until [ -s "$SOAK_STAND_IN_LEFT" ]; do sleep 0.01; done; exit 0')
# Soaks stopped by a signal while their program runs: (what, options (the
# waiting stand-in is the program), signal, the signal the program sends
# the soak as the soak ends it, or None, where the soak's stdout and stderr
# go ("read": a pipe the self-test reads; "full": a pipe that is full, read
# only once the soak has ended, where the stop line is dropped; "socket":
# a socket likewise; "gone": a pipe whose reader has gone), whether the
# program's job is in a session of its own, whether the soak has a child
# as it starts (a shell's job inherited over exec), which it must leave
# alone: not ask it, kill it, nor wait for it).
STOPPED_SOAK_CASES = (
    ("a soak of images, SIGTERM", [], signal.SIGTERM, None, "read", False, False),
    ("a play soak, SIGINT", ["--play", "--frames", "112", "--image-writer", "/bin/true"], signal.SIGINT, None,
     "read", False, False),
    ("a soak of images, SIGQUIT", [], signal.SIGQUIT, None, "read", False, False),
    # A later signal is ignored while the soak ends.
    ("a soak of images, SIGTERM, then SIGINT as it ends", [], signal.SIGTERM, signal.SIGINT, "read", False, False),
    ("a soak of images on a full pipe, SIGTERM", [], signal.SIGTERM, None, "full", False, False),
    ("a soak of images on a full socket, SIGTERM", [], signal.SIGTERM, None, "socket", False, False),
    ("a soak of images whose reader has gone, SIGTERM", [], signal.SIGTERM, None, "gone", False, False),
    ("a soak of images, its job in a session of its own, SIGTERM", [], signal.SIGTERM, None, "read", True, False),
    ("a soak of images with a child of its starter's, SIGTERM", [], signal.SIGTERM, None, "read", False, True),
)


def stopped_soak(workdir, program, options, signum, again, streams, session, inherits):
    """Runs a soak on the waiting stand-in and stops it: what it did wrong
    (a run or a job left behind, its folder left, a wrong last line or
    status). Its TMPDIR is long, with a space and a character outside
    ASCII, as a user's may be."""
    name = "tmp-%d-%s-%s-%s-%s \u00e9" % (signum, again, streams, session, inherits)
    tmp = os.path.join(workdir, name + "-" * max(0, LONG_TMPDIR - len(os.fsencode(os.path.join(workdir, name)))))
    os.mkdir(tmp)
    pid_file = tmp + ".pid"
    env = dict(os.environ, TMPDIR=tmp, SOAK_STAND_IN_PID=pid_file, SOAK_STAND_IN_PYTHON=sys.executable,
               SOAK_STAND_IN_AGAIN=signal.Signals(again).name[3:] if again else "")
    if session:
        env["STAND_IN_SESSION"] = "1"
    command = [sys.executable, os.path.abspath(__file__), "--frames", "1", "--timeout", "60", "--program", program]
    inherited = tmp + ".inherited"
    if inherits:
        command = ["/bin/sh", "-c", 'sleep infinity </dev/null >/dev/null 2>&1 & echo $! >"$0"; exec "$@"',
                   inherited] + command
    r = w = None
    if streams in ("full", "socket"):
        r, w = full_pipe("socket" if streams == "socket" else "pipe")
    elif streams == "gone":
        r, w = os.pipe()
        os.close(r)
        r = None
    try:
        # The soak takes the signals also where the self-test ignores them
        # (a background job's SIGINT).
        with child(command + options, STOP_SIGNALS, True, env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.PIPE if w is None else w, stderr=subprocess.STDOUT,
                   preexec_fn=lambda: [signal.signal(s, signal.SIG_DFL) for s in (signum, again) if s]) as soak:
            if w is not None:
                os.close(w)
                w = None
            return stopped_soak_wrong(soak, tmp, pid_file, inherited if inherits else None, signum, streams, r)
    finally:
        if w is not None:
            os.close(w)


# Bytes of the path of a stopped soak's TMPDIR: past the 127 of a script
# word, with the folders a play soak makes in it.
LONG_TMPDIR = 160


def stopped_soak_wrong(soak, tmp, pid_file, inherited, signum, streams, r):
    """What a soak on the waiting stand-in did wrong once stopped by signum
    (stopped_soak), read before the soak's session is ended."""
    # Bounds on the soak's work, not on the time it takes on a busy machine.
    pids = ""
    watch = progress.Watch(soak.pid, RUN_LIMIT, RUN_LIMIT)
    while not watch.spent():
        if os.path.exists(pid_file):
            with open(pid_file) as f:
                pids = f.read()
        if pids.endswith("\n") or soak.poll() is not None:
            break
        time.sleep(0.05)
    soak.send_signal(signum)
    try:
        out = progress.communicate(soak, RUN_LIMIT, RUN_LIMIT)[0][0]
    except subprocess.TimeoutExpired as hang:
        soak.kill()
        out = (soak.communicate()[0] or b"") + b"\nno end: it " + hang.watch.why().encode()
    out = (out or b"").decode("utf-8", "replace") if r is None else drained(r)
    wrong = []
    if not pids.endswith("\n"):
        wrong.append("the program never started")
    else:
        left = still_running([int(pid) for pid in pids.split()], wait=0)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        if left:
            wrong.append("%d program(s) still run" % len(left))
    if os.listdir(tmp):
        wrong.append("left %s" % os.listdir(tmp))
    if inherited:
        with open(inherited) as f:
            pid = int(f.read())
        if still_running([pid], wait=0):
            os.kill(pid, signal.SIGKILL)
            with contextlib.suppress(ChildProcessError):  # left to init, or to this subreaper
                os.waitpid(pid, 0)
        else:
            wrong.append("the child it had as it started was ended")
    last = STOP_LINE % signal.Signals(signum).name
    if soak.returncode != 128 + signum or (streams == "read" and out.splitlines()[-1:] != [last]) or \
            "Traceback" in out or "no end" in out:
        wrong.append("status %d, %s" % (soak.returncode, [line[-200:] for line in out.splitlines()[-1:]] or
                                         "no output"))
    return wrong


def removal_under_stop(workdir):
    """A stop signal that comes while a work folder is removed: what went
    wrong (the folder left, the stop not taken once it is gone). The signal
    (the first stop signal not ignored here) is sent by a stand-in of
    os.unlink at the removal's tenth file."""
    signum = signal_to_send(STOP_SIGNALS)
    if signum is None:
        return []
    real_unlink = os.unlink
    unlinked = []

    def unlink(*args, **kwargs):
        unlinked.append(args[0])
        if len(unlinked) == 10:
            os.kill(os.getpid(), signum)
        return real_unlink(*args, **kwargs)

    folders = []

    def soak_folder():
        with work_folder("removed-", parent=workdir) as folder:
            folders.append(folder)
            for k in range(200):
                open(os.path.join(folder, "file-%03d" % k), "w").close()
            os.unlink = unlink

    try:
        taken = stop_taken(STOP_SIGNALS, soak_folder)
    finally:
        os.unlink = real_unlink
    wrong = []
    if folders and os.path.exists(folders[0]):
        wrong.append("left %d of its 200 files" % len(os.listdir(folders[0])))
    if taken != signum:
        wrong.append("the stop was not taken after the removal")
    return wrong


def starts_under_stop(workdir, waiting, writer):
    """Stop signals that come as a program has started (run its exec) and
    the soak has not yet returned from starting it: what went wrong (a
    program left running, the stop not taken, the signals left blocked).
    The waiting stand-in is the program and the image writer, writer a
    stand-in that writes an empty image."""
    signum = signal_to_send(STOP_SIGNALS)
    if signum is None:
        return []
    images = argparse.Namespace(program=waiting, frames=1, timeout=60)
    plays = [argparse.Namespace(program=waiting, image_writer=w, frames=2 * MENU_FRAMES, shot_interval=100,
                                seed=1, timeout=60) for w in (waiting, writer)]
    cases = (
        # (what, the start that is cut, the soak's part that starts it)
        ("an image run", 1, lambda: run_one(images, "cut", filled_image(0), workdir)),
        ("the image writer", 1, lambda: play_in(plays[0], tempfile.mkdtemp(dir=workdir))),
        ("a play run", 2, lambda: play_in(plays[1], tempfile.mkdtemp(dir=workdir))),
    )
    wrong = []
    for what, nth, part in cases:
        with start_cut_by(signum, nth) as started:
            taken = stop_taken(STOP_SIGNALS, part)
        left = still_running(started)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        if len(started) < nth:
            wrong.append("%s: never started" % what)
        if left:
            wrong.append("%s: left running" % what)
        if taken != signum:
            wrong.append("%s: the stop was not taken" % what)
        if stop_signals_blocked(STOP_SIGNALS):
            wrong.append("%s: the stop signals are left blocked" % what)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
    return wrong


class WaitsForGood(Exception):
    """A wait for a lock that nobody will give back."""


class TakenLock:
    """A Popen's wait lock that a stop cuts short as it is taken: Stopped
    is raised just after the lock is taken, which it stays, as a signal
    handled at that moment of Popen's waiting leaves it. A wait for it
    after that would wait for good (this thread holds it), and raises
    WaitsForGood instead."""

    def __init__(self, lock, signum):
        self.lock, self.signum = lock, signum

    def acquire(self, blocking=True, timeout=-1):
        if blocking and timeout < 0 and self.lock.locked():
            raise WaitsForGood
        if self.lock.acquire(blocking, timeout):
            raise Stopped(self.signum)
        return False

    def release(self):
        self.lock.release()

    def __enter__(self):
        self.acquire()

    def __exit__(self, *exc):
        self.release()


def stop_in_wait(waiting):
    """A stop as the soak waits for a program, just after Popen's waiting
    took its lock: what went wrong (the program's end waits for good, the
    program left running)."""
    started, wrong = [], []
    try:
        with child([waiting], STOP_SIGNALS, stdin=subprocess.DEVNULL) as proc:
            started.append(proc.pid)
            proc._waitpid_lock = TakenLock(proc._waitpid_lock, signal.SIGTERM)
            proc.wait()
    except Stopped:
        pass
    except WaitsForGood:
        wrong.append("the program's end waits for good")
    if still_running(started):
        os.kill(started[0], signal.SIGKILL)
        wrong.append("left running")
    return wrong


# Images a memory check builds, and what it lets them take at their peak:
# two of the largest image (the one the soak runs and the next one being
# built, each with its copies on the way).
MEMORY_CHECK_IMAGES = 64
LARGEST_IMAGE = 16 + 32 * PRG_BANK + 32 * CHR_BANK


def image_set_memory():
    """The peak of memory allocated while the soak walks its image set of
    MEMORY_CHECK_IMAGES images (bytes, as tracemalloc counts them)."""
    tracemalloc.start()
    try:
        for name, image in image_set(argparse.Namespace(fixed=False, images=MEMORY_CHECK_IMAGES, seed=1)):
            pass
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def self_test():
    """Runs stand-in programs through run_one and through whole soaks, and
    stand-in play runs through the play judgement: each verdict must be the
    expected one."""
    wrong = 0
    # The programs are to find the stop signals as the self-test finds them.
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
    with tempfile.TemporaryDirectory(prefix="tovrik-soak-test-") as workdir:
        def stand_in(name, body):
            path = os.path.join(workdir, name + ".sh")
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o755)
            return path

        programs = []
        for k, (body, passes) in enumerate(SELF_TEST_CASES):
            program = stand_in("program-%d" % k, body)
            programs.append(program)
            args = argparse.Namespace(program=program, frames=1,
                                      timeout=HANG_LIMIT if body.endswith(HANG) else RUN_LIMIT)
            result = run_one(args, "case-%d" % k, filled_image(0), workdir)
            if result.startswith("ok") != passes:
                wrong += 1
                print("wrong verdict for %r: %s" % (body, result))
        named = {"leaves": stand_in("leaves", LEAVES_BODY), "no program": os.path.join(workdir, "no program")}
        with open(named["no program"], "w") as f:
            f.write("no program\n")
        os.chmod(named["no program"], 0o755)
        left_file = os.path.join(workdir, "left.pids")
        for what, options, status, last in WHOLE_SOAK_CASES:
            command = [sys.executable, os.path.abspath(__file__), "--frames", "1", "--timeout", str(RUN_LIMIT)] + \
                [programs[o] if isinstance(o, int) else named.get(o, o) for o in options]
            open(left_file, "w").close()
            try:
                done = run_watched(command, STOP_SIGNALS, RUN_LIMIT, RUN_LIMIT, group=True, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   env=dict(os.environ, SOAK_STAND_IN_LEFT=left_file))
            except subprocess.TimeoutExpired as hang:
                wrong += 1
                print("wrong verdict for %s: no end (it %s)" % (what, hang.watch.why()))
                continue
            lines = done.stdout.decode("utf-8", "replace").splitlines()
            for line in lines:
                if line.startswith("kept "):
                    shutil.rmtree(line[len("kept "):], ignore_errors=True)
            if done.returncode != status or not lines or lines[-1] != last.replace("%s", workdir) or \
                    (status == 2 and len(lines) != 1):
                wrong += 1
                print("wrong verdict for %s: status %d, %s" % (what, done.returncode, lines[-1:] or "no output"))
            with open(left_file) as f:
                left = still_running([int(pid) for pid in f.read().split()], wait=0)
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            if left:
                wrong += 1
                print("wrong end for %s: %d job(s) of its program still run" % (what, len(left)))
        # A refusal ends with status 2 also without a stderr to write to.
        try:
            status = run_watched(["/bin/sh", "-c", 'exec "$@" 2>&-', "sh", sys.executable,
                                  os.path.abspath(__file__), "--frames", "0", "--program", programs[0]], STOP_SIGNALS,
                                 RUN_LIMIT, RUN_LIMIT, group=True, stdin=subprocess.DEVNULL).returncode
        except subprocess.TimeoutExpired as hang:
            status = "no end (it %s)" % hang.watch.why()
        if status != 2:
            wrong += 1
            print("wrong status for a refusal without a stderr: %s" % status)
        waiting = stand_in("waiting", WAITING_BODY)
        for what, options, signum, again, streams, session, inherits in STOPPED_SOAK_CASES:
            problems = stopped_soak(workdir, waiting, options, signum, again, streams, session, inherits)
            if problems:
                wrong += 1
                print("wrong end for %s: %s" % (what, "; ".join(problems)))
        # The cases that signal the soak's own process run in one of their own.
        problems = case_in_own_process(os.path.abspath(__file__), ["removal", workdir], STOP_SIGNALS)
        if problems:
            wrong += 1
            print("wrong end for a stop during the removal: %s" % "; ".join(problems))
        starts = ["starts", workdir, waiting, stand_in("writer", ': >"$1"')]
        for what, problems in (("as a program starts", case_in_own_process(os.path.abspath(__file__), starts,
                                                                           STOP_SIGNALS)),
                               ("that comes with another", case_in_own_process(os.path.abspath(__file__),
                                                                               ["together"], STOP_SIGNALS)),
                               ("as the soak waits for a program", stop_in_wait(waiting)),
                               ("outside its main", stopped_outside_main(os.path.abspath(__file__), STOP_LINE,
                                                                         "stdout", STOP_SIGNALS))):
            if problems:
                wrong += 1
                print("wrong end for a stop %s: %s" % (what, "; ".join(problems)))
    peak = image_set_memory()
    if peak > 4 * LARGEST_IMAGE:
        wrong += 1
        print("%d images took %d bytes at once (more than %d)" % (MEMORY_CHECK_IMAGES, peak, 4 * LARGEST_IMAGE))
    verdicts = []
    for what, legs, stderr, expected in PLAY_SELF_TEST_CASES:
        frames, samples = stand_in_samples(legs)
        verdicts.append((what, expected, judge_play(frames, samples, stderr)[-1]))
    for what, status, stdout, stderr, expected in RUN_SELF_TEST_CASES:
        verdicts.append((what, expected, judge_run(status, stdout, stderr, 2000, 1)))
    for what, expected, problems in verdicts:
        found = any(expected in problem for problem in problems) if expected else not problems
        if not found:
            wrong += 1
            print("wrong verdict for %s: %s" % (what, problems or "passes"))
    print("%d wrong verdict(s)" % wrong if wrong else "every verdict as expected")
    return 1 if wrong else 0


# The self-test's cases that signal the soak's own process, each run in a
# process of its own (soak.py --self-test-case NAME ARGS...).
SELF_TEST_CASES_OWN_PROCESS = {"removal": removal_under_stop, "starts": starts_under_stop,
                               "together": lambda: stops_together(STOP_SIGNALS)}


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if sys.argv[1:2] == ["--self-test-case"]:
        for problem in SELF_TEST_CASES_OWN_PROCESS[sys.argv[2]](*sys.argv[3:]):
            print(problem, flush=True)
        return 0
    parser = OneLineParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the program to run (tovrik or a test build of it)")
    parser.add_argument("--frames", type=int, default=100000, help="headless frames per image, 1-%d" % FRAMES_MAX)
    parser.add_argument("--images", type=int, default=20, help="number of random images")
    parser.add_argument("--seed", type=int, default=1, help="seed of the first image")
    parser.add_argument("--timeout", type=int, default=600,
                        help="seconds of processor time a run may use, and seconds it may use none, 1 or more")
    parser.add_argument("--fixed", action="store_true", help="zero, $FF and one random image")
    parser.add_argument("--play", action="store_true", help="play the boot image with seeded random input")
    parser.add_argument("--image-writer", help="the boot image writer (default: tests/tovrik_boot_image "
                        "beside the program)")
    parser.add_argument("--shot-interval", type=int, default=100, help="frames between screenshots (--play): "
                        "more than --frames / 1000 screenshots must fit")
    parser.add_argument("--keep", action="store_true", help="keep the play run's directory (--play)")
    args = parser.parse_args()
    if not 1 <= args.frames <= FRAMES_MAX:
        parser.error("--frames takes 1-%d (the program's --smoke takes no more), not %d" % (FRAMES_MAX, args.frames))
    if args.images < 1:
        parser.error("--images takes 1 or more, not %d" % args.images)
    if not args.play:
        mappers = [None] if args.fixed else MAPPERS[:args.images]
        longest = max(len(image_name(seed, mapper) + ".nes")
                      for seed in (args.seed, args.seed + args.images - 1) for mapper in mappers)
        if longest > NAME_MAX:
            parser.error("--seed %d names an image file of %d bytes, and a file name takes %d at most"
                         % (args.seed, longest, NAME_MAX))
    if args.timeout < 1:
        parser.error("--timeout takes 1 or more seconds, not %d" % args.timeout)
    program = os.path.abspath(args.program)
    if not runnable(program):
        parser.error("cannot run %s" % printable(args.program))
    args.program = program
    if args.play:
        if args.frames < 2 * MENU_FRAMES:
            parser.error("--frames %d leaves at most %d in play (a program run spends its first %d on the start "
                         "menu), and the check wants half of them in play: take at least %d"
                         % (args.frames, max(0, args.frames - MENU_FRAMES), MENU_FRAMES, 2 * MENU_FRAMES))
        if args.shot_interval < 1:
            parser.error("--shot-interval takes 1 or more, not %d" % args.shot_interval)
        # The screenshots are the distinct-frame check's only input: it
        # wants more distinct ones than --frames / 1000.
        shots = args.frames // args.shot_interval
        if shots * 1000 <= args.frames:
            parser.error("--shot-interval %d takes %d screenshot(s) in %d frames, and the check wants more than %d "
                         "distinct ones: take at most %d" % (args.shot_interval, shots, args.frames,
                                                             args.frames // 1000, most_shot_interval(args.frames)))
        if not args.image_writer:
            args.image_writer = os.path.join(os.path.dirname(program), "tests", "tovrik_boot_image")
        args.image_writer = os.path.abspath(args.image_writer)
        if not runnable(args.image_writer):
            parser.error("cannot run the image writer %s" % printable(args.image_writer))
    try:
        return play(args) if args.play else soak_images(args)
    except CannotRun as refused:  # refused as the first run starts, its folder removed
        parser.error(str(refused))


def most_shot_interval(frames):
    """The longest --shot-interval with which the distinct-frame check can
    pass: more than frames / 1000 screenshots in the frames."""
    return frames // (frames // 1000 + 1)


def runnable(path):
    """A file the soak can run (a folder is not)."""
    return os.path.isfile(path) and os.access(path, os.X_OK)


def remove_path(path):
    """Removes a folder (or a file) whole: a stop signal that comes during
    the removal is taken once it is done, however many entries it holds."""
    def remove():
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        elif os.path.lexists(path):
            os.remove(path)

    unstopped(STOP_SIGNALS, remove)


def work_folder(prefix, keep=False, parent=None):
    """A new temporary folder, removed whole on the way out (named instead
    with keep): no stop signal comes between its making and the clean-up
    that removes it, nor cuts that removal short."""
    def undo(path):
        if keep:
            print("kept %s" % path, flush=True)
        else:
            remove_path(path)

    return undone_on_exit(STOP_SIGNALS, lambda: tempfile.mkdtemp(prefix=prefix, dir=parent), undo)


def soak_images(args):
    """Runs the image set; the soak's exit status."""
    failures = 0
    with work_folder("tovrik-soak-") as workdir:
        for name, image in image_set(args):
            result = run_one(args, name, image, workdir)
            ok = result.startswith("ok")
            failures += 0 if ok else 1
            print("%-24s %s" % (name, result if ok else "FAILED: " + result), flush=True)
    return verdict(failures)


if __name__ == "__main__":
    early_stop.run(main)
