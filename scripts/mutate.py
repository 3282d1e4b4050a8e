#!/usr/bin/env python3
"""Measures how well the routine tests catch translation slips.

Picks random instruction lines of game/ that run (in the routine tests or in
a play of the boot image), whatever their operand (a hex literal, a name such
as game::TitleMode or an expression such as at(B, 0x9AA0)), and makes one
slip in each, as a translation mistake would look, always a 6502
instruction that exists: another register, index or addressing mode, an
inverted branch, an operand one off (game::TitleMode + 1), a neighbouring
instruction (RTS and RTI too), a dropped line or call (a dropped RTS, RTI,
BRK or JMP runs on into what follows), a JMP through the dispatcher or a
pointer to the next address. The pool holds every instruction line that
runs but the jump-table calls and a jmp() that a guard keeps from its goto;
the closing note gives its size against the instruction lines that run. It
rebuilds the routine tests and runs them. A slip that no test fails is
played on the boot image too and compared with the unchanged game.

    mutate.py --seed S --lines N [--paths game/sound ...] [--root DIR] [--build DIR]
              [--coverage-build DIR] [--reuse-coverage] [--jobs J] [--out FILE]
    mutate.py --recheck TABLE [--out FILE] ...   the survivors of a saved table, tested again
    mutate.py --summarize TABLE                  a saved table's summary with today's judgements
    mutate.py --self-test

Prints a table, one row a slip: the line, its routine, listing and text, the
slip and the verdict ("killed by <test>", "timeout", "survived, play
differs", with the bytes when only sampled work-RAM bytes differ: "at
$0312" or "on the stack page only ($01F9)", "survived, play same", "survived, play hangs", "no build"). Every survivor
is a miss unless it is judged equivalent in mutate_equivalents.txt beside
this script (the line, the slip and why nothing can change; see that file);
a judged one whose play differs beyond the stack page (where an interrupt's
or a push's leftovers below S show) is a miss all the same. The
summary gives killed / (killed + misses). Every file it changes is restored,
also when it is stopped by SIGHUP, SIGINT, SIGQUIT or SIGTERM, and no build,
test or play it started goes on after it. Values it cannot keep to are
refused at start with one line and status 2. It is not part of the test
suites: a round takes about half a minute a line.
"""

# The stop signals are held from this line on, before anything is loaded,
# and end a round with its stop line from then to its last instruction
# (early_stop).
import _signal
STOP_SIGNALS = (_signal.SIGHUP, _signal.SIGINT, _signal.SIGQUIT, _signal.SIGTERM)
HELD = _signal.pthread_sigmask(_signal.SIG_BLOCK, STOP_SIGNALS)
import early_stop  # noqa: E402

STOP_LINE = "stopped by %s; every file is restored"
early_stop.take(STOP_SIGNALS, HELD, STOP_LINE, "stderr")


import argparse
import builtins
import contextlib
import glob
import io
import itertools
import json
import os
import pty
import random
import re
import select
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import progress
from script_args import OneLineParser, printable
from stop_selftest import (JOB_IN_OWN_GROUP, case_in_own_process, drained, full_pipe, signal_to_send, start_cut_by,
                           still_running, stop_signals_blocked, stop_taken, stopped_outside_main)
from stop_signals import child, hold, run_child, run_watched, unstopped

FLAGS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG", "-DTOVRIK_BUILD_BENCH=OFF"]
COVERAGE_FLAGS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0 --coverage",
                  "-DCMAKE_EXE_LINKER_FLAGS=--coverage", "-DTOVRIK_BUILD_BENCH=OFF"]
if shutil.which("ccache"):
    FLAGS.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    COVERAGE_FLAGS.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
TEST_TARGETS = ["tovrik_game_tests", "tovrik", "tovrik_boot_image"]
# The three continued-run tests take most of the suite's time; they run only
# for the slips that every other test lets through.
SLOW_TESTS = "ContinuedRun.*"

# The addressing modes each instruction has on the 6502: a slip gives an
# instruction that exists.
ALU = {"imm", "zp", "zpx", "abs", "absx", "absy", "indx", "indy"}
MODES = {
    "lda": ALU, "adc": ALU, "sbc": ALU, "and": ALU, "ora": ALU, "eor": ALU, "cmp": ALU,
    "ldx": {"imm", "zp", "zpy", "abs", "absy"}, "ldy": {"imm", "zp", "zpx", "abs", "absx"},
    "sta": ALU - {"imm"}, "stx": {"zp", "zpy", "abs"}, "sty": {"zp", "zpx", "abs"},
    "cpx": {"imm", "zp", "abs"}, "cpy": {"imm", "zp", "abs"}, "bit": {"zp", "abs"},
    "inc": {"zp", "zpx", "abs", "absx"}, "dec": {"zp", "zpx", "abs", "absx"},
    "asl": {"a", "zp", "zpx", "abs", "absx"}, "lsr": {"a", "zp", "zpx", "abs", "absx"},
    "rol": {"a", "zp", "zpx", "abs", "absx"}, "ror": {"a", "zp", "zpx", "abs", "absx"},
}
NEIGHBOURS = [("lda", "ldx", "ldy"), ("sta", "stx", "sty"), ("cmp", "cpx", "cpy"), ("adc", "sbc"),
              ("and", "ora", "eor"), ("asl", "lsr"), ("rol", "ror"), ("inc", "dec"),
              ("inx", "iny", "dex", "dey"), ("tax", "tay"), ("txa", "tya"), ("clc", "sec"),
              ("pha", "php"), ("pla", "plp"), ("sei", "cli")]
IMPLIED = {"inx", "iny", "dex", "dey", "tax", "tay", "txa", "tya", "tsx", "txs", "clc", "sec",
           "cli", "sei", "clv", "cld", "sed", "pha", "pla", "php", "plp", "nop"}
MODE_SWAPS = {"absx": ("absy", "abs"), "absy": ("absx", "abs"), "abs": ("absx", "absy"),
              "zpx": ("zp",), "zpy": ("zp",), "zp": ("zpx",), "indy": ("indx",), "indx": ("indy",)}
BRANCH_PAIRS = {"bne": "beq", "beq": "bne", "bcc": "bcs", "bcs": "bcc", "bmi": "bpl", "bpl": "bmi",
                "bvc": "bvs", "bvs": "bvc"}

# An instruction call: the helper's name, then its operand up to the
# matching parenthesis (a hex literal, a name such as game::TitleMode, or an
# expression such as at(B, 0x9AA0)), then the rest of the line.
CALL_START_RE = re.compile(r"^(\s*)([a-z]{3})(?:_(imm|zp|zpx|zpy|abs|absx|absy|indx|indy|a))?\(")
HEX_RE = re.compile(r"^0x[0-9A-Fa-f]+$")
OFFSET_RE = re.compile(r"^(.*\S)\s*([+-])\s*(0x[0-9A-Fa-f]+|\d+)$")
BRANCH_RE = re.compile(r"^(\s*if \()(b(?:ne|eq|cc|cs|mi|pl|vc|vs))((?:_back)?\(\)\).*)$")
# A call of another routine, dropped whole by a slip.
JSR_RE = re.compile(r"^(\s*)if \((jsr|jsr_dispatch|jsr_entry)\(.*\)\) return;(.*)$")
# The ways out of a routine: RTS and RTI (each slips to the other), the RTS
# to a pushed address and BRK. A slip drops one, and the code runs on into
# what follows it, as the 6502 would.
RETURN_RE = re.compile(r"^(\s*)return (rts|rti|rts_dispatch|brk)\(([^()]*)\);(.*)$")
RETURN_PAIRS = {"rts": "rti", "rti": "rts"}
# A JMP: a helper named jmp_* (the kit's, or a subsystem's own, as the
# listing check counts them) that the routine leaves with, or jmp() or
# another jmp_* followed by a goto. A slip drops it; a JMP through the
# dispatcher or a pointer also slips to the next address.
JUMP_RE = re.compile(r"^(\s*)(return )?(jmp(?:_\w+)?)\(")
POINTER_JUMPS = {"jmp_dispatch", "jmp_dispatch_or_rts", "jmp_ind", "jmp_ind_or_rts", "jmp_ind_guarded"}
GOTO_RE = re.compile(r"^\s*goto L_[0-9A-F]{4};")
LONE_JMP_RE = re.compile(r"^\s*jmp\(\);\s*(//.*)?$")
# The undocumented instructions met where a path runs into data: a slip
# drops one.
UNDOCUMENTED = {"sax", "slo", "rla", "sre", "rra", "dcp", "isc", "lax"}
# The jump-table call (a JSR whose cases are its table), which no slip
# changes: the table's order is data.
JUMP_TABLE_RE = re.compile(r"^\s*switch \(jump_table\(")
LISTING_RE = re.compile(r"^\s*//\s+([0-9A-F]{4})  ([A-Z]{3}.*?)\s*$")


def argument_end(text, start):
    """The position just past the parenthesis that closes the argument list
    opened before `start`, or None."""
    close = text.find(")", start)
    if close >= 0 and "(" not in text[start:close]:
        return close + 1  # no parenthesis inside the operand
    depth, pos = 1, start
    while pos < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[pos], 0)
        pos += 1
    return None if depth else pos


def parse_call(text):
    """(indent, mnemonic, mode, operand, rest) of an instruction line, or
    None. The operand is the argument's text ("" for none)."""
    m = CALL_START_RE.match(text)
    if not m:
        return None
    pos = argument_end(text, m.end())
    if pos is None or not text.startswith(";", pos):
        return None
    operand = text[m.end():pos - 1].strip()
    if "," in operand and not re.search(r"\(.*,.*\)", operand):
        return None  # two arguments: not an instruction helper
    return m.group(1), m.group(2), m.group(3), operand, text[pos + 1:]


def one_off(operand, mode):
    """The operand one higher, as a translation that took the next byte
    would write it: a literal is counted up within its width, an offset
    added to a name is counted up, any other name or expression gets + 1.
    The helpers take a byte for zero-page and immediate operands and a word
    for the others, so the sum wraps as the 6502's operand does."""
    if HEX_RE.match(operand):
        mask = 0xFFFF if mode in ("abs", "absx", "absy") else 0xFF
        return "0x%0*X" % (len(operand) - 2, (int(operand, 16) + 1) & mask)
    m = OFFSET_RE.match(operand)
    if m and not re.search(r"[-+*/]", m.group(1).replace("::", "")) and "(" not in m.group(1):
        base, sign, number = m.groups()
        value = int(number, 0) + (1 if sign == "+" else -1)
        if value == 0:
            return base
        if value < 0:
            sign, value = ("-" if sign == "+" else "+"), -value
        shown = ("0x%0*X" % (len(number) - 2, value)) if number.startswith("0x") else str(value)
        return "%s %s %s" % (base, sign, shown)
    return operand + " + 1"


def slips_for(text):
    """Every slip of one source line: (description, new line)."""
    out = []
    m = BRANCH_RE.match(text)
    if m:
        other = BRANCH_PAIRS[m.group(2)]
        out.append(("%s -> %s" % (m.group(2), other), m.group(1) + other + m.group(3)))
        return out
    m = JSR_RE.match(text)
    if m:
        out.append(("call dropped", m.group(1) + "/* dropped */;" + m.group(3)))
        return out
    m = RETURN_RE.match(text)
    if m:
        indent, op, operand, rest = m.groups()
        if op in RETURN_PAIRS:
            other = RETURN_PAIRS[op]
            out.append(("%s -> %s" % (op, other), "%sreturn %s();%s" % (indent, other, rest)))
        out.append(("line dropped", indent + "/* dropped */;" + rest))
        return out
    m = JUMP_RE.match(text)
    if m:
        return jump_slips(text, m)
    parsed = parse_call(text)
    if not parsed:
        return out
    indent, op, mode, operand, rest = parsed
    if op in UNDOCUMENTED or (op == "nop" and mode):
        return [("line dropped", indent + "/* dropped */;" + rest)]
    if op in IMPLIED:
        if mode or operand:
            return out
    elif op not in MODES or mode not in MODES[op] or (mode == "a") == bool(operand):
        return out

    def call(o, md, arg):
        return "%s%s%s(%s);%s" % (indent, o, "_" + md if md else "", arg, rest)

    for group in NEIGHBOURS:
        if op in group:
            for other in group:
                if other == op:
                    continue
                if op in IMPLIED or (mode in MODES.get(other, ())):
                    out.append(("%s -> %s" % (op, other), call(other, mode, operand)))
    if mode in MODE_SWAPS:
        for other in MODE_SWAPS[mode]:
            if other in MODES[op]:
                out.append(("%s_%s -> %s_%s" % (op, mode, op, other), call(op, other, operand)))
    if operand:
        changed = one_off(operand, mode)
        out.append(("operand %s -> %s" % (operand, changed), call(op, mode, changed)))
    out.append(("line dropped", indent + "/* dropped */;" + rest))
    return out


def jump_slips(text, m):
    """The slips of a JMP line (JUMP_RE matched): dropped, and for a jump
    through the dispatcher or a pointer, the next address. A jmp() whose
    goto stands on the next line is dropped with it: the goto becomes the
    body of an if (false)."""
    indent, leaves, helper = m.groups()
    end = argument_end(text, m.end())
    if end is None or not text.startswith(";", end):
        return []
    operand, rest = text[m.end():end - 1].strip(), text[end + 1:]
    if leaves:
        out = [("line dropped", indent + "/* dropped */;" + rest)]
        if helper in POINTER_JUMPS and operand:
            changed = one_off(operand, "abs")
            out.append(("operand %s -> %s" % (operand, changed),
                        "%sreturn %s(%s);%s" % (indent, helper, changed, rest)))
        return out
    goto = GOTO_RE.match(rest)
    if goto:
        return [("line dropped", indent + "/* dropped */;" + rest[goto.end():])]
    if LONE_JMP_RE.match(text):
        return [("line dropped", indent + "/* dropped */ if (false)" + rest)]
    return []


def kind_of(text):
    """What kind of instruction line a line of game/ is ("instruction",
    "branch", "call", "jump-table call", "return", "jump"), or None for any
    other line (a label, a transfer, an entry switch, a guard's own code)."""
    if BRANCH_RE.match(text):
        return "branch"
    if JSR_RE.match(text):
        return "call"
    if JUMP_TABLE_RE.match(text):
        return "jump-table call"
    if RETURN_RE.match(text):
        return "return"
    m = JUMP_RE.match(text)
    if m:
        return "jump" if jump_slips(text, m) else None
    parsed = parse_call(text)
    if parsed and (parsed[1] in MODES or parsed[1] in IMPLIED or parsed[1] in UNDOCUMENTED):
        return "instruction"
    return None


def instruction_lines(root, paths):
    """(file, line number, kind, whether a slip can change it) of every
    instruction line."""
    found = []
    for base in paths:
        for folder, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")
                for number, text in enumerate(lines, 1):
                    kind = kind_of(text)
                    if kind:
                        # A jmp() whose goto does not follow it (a guard
                        # stands between) cannot be dropped with its goto.
                        drawn = bool(slips_for(text)) and not (
                            LONE_JMP_RE.match(text) and not GOTO_RE.match(lines[number] if number < len(lines) else ""))
                        found.append((os.path.relpath(path, root), number, kind, drawn))
    return sorted(found)


def candidates(root, paths):
    """(file, line number) of every instruction line that a slip can change."""
    return [(rel, number) for rel, number, _, drawn in instruction_lines(root, paths) if drawn]


def run(command, cwd=None, env=None, timeout=None):
    """Runs a command, whose programs are all ended on the
    way out (its end, a timeout, a stop signal, also one that comes as it
    starts): no compiler or test of a slipped build goes on once the slip
    is undone. The timeout counts its work, not the time it takes on a busy
    machine: TimeoutExpired once it has used that many seconds of processor
    time, or none for that many seconds on end."""
    popen_args = dict(cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                      stderr=subprocess.STDOUT, text=True, errors="replace")
    if timeout is None:
        return run_child(command, STOP_SIGNALS, None, True, **popen_args)
    return run_watched(command, STOP_SIGNALS, timeout, timeout, group=True, **popen_args)


# A step of the build tool's count: "[N/M] Building CXX object ...".
BUILD_STEP_RE = re.compile(r"^\[(\d+)/(\d+)\] ")


def shown_build(command):
    """run() for a build whose steps take long: how far it is, as the build
    tool counts its steps ([N/M]), goes to stderr as it builds, on one line
    that is written over on a terminal, elsewhere (a log) a line each tenth
    of the steps. Its output is kept whole, as run() keeps it."""
    def show(text):
        with contextlib.suppress(AttributeError, OSError, ValueError):  # no stderr, or one nobody reads
            sys.stderr.write(text)
            sys.stderr.flush()

    terminal = sys.stderr is not None and sys.stderr.isatty()
    output, shown, tenth = [], False, -1
    try:
        with child(command, STOP_SIGNALS, True, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                   stderr=subprocess.STDOUT, text=True, errors="replace") as proc:
            for line in proc.stdout:
                output.append(line)
                step = BUILD_STEP_RE.match(line)
                if not step:
                    continue
                done, steps = int(step.group(1)), max(1, int(step.group(2)))
                if terminal:
                    show("\r  [%d/%d]" % (done, steps))
                    shown = True
                elif done * 10 // steps > tenth:
                    tenth = done * 10 // steps
                    show("  [%d/%d]\n" % (done, steps))
            proc.wait()
    finally:
        if shown:  # the line written over ends, also when the build is stopped
            show("\n")
    return subprocess.CompletedProcess(command, proc.returncode, "".join(output))


def configure(root, build, flags, jobs, targets):
    if not os.path.exists(os.path.join(build, "build.ninja")):
        result = run(["cmake", "-S", root, "-B", build] + flags)
        if result.returncode != 0:
            sys.exit("cmake failed in %s:\n%s" % (build, result.stdout[-3000:]))
    result = shown_build(["cmake", "--build", build, "-j", str(jobs), "--target"] + targets)
    if result.returncode != 0:
        sys.exit("the build failed in %s:\n%s" % (build, result.stdout[-3000:]))


def test_env():
    env = dict(os.environ)
    env.update({"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"})
    return env


def run_tests(build, jobs, gtest_filter, timeout):
    """Runs the routine tests in shards side by side, every program of them
    ended on the way out; returns (passed, detail).
    Stops at the first failing shard."""
    binary = os.path.join(build, "tests", "tovrik_game_tests")
    procs = []
    workdir = tempfile.mkdtemp(prefix="tovrik-mutate-")
    try:
        with contextlib.ExitStack() as shards:
            for index in range(jobs):
                env = test_env()
                env.update({"GTEST_TOTAL_SHARDS": str(jobs), "GTEST_SHARD_INDEX": str(index)})
                out = shards.enter_context(open(os.path.join(workdir, "shard-%d.txt" % index), "w+"))
                procs.append((shards.enter_context(child(
                    [binary, "--gtest_brief=1", "--gtest_filter=" + gtest_filter], STOP_SIGNALS, True, cwd=workdir,
                    env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)), out))
            # Each shard's limit counts its work, not the time it takes.
            watches = {proc.pid: progress.Watch(proc.pid, timeout, timeout) for proc, _ in procs}
            failed = None
            while procs and failed is None:
                for proc, out in list(procs):
                    code = proc.poll()
                    if code is None:
                        continue
                    procs.remove((proc, out))
                    if code != 0:
                        out.seek(0)
                        names = re.findall(r"^\[  FAILED  \] (\S+)", out.read(), re.M)
                        failed = "killed by " + (names[0] if names else "a crash (status %d)" % code)
                if failed is None and procs:
                    spent = [watches[proc.pid] for proc, _ in procs if watches[proc.pid].spent()]
                    if spent:
                        failed = "timeout: a shard " + spent[0].why()
                        for watch in spent:
                            watch.end()
                    time.sleep(0.05)
            return failed is None, failed
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def play_script(frames):
    """A new game from the title, then walking, jumping and firing both ways,
    with the work RAM sampled every 30 frames."""
    lines = ["TURBO ON", "WAIT 120", "HOLD START", "WAIT 3", "RELEASE START", "WAIT 60",
             "HOLD START", "WAIT 3", "RELEASE START"]
    moves = ["RIGHT", "RIGHT", "LEFT", "UP", "RIGHT", "DOWN", "RIGHT"]
    frame, step = 190, 0
    while frame < frames:
        lines += ["DUMP_RAM %X 100" % page for page in range(0, 0x800, 0x100)]
        move = moves[step % len(moves)]
        lines += ["HOLD " + move]
        if step % 3 == 0:
            lines.append("HOLD A")
        if step % 2 == 1:
            lines.append("HOLD B")
        lines += ["WAIT 31", "RELEASE " + move, "RELEASE A", "RELEASE B"]
        frame += 30
        step += 1
    lines.append("EXIT 0")
    return "\n".join(lines) + "\n"


def play_frames_range():
    """The frames a play can take: from the fewest that sample the work RAM
    to the most whose script the runner holds whole."""
    def commands(frames):
        return len(play_script(frames).splitlines())

    least = next(frames for frames in itertools.count(1) if "DUMP_RAM" in play_script(frames))
    low, high = least, least
    while commands(high) <= SCRIPT_COMMANDS:
        low, high = high, high * 2
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (middle, high) if commands(middle) <= SCRIPT_COMMANDS else (low, middle)
    return least, low


SCRIPT_COMMANDS = 4096  # the script runner holds no more
PLAY_FRAMES = play_frames_range()
DUMP_LINE_RE = re.compile(r"^  \$([0-9A-F]+):((?: [0-9A-F]{2})+)\s*$")


def play_verdict(baseline, samples):
    """A survivor's verdict from its play: the same as the unchanged game's,
    or differing, with the work-RAM bytes that differ when only sampled
    bytes do. A slip that changes only what an interrupt or a push left
    below the stack pointer (a register or flag that is dead otherwise)
    shows on the stack page alone, and may be judged equivalent."""
    if samples == baseline:
        return "survived, play same"
    old, new = baseline.split("\n"), samples.split("\n")
    if len(old) != len(new):
        return "survived, play differs"
    addresses = set()
    for a, b in zip(old, new):
        if a == b:
            continue
        ma, mb = DUMP_LINE_RE.match(a), DUMP_LINE_RE.match(b)
        if not ma or not mb or ma.group(1) != mb.group(1):
            return "survived, play differs"
        base = int(ma.group(1), 16)
        for k, (x, y) in enumerate(zip(ma.group(2).split(), mb.group(2).split())):
            if x != y:
                addresses.add(base + k)
    shown = ["$%04X" % a for a in sorted(addresses)]
    if len(shown) > 4:
        shown = shown[:4] + ["%d more" % (len(shown) - 4)]
    if all(0x100 <= a <= 0x1FF for a in addresses):
        return "%s (%s)" % (STACK_ONLY, ", ".join(shown))
    return "survived, play differs at " + ", ".join(shown)


STACK_ONLY = "survived, play differs on the stack page only"


def play(build, image, script, timeout):
    """The RAM samples of a play and how it ended. Only the samples are
    compared: the rest of what the program prints differs between runs of
    the same build (its first run writes keybinds.ini beside it, the later
    ones read it)."""
    env = test_env()
    result = run([os.path.join(build, "tovrik"), image, "--script", script], cwd=os.path.dirname(script),
                 env=env, timeout=timeout)
    samples = [line for line in result.stdout.split("\n")
               if line.startswith("[Script] DUMP_RAM") or DUMP_LINE_RE.match(line)]
    return "\n".join(samples + ["status %d" % result.returncode]), result.returncode


def executed_lines(root, coverage_build, jobs, image, script, reuse):
    """Lines of game/ run by the routine tests or the boot image's play, from
    a coverage build (made once, kept): {(file, line): (count, onward)},
    where onward counts the runs that went on to the next statement from a
    line with a one-line if (a branch or call that fell through)."""
    if not reuse:
        print("building %s ..." % coverage_build, file=sys.stderr)
        configure(os.path.realpath(root), coverage_build, COVERAGE_FLAGS, jobs, TEST_TARGETS)
        for gcda in walk_files(coverage_build, ".gcda"):
            os.remove(gcda)
        binary = os.path.join(coverage_build, "tests", "tovrik_game_tests")
        workdir = tempfile.mkdtemp(prefix="tovrik-coverage-")
        try:
            run([binary, "--gtest_brief=1", "--gtest_filter=-" + SLOW_TESTS], cwd=workdir, env=test_env(),
                timeout=3600)
            play(coverage_build, image, script, 3600)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
    counts = {}
    for gcda in walk_files(os.path.join(coverage_build, "CMakeFiles", "tovrik_game.dir"), ".gcda"):
        result = run_child(["gcov", "--branch-probabilities", "--stdout", "--json-format", gcda], STOP_SIGNALS,
                           cwd=coverage_build, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for chunk in result.stdout.splitlines():
            if not chunk.strip():
                continue
            for entry in json.loads(chunk).get("files", []):
                # Paths from the game folder on, so that a coverage build of
                # another checkout of the same sources serves too.
                path = os.path.join(coverage_build, entry["file"])
                if "/game/" not in path:
                    continue
                path = "game/" + path.rsplit("/game/", 1)[1]
                # A line stands once for each function it is compiled in
                # (a template's banks): their counts add up.
                for line in entry["lines"]:
                    count, onward = counts.get((path, line["line_number"]), (0, 0))
                    counts[(path, line["line_number"])] = (count + line["count"], onward + onward_count(line))
    return {key: value for key, value in counts.items() if value[0] > 0}


def onward_count(line):
    """How often a line went on to the next statement through its branch
    arcs: gcc lays the block of an if's statement (the goto, the return)
    right after the test, so gcov marks that arc "fallthrough", and the arc
    to the next statement is the other one."""
    return sum(arc["count"] for arc in line.get("branches", []) if not arc["fallthrough"] and not arc["throw"])


SEGMENT_END = re.compile(r"\bif \(|\bgoto\b|\breturn\b|\bcase\b|\bdefault:|^\s*L_[0-9A-F]{4}:|^\S")
ONE_LINE_IF = re.compile(r"^\s*if \(.*;\s*(//.*)?$")
CASE_RE = re.compile(r"^\s*(case\b.*|default):")


def runs(root, candidate, hit, cache={}):
    """Whether a line runs. The kit's helpers are inlined always, so a
    coverage build gives their calls no lines of their own; a line runs when
    its straight run (between labels, branches, jumps and returns) has a
    counted line, or when the run is entered from the line above it: a
    one-line if (a branch, a call) that went on to the next statement, or
    an entry switch that ran more often than its cases."""
    rel, number = candidate
    if rel not in cache:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            lines = f.read().split("\n")
        segment, segments = 0, []
        for text in lines:
            if re.match(r"^\s*L_[0-9A-F]{4}:|^\S", text):
                segment += 1
            segments.append(segment)
            if SEGMENT_END.search(text) and not re.match(r"^\s*L_[0-9A-F]{4}:\s*$", text):
                segment += 1
        ran = {segments[n - 1] for (r, n) in hit if r == rel and n <= len(segments)}
        for k, text in enumerate(lines[:-1]):
            if segments[k + 1] != segments[k] + 1:
                continue  # not the end of a run, or a label (counted itself) follows
            if ONE_LINE_IF.match(text) and hit.get((rel, k + 1), (0, 0))[1] > 0:
                ran.add(segments[k + 1])
            elif CASE_RE.match(text):
                top = k
                while top > 0 and CASE_RE.match(lines[top - 1]):
                    top -= 1
                if top > 0 and lines[top - 1].strip().startswith("switch ("):
                    cases = sum(hit.get((rel, n), (0, 0))[0] for n in range(top + 1, k + 2))
                    if hit.get((rel, top), (0, 0))[0] > cases:
                        ran.add(segments[k + 1])
        cache[rel] = (segments, ran)
    segments, ran = cache[rel]
    return (rel, number) in hit or segments[number - 1] in ran


def walk_files(top, ending):
    for folder, _, files in os.walk(top):
        for name in files:
            if name.endswith(ending):
                yield os.path.join(folder, name)


def listing_of(lines, number):
    """The listing line nearest above the routine's call: the one with the
    same address where the comment block pairs them, else the call's own
    trailing comment."""
    text = lines[number - 1]
    # Count the instruction calls between the routine's start and this line,
    # and the listing lines of its comment block: the n-th call is the n-th
    # listing line.
    start = number - 1
    while start > 0 and not lines[start - 1].startswith(("void ", "template", "static void")):
        start -= 1
    header = start - 1
    if header > 0 and lines[header - 1].startswith("template"):
        header -= 1
    block = header
    while block > 0 and lines[block - 1].lstrip().startswith("//"):
        block -= 1
    listing = [m.group(1) + "  " + m.group(2) for m in (LISTING_RE.match(l) for l in lines[block:header])
               if m]
    calls = sum(1 for l in lines[start:number - 1] if BRANCH_RE.match(l) or parse_call(l)
                or re.match(r"^\s*(if \()?(return )?(jsr|jmp|rts|transfer|brk|rti)", l))
    # The listing line of the call: the one with its instruction and operand
    # (any operand for a name or an expression), nearest to the call's place
    # in the body.
    wanted = instruction_of(text)
    site = re.search(r"\(jsr\w*\(0x([0-9A-Fa-f]{4})\b", text)
    if site:
        for l in listing:
            if l.startswith(site.group(1).upper()):
                return l
    same = [k for k, l in enumerate(listing) if wanted and re.match(wanted, re.sub(r"\s+", " ", l[6:]))]
    if not same and wanted and wanted.startswith("JMP"):
        same = [k for k, l in enumerate(listing) if l[6:].startswith("JMP ")]
    if same:
        return listing[min(same, key=lambda k: abs(k - calls))]
    return text.strip()


def instruction_of(text):
    """A pattern of the listing text of a call ("LDA $0312,X", "BNE $E486"),
    or None."""
    m = BRANCH_RE.match(text)
    if m:
        target = re.search(r"L_([0-9A-F]{4})", text)
        return re.escape("%s $%s" % (m.group(2).upper(), target.group(1)) if target else m.group(2).upper())
    if JSR_RE.match(text):
        return "JSR "
    m = RETURN_RE.match(text)
    if m:
        return {"rts_dispatch": "RTS"}.get(m.group(2), m.group(2).upper()) + r"(\s|$)"
    if JUMP_RE.match(text):
        # The target's address where the line names it (func_F85A, L_C5A2,
        # 0x8000, AREA_FN(8395)).
        target = re.search(r"(?:func_|L_|0x|\()([0-9A-Fa-f]{4})\b", text)
        return r"JMP \(?\$%s(\)|\s|$)" % target.group(1).upper() if target else "JMP "
    parsed = parse_call(text)
    if not parsed:
        return None
    _, op, mode, operand, _ = parsed
    if not operand:
        return re.escape(op.upper() + (" A" if mode == "a" else "")) + r"(\s|$)"
    digits = 4 if mode in ("abs", "absx", "absy") else 2
    value = re.escape("$%0*X" % (digits, int(operand, 16))) if HEX_RE.match(operand) else r"[#$]?\w+"
    shape = {"imm": "#%s", "zp": "%s", "abs": "%s", "zpx": "%s,X", "absx": "%s,X", "zpy": "%s,Y",
             "absy": "%s,Y", "indx": r"\(%s,X\)", "indy": r"\(%s\),Y"}[mode]
    if mode == "imm" and not HEX_RE.match(operand):
        shape = "#?%s"
    return re.escape(op.upper()) + " " + shape % value + r"(\s|$)"


def routine_of(lines, number):
    """The name of the function the line stands in."""
    for k in range(number - 1, -1, -1):
        m = re.match(r"^(?:static\s+|inline\s+)*void\s+(\w+)\s*\(", lines[k])
        if m:
            return m.group(1)
    return "?"


# --- Judged equivalents and the summary ------------------------------------

EQUIVALENTS = os.path.join(os.path.dirname(os.path.realpath(__file__)), "mutate_equivalents.txt")
JUDGEMENT_KEYS = ("file", "routine", "line", "at", "slip", "why")
COLUMNS = ("#", "line", "routine", "listing", "source", "slip", "verdict")
JUDGED = "; judged equivalent"


def read_judgements(path):
    """The judged equivalents: blocks of "key: value" lines (file, routine,
    line, slip, why, and at when the line's text stands more than once in
    its routine), a blank line between blocks; a line that starts with
    whitespace goes on with the value above it, # starts a comment."""
    entries, current, last = [], {}, None
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        numbered = list(enumerate(f.read().split("\n"), 1))
    for number, raw in numbered + [(len(numbered) + 1, "")]:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if current:
                missing = [k for k in ("file", "routine", "line", "slip", "why") if not current.get(k)]
                if missing:
                    sys.exit("%s:%d: a judgement without %s" % (path, current["_line"], ", ".join(missing)))
                entries.append(current)
            current, last = {}, None
            continue
        m = re.match(r"^(\w+):\s*(.*?)\s*$", raw)
        if m and m.group(1) in JUDGEMENT_KEYS and m.group(1) not in current:
            current.setdefault("_line", number)
            last = m.group(1)
            current[last] = m.group(2)
        elif raw[0].isspace() and last:
            current[last] += " " + raw.strip()
        else:
            sys.exit("%s:%d: not a judgement line: %s" % (path, number, raw))
    return entries


def judgement_for(row, judgements):
    for entry in judgements:
        if (entry["file"], entry["routine"], entry["line"], entry["slip"]) == \
                (row["file"], row["routine"], row["source"], row["slip"]) and \
                row["listing"].startswith(entry.get("at", "")):
            return entry
    return None


def stale_judgements(root, judgements):
    """Judgements whose line no longer stands in its routine, or stands
    there more than once without an at: to tell them apart."""
    stale = []
    for entry in judgements:
        path = os.path.join(root, entry["file"])
        found = 0
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for number, text in enumerate(lines, 1):
                if text.strip() == entry["line"] and routine_of(lines, number) == entry["routine"] and \
                        any(d == entry["slip"] for d, _ in slips_for(text)) and \
                        listing_of(lines, number).startswith(entry.get("at", "")):
                    found += 1
        if found != 1:
            stale.append("%s %s `%s` (%s): %s" % (entry["file"], entry["routine"], entry["line"], entry["slip"],
                                                  "not found" if not found else "found %d times" % found))
    return stale


def summarize(rows, judgements):
    """Marks the judged survivors and gives (table lines, summary lines).
    Every survivor that is not judged equivalent is a miss, and so is a
    judged one whose play differs from the unchanged game's beyond the
    stack page."""
    killed = misses = judged = unbuilt = 0
    notes = []
    for row in rows:
        verdict = row["verdict"]
        if verdict == "no build":
            unbuilt += 1
        elif not verdict.startswith("survived"):
            killed += 1
        else:
            entry = judgement_for(row, judgements)
            if entry and (verdict == "survived, play same" or verdict.startswith(STACK_ONLY)):
                row["verdict"] = verdict + JUDGED
                judged += 1
            else:
                misses += 1
                if entry:
                    notes.append("#%s is judged equivalent, but its play differs beyond the stack page: a miss"
                                 % row["n"])
    table = ["| %s |" % " | ".join(COLUMNS), "|%s" % (" --- |" * len(COLUMNS))]
    for row in rows:
        cells = [str(row["n"]), "%s:%d" % (row["file"], row["number"]), row["routine"], "`%s`" % row["listing"],
                 "`%s`" % row["source"], row["slip"], row["verdict"]]
        table.append("| %s |" % " | ".join(c.replace("|", "\\|") for c in cells))
    counted = killed + misses
    score = "%.1f%%" % (100.0 * killed / counted) if counted else "none counted"
    summary = notes + [
        "%d slips: %d killed, %d missed, %d judged equivalent, %d did not build" % (len(rows), killed, misses,
                                                                                  judged, unbuilt),
        "score: killed / (killed + misses) = %d / %d = %s" % (killed, counted, score)]
    return table, summary


def read_table(path):
    """The rows of a table that --out wrote; OSError when it cannot be
    read, ValueError when it is no such table."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for text in f:
            if text.startswith("pool: "):
                POOL_NOTE[:] = [text.strip()]
            if not re.match(r"^\| \d+ \|", text):
                continue
            cells = [c.replace("\\|", "|").strip() for c in re.split(r"(?<!\\)\|", text.strip())[1:-1]]
            where = cells[1].rsplit(":", 1) if len(cells) == len(COLUMNS) else []
            if len(where) != 2 or not where[1].isdigit():
                raise ValueError("not a row of the table: %s" % printable(text.strip()))
            rows.append({"n": int(cells[0]), "file": where[0], "number": int(where[1]), "routine": cells[2],
                         "listing": cells[3].strip("`"), "source": cells[4][1:-1], "slip": cells[5],
                         "verdict": cells[6][:-len(JUDGED)] if cells[6].endswith(JUDGED) else cells[6]})
    if not rows:
        raise ValueError("no row of a table")
    return rows


# The closing note of a round: the pool it drew from against the
# instruction lines that run. A saved table keeps it.
POOL_NOTE = []


def pool_note(ran, paths, drawn, seed):
    """The note on the pool, from the instruction lines that run (as
    instruction_lines gives them)."""
    pool = sum(1 for line in ran if line[3])
    left = {}
    for _, _, kind, can_slip in ran:
        if not can_slip:
            left[kind] = left.get(kind, 0) + 1
    note = "pool: %d of the %d instruction lines of %s that run" % (pool, len(ran), ", ".join(paths))
    if left:
        note += " (not drawn: %s)" % ", ".join("%d %s%s" % (n, kind, "s" if n > 1 else "")
                                               for kind, n in sorted(left.items()))
    return note + "; %d drawn, seed %d" % (drawn, seed)


def show(rows, judgements, root, out):
    table, summary = summarize(rows, judgements)
    summary = ["judgement no longer matches the source: " + s for s in stale_judgements(root, judgements)] + summary
    summary += POOL_NOTE
    print("\n".join([""] + table + [""] + summary), flush=True)
    if out:
        with open(out, "w", encoding="utf-8") as f:
            f.write("\n".join(table + [""] + summary) + "\n")


# --- Stop signals -------------------------------------------------------------

class Slipped:
    """The one file that holds a slip, with its text before the slip."""

    def __init__(self):
        self.path = self.text = None

    def apply(self, path, original, changed):
        self.path, self.text = path, original
        write_whole(path, changed)

    def restore(self):
        """Puts the text before the slip back, whole: a stop signal that
        comes meanwhile is taken once it is back."""
        def put_back():
            if self.path is not None:
                write_whole(self.path, self.text)
                self.path = None

        unstopped(STOP_SIGNALS, put_back)


def write_whole(path, text):
    """Makes text the file's content: written to a new file in its folder,
    with its mode, that then takes its place, so that the file holds its
    old text or the new one whole, never a part (a full disk, a kill). The
    new file is removed where that fails."""
    path = os.path.realpath(path)
    fd, new = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=os.path.dirname(path))
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(new, stat.S_IMODE(os.stat(path).st_mode))
        os.replace(new, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.remove(new)
        raise


# --- A round ------------------------------------------------------------------

class Game:
    """The build the slips go into, the boot image and the unchanged game's
    play."""

    def __init__(self, args, root, build, work):
        self.args, self.root, self.build = args, root, build
        print("building %s ..." % build, file=sys.stderr)
        configure(root, build, FLAGS, args.jobs, TEST_TARGETS)
        self.image = os.path.join(work, "boot.nes")
        if run([os.path.join(build, "tests", "tovrik_boot_image"), self.image]).returncode != 0:
            sys.exit("the boot image could not be written")
        self.script = os.path.join(work, "play.txt")
        with open(self.script, "w") as f:
            f.write(play_script(args.play_frames))
        self.baseline, status = play(build, self.image, self.script, 600)
        if status != 0:
            sys.exit("the unchanged game's play ended with %d" % status)
        if play(build, self.image, self.script, 600)[0] != self.baseline:
            sys.exit("two plays of the unchanged game differ")
        passed, detail = run_tests(build, args.jobs, "*", args.timeout * 3)
        if not passed:
            sys.exit("the unchanged tests do not pass: %s" % detail)

    def verdict(self, slipped, path, original, lines, number, new_line):
        """Builds and tests one slip; its verdict, or None when it does not
        build. The file is restored before this returns."""
        changed = list(lines)
        changed[number - 1] = new_line
        try:
            slipped.apply(path, original, "\n".join(changed))
            built = run(["cmake", "--build", self.build, "-j", str(self.args.jobs), "--target"] + TEST_TARGETS)
            if built.returncode != 0:
                return None
            passed, detail = run_tests(self.build, self.args.jobs, "-" + SLOW_TESTS, self.args.timeout)
            if passed:
                passed, detail = run_tests(self.build, self.args.jobs, SLOW_TESTS, self.args.timeout)
            if not passed:
                return detail
            try:
                samples, _ = play(self.build, self.image, self.script, 600)
                return play_verdict(self.baseline, samples)
            except subprocess.TimeoutExpired:
                return "survived, play hangs"
        finally:
            slipped.restore()


def draw(args, root, coverage_build, game, slipped):
    """A new round: random lines that run, one slip each."""
    hit = executed_lines(root, coverage_build, args.jobs, game.image, game.script, args.reuse_coverage)
    ran = [line for line in instruction_lines(root, args.paths) if runs(root, line[:2], hit)]
    pool = [(rel, number) for rel, number, _, drawn in ran if drawn]
    POOL_NOTE[:] = [pool_note(ran, args.paths, min(args.lines, len(pool)), args.seed)]
    print(POOL_NOTE[0], file=sys.stderr)
    rng = random.Random(args.seed)
    picks = rng.sample(pool, min(args.lines, len(pool)))
    rows = []
    for index, (rel, number) in enumerate(picks, 1):
        path = os.path.join(root, rel)
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        slips = slips_for(lines[number - 1])
        rng.shuffle(slips)
        verdict, chosen = "no build", slips[0][0]
        for description, new_line in slips:
            chosen = description
            verdict = game.verdict(slipped, path, original, lines, number, new_line)
            if verdict is not None:
                break
            verdict = "no build"
        rows.append(row_of(index, rel, lines, number, chosen, verdict))
        print_row(rows[-1])
    return rows


def recheck(args, root, game, slipped, rows):
    """The survivors of an earlier round (a table that --out wrote) slipped
    again and tested with today's tests; the other rows stay as they were."""
    for row in rows:
        if not row["verdict"].startswith("survived"):
            continue
        path = os.path.join(root, row["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        # The line by its text in its routine, wherever it stands now.
        places = [n for n, text in enumerate(lines, 1)
                  if text.strip() == row["source"] and routine_of(lines, n) == row["routine"]
                  and listing_of(lines, n) == row["listing"]]
        if len(places) != 1:
            row["verdict"] = "survived, line not found again"
            print_row(row)
            continue
        number = places[0]
        new_line = dict(slips_for(lines[number - 1])).get(row["slip"])
        verdict = game.verdict(slipped, path, original, lines, number, new_line) if new_line else None
        row.update(row_of(row["n"], row["file"], lines, number, row["slip"], verdict or "no build"))
        print_row(row)
    return rows


def row_of(index, rel, lines, number, slip, verdict):
    return {"n": index, "file": rel, "number": number, "routine": routine_of(lines, number),
            "listing": listing_of(lines, number), "source": lines[number - 1].strip(), "slip": slip,
            "verdict": verdict}


def print_row(row):
    print("| %d | %s:%d | %s | %s | %s | %s | %s |" % (row["n"], row["file"], row["number"], row["routine"],
                                                       row["listing"], row["source"], row["slip"], row["verdict"]),
          flush=True)


def hold_slip(slipped, rel, number, slip):
    """Makes one slip and waits for a stop signal (the self-test's child)."""
    path = os.path.realpath(rel)
    with open(path, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    changed = list(lines)
    changed[int(number) - 1] = dict(slips_for(lines[int(number) - 1]))[slip]
    slipped.apply(path, original, "\n".join(changed))
    # The stop's handler runs only between the interpreter's steps: one that
    # comes just before a pause() would be slept through, while the byte
    # the signal leaves on the wake-up descriptor ends the read at once.
    woken, wake = os.pipe()
    os.set_blocking(wake, False)
    signal.set_wakeup_fd(wake)
    print("slipped", flush=True)
    while True:
        os.read(woken, 1)


# --- Self-test ----------------------------------------------------------------

# Lines and some of the slips they must give: (line, [(slip, new line)]).
DRAW_CASES = (
    ("    lda_zp(game::TitleMode);", [
        ("operand game::TitleMode -> game::TitleMode + 1", "    lda_zp(game::TitleMode + 1);"),
        ("lda_zp -> lda_zpx", "    lda_zpx(game::TitleMode);"),
        ("lda -> ldx", "    ldx_zp(game::TitleMode);"), ("line dropped", "    /* dropped */;")]),
    ("    lda_absy(at(B, 0x9AA0));  // a table", [
        ("operand at(B, 0x9AA0) -> at(B, 0x9AA0) + 1", "    lda_absy(at(B, 0x9AA0) + 1);  // a table"),
        ("lda_absy -> lda_absx", "    lda_absx(at(B, 0x9AA0));  // a table"),
        ("lda -> ldx", "    ldx_absy(at(B, 0x9AA0));  // a table")]),
    ("    sta_zp(game::DropCounters + 3);", [
        ("operand game::DropCounters + 3 -> game::DropCounters + 4", "    sta_zp(game::DropCounters + 4);"),
        ("sta -> sty", "    sty_zp(game::DropCounters + 3);")]),
    ("    ldx_abs(game::CountdownTimer - 1);", [
        ("operand game::CountdownTimer - 1 -> game::CountdownTimer", "    ldx_abs(game::CountdownTimer);"),
        ("ldx -> lda", "    lda_abs(game::CountdownTimer - 1);")]),
    ("    lda_absy(fb.row_offsets);", [
        ("operand fb.row_offsets -> fb.row_offsets + 1", "    lda_absy(fb.row_offsets + 1);")]),
    ("    lda_imm(first);", [("operand first -> first + 1", "    lda_imm(first + 1);")]),
    ("    sta_zp(0xFF);", [("operand 0xFF -> 0x00", "    sta_zp(0x00);")]),
    ("    cmp_abs(0xFFFF);", [("operand 0xFFFF -> 0x0000", "    cmp_abs(0x0000);")]),
    ("    if (bne()) goto L_C5B2;", [("bne -> beq", "    if (beq()) goto L_C5B2;")]),
    ("    if (bcc_back()) goto L_C5A2;", [("bcc -> bcs", "    if (bcs_back()) goto L_C5A2;")]),
    ("    if (jsr(0xC5B5, func_C6B0)) return;", [("call dropped", "    /* dropped */;")]),
    ("    pha();", [("pha -> php", "    php();"), ("line dropped", "    /* dropped */;")]),
    ("    asl_a();", [("asl -> lsr", "    lsr_a();")]),
    ("    slo_zp(0x10);", [("line dropped", "    /* dropped */;")]),
    ("    return rts();", [("rts -> rti", "    return rti();"), ("line dropped", "    /* dropped */;")]),
    ("    return rti();", [("rti -> rts", "    return rts();"), ("line dropped", "    /* dropped */;")]),
    ("    return brk(0xC123);", [("line dropped", "    /* dropped */;")]),
    ("    jmp(); goto L_C5A2;  // loop", [("line dropped", "    /* dropped */;  // loop")]),
    ("    jmp();", [("line dropped", "    /* dropped */ if (false)")]),
    ("    jmp_note_output(k_BB4C[B]); goto L_BAE3;", [("line dropped", "    /* dropped */;")]),
    ("    return jmp_to(DOOR_FN(8C7E));", [("line dropped", "    /* dropped */;")]),
    ("    return jmp_dispatch(0x8000);", [("operand 0x8000 -> 0x8001", "    return jmp_dispatch(0x8001);"),
                                         ("line dropped", "    /* dropped */;")]),
    ("    return jmp_ind(0x000C);", [("operand 0x000C -> 0x000D", "    return jmp_ind(0x000D);")]),
    ("    return jmp_ind_or_rts(game::JumpPointer);", [
        ("operand game::JumpPointer -> game::JumpPointer + 1", "    return jmp_ind_or_rts(game::JumpPointer + 1);")]),
)
# Lines that no slip may touch: no instruction, a transfer (which charges
# nothing), a jump-table call, a jump inside a helper of its own.
NOT_DRAWN = ("    ROUTINE();", "    bus_write(static_cast<uint16_t>(0x0308 + cpu.x), 0x00);", "    lda_zpy(0x10);",
             "    // lda_zp(0x10);", "    switch (jump_table(0xC13E)) {", "    return transfer(func_C620);",
             "        case 1: goto L_C5A2;", "    jmp_to(next_channel);", "    jmp_ind(pointer);")
# The lines that run, from a coverage build's counts: {line: (count,
# runs on from its if)}; the expected lines are those of RUNS_EXPECTED.
RUNS_SOURCE = """void func_C000(int entry) {
    switch (entry) {
        case 1: goto L_C004;
    }
    lda_zp(0x10);
L_C004:
    if (beq()) goto L_C00B;
    lda_imm(0x01);
    if (jsr(0xC008, func_C100)) return;
    sta_zp(0x11);
L_C00B:
    return rts();
}
void func_C010() {
    ROUTINE();
    lda_zp(0x10);
    if (bne()) goto L_C018;
    lda_imm(0x02);
    if (jsr(0xC016, func_C100)) return;
    sta_zp(0x12);
L_C018:
    if (bcc()) goto L_C01A;
    jmp();
    goto L_C018;
L_C01A:
    return rts();
}
"""
RUNS_HIT = {1: (5, 0), 2: (5, 0), 3: (3, 0), 6: (5, 0), 7: (5, 2), 9: (2, 2), 11: (5, 0), 12: (5, 0),
            14: (4, 0), 17: (4, 0), 21: (4, 0), 22: (4, 4), 26: (4, 0)}
RUNS_EXPECTED = {5, 7, 8, 9, 10, 12, 16, 17, 22, 23, 26}


def real_instruction(text, kit):
    """Whether a slipped line is a 6502 instruction (or a dropped one) whose
    helper the kit has."""
    if "/* dropped */" in text or BRANCH_RE.match(text) or JUMP_RE.match(text):
        return True
    m = RETURN_RE.match(text)
    if m:
        return m.group(2) in kit
    parsed = parse_call(text)
    if not parsed:
        return False
    _, op, mode, operand, _ = parsed
    if op + ("_" + mode if mode else "") not in kit:
        return False
    if op in IMPLIED:
        return not mode and not operand
    return mode in MODES.get(op, ()) and (mode == "a") != bool(operand)


SUMMARY_SOURCE = """//   C000  LDA $1D
//   C002  STA $0401
//   C005  LDA $1D
//   C007  RTS
void func_C000() {
    ROUTINE();
    lda_zp(game::TitleMode);
    sta_abs(game::Other + 1);
    lda_zp(game::TitleMode);
    return rts();
}
"""
SUMMARY_JUDGEMENTS = """# judged equivalents
file: game/x.cpp
routine: func_C000
line: sta_abs(game::Other + 1);
slip: sta_abs -> sta_absx
why: X is 0 wherever this runs,
  so the address is the same.

file: game/x.cpp
routine: func_C000
line: lda_zp(game::TitleMode);
at: C005
slip: lda -> ldx
why: judged, but its play differs: still a miss.

file: game/x.cpp
routine: func_C000
line: lda_zp(game::TitleMode);
at: C005
slip: lda_zp -> lda_zpx
why: only a pushed byte below S differs.

file: game/x.cpp
routine: func_C000
line: lda_zp(game::TitleMode);
at: C005
slip: line dropped
why: judged, but a byte beyond the stack page differs: still a miss.

file: game/x.cpp
routine: func_C000
line: lda_zp(game::Gone);
slip: line dropped
why: the line is no longer there.
"""
SUMMARY_ROWS = (
    # (line, slip, verdict)
    (7, "lda_zp -> lda_zpx", "killed by A.B"),
    (7, "line dropped", "timeout: a shard did nothing for 300 s"),
    (8, "sta_abs -> sta_absx", "survived, play same"),
    (8, "line dropped", "survived, play same"),
    (9, "lda -> ldx", "survived, play differs"),
    (9, "lda -> ldy", "no build"),
    (7, "lda -> ldx", "survived, play same"),
    (9, "lda_zp -> lda_zpx", STACK_ONLY + " ($01F9)"),
    (9, "line dropped", "survived, play differs at $01F9, $0300"),
)
SUMMARY_EXPECTED = [
    "judgement no longer matches the source: game/x.cpp func_C000 `lda_zp(game::Gone);` (line dropped): not found",
    "#5 is judged equivalent, but its play differs beyond the stack page: a miss",
    "#9 is judged equivalent, but its play differs beyond the stack page: a miss",
    "9 slips: 2 killed, 4 missed, 2 judged equivalent, 1 did not build",
    "score: killed / (killed + misses) = 2 / 6 = 33.3%",
    "pool: 3 of the 5 instruction lines of game that run (not drawn: 1 jump, 1 jump-table call); 3 drawn, seed 7"]
# The instruction lines of the round's pool note, as instruction_lines gives
# them.
SUMMARY_POOL = (("game/x.cpp", 7, "instruction", True), ("game/x.cpp", 8, "instruction", True),
                ("game/x.cpp", 9, "instruction", True), ("game/y.cpp", 3, "jump-table call", False),
                ("game/y.cpp", 9, "jump", False))
# Plays compared with the unchanged game's: (what, baseline, play, verdict).
PLAY_BASE = "[Script] DUMP_RAM $100-1FF:\n  $1F0: D3 BA 00 37\n[Script] DUMP_RAM $300-3FF:\n  $300: 00 01 02 03\n"
PLAY_CASES = (
    ("the same", PLAY_BASE, PLAY_BASE, "survived, play same"),
    ("a pushed flag byte", PLAY_BASE, PLAY_BASE.replace("00 37", "00 33"), STACK_ONLY + " ($01F3)"),
    ("a variable", PLAY_BASE, PLAY_BASE.replace("00 37", "00 33").replace("02 03", "02 04"),
     "survived, play differs at $01F3, $0303"),
    ("a line besides the samples", PLAY_BASE, PLAY_BASE.replace("$300-3FF", "$300-3FE"), "survived, play differs"),
    ("a shorter play", PLAY_BASE, PLAY_BASE[:40], "survived, play differs"),
)
# Command lines refused at start, with their one line (status 2); WORK is
# the self-test's folder, which holds no table nor build, WORK/tree a source
# tree of an empty CMakeLists.txt.
REFUSED = (
    (["--summarize", "WORK/none.md"], "--summarize WORK/none.md: No such file or directory"),
    (["--summarize", "WORK/game/x.cpp"], "--summarize WORK/game/x.cpp: no row of a table"),
    (["--summarize", "WORK/short.md"], "--summarize WORK/short.md: not a row of the table: | 1 | x |"),
    (["--recheck", "WORK/game"], "--recheck WORK/game: Is a directory"),
    (["--seed", "1", "--lines", "1", "--out", "WORK/none/x.md"], "--out WORK/none/x.md: in no folder"),
    (["--seed", "1", "--lines", "1", "--timeout", "-1"], "--timeout takes 1 or more seconds, not -1"),
    (["--seed", "1", "--lines", "1", "--play-frames", "190"], "--play-frames takes 191-9040 (fewer take no sample "
     "of the work RAM, more make a script longer than the runner's 4096 commands), not 190"),
    (["--seed", "1", "--lines", "1", "--play-frames", "9041"], "--play-frames takes 191-9040 (fewer take no sample "
     "of the work RAM, more make a script longer than the runner's 4096 commands), not 9041"),
    (["--seed", "1", "--lines", "1"], "--root WORK holds no CMakeLists.txt"),
    (["--seed", "1", "--lines", "1", "--root", "WORK/tree", "--paths", "game", "none"],
     "--paths none: no such folder in WORK/tree"),
    (["--seed", "1", "--lines", "1", "--root", "WORK/tree", "--reuse-coverage"],
     "--reuse-coverage: WORK/tree/build-mutate-cov holds no counts of an earlier round"),
)
# The stop signals the self-test sends.
SIGNALS_SENT = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM)
# Bounds on the work of a run of the script the self-test starts (seconds of
# processor time, seconds without moving), far above what one does.
SELF_TEST_BOUNDS = (60, 30)


def self_test():
    """Drawing, the summary with a judged file, and the restore on every
    stop signal; prints what went wrong."""
    wrong = []
    # The children are to find the stop signals as the self-test finds them.
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
    root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    with open(os.path.join(root, "runtime", "ops.h"), encoding="utf-8") as f:
        kit = set(re.findall(r"\bvoid\s+([a-z]{3}(?:_[a-z]+)?)\s*\(", f.read()))
    for text, wanted in DRAW_CASES:
        slips = slips_for(text)
        for slip in wanted:
            if slip not in slips:
                wrong.append("%r does not give %r (it gives %r)" % (text, slip, slips))
        wrong += ["%r gives %r, no 6502 instruction" % (text, new)
                  for _, new in slips if not real_instruction(new, kit)]
    wrong += ["%r is drawn" % text for text in NOT_DRAWN if slips_for(text)]
    wrong += ["play with %s: %r" % (what, play_verdict(a, b)) for what, a, b, verdict in PLAY_CASES
              if play_verdict(a, b) != verdict]
    # Every line of game/ that can be drawn, and every slip of it.
    named, texts = 0, {}
    for rel, number in candidates(root, ["game"]):
        if rel not in texts:
            with open(os.path.join(root, rel), encoding="utf-8") as f:
                texts[rel] = f.read().split("\n")
        text = texts[rel][number - 1]
        parsed = parse_call(text)
        named += bool(parsed and parsed[3] and not HEX_RE.match(parsed[3]))
        for _, new in slips_for(text):
            if not real_instruction(new, kit):
                wrong.append("%s:%d gives %r, no 6502 instruction" % (rel, number, new))
            if "if (false)" in new and not GOTO_RE.match(texts[rel][number]):
                wrong.append("%s:%d: a jmp() without a goto on the next line" % (rel, number))
    if named < 1000:
        wrong.append("only %d lines of game/ with a named or computed operand are drawn" % named)

    with tempfile.TemporaryDirectory(prefix="tovrik-mutate-test-") as workdir:
        os.mkdir(os.path.join(workdir, "game"))
        with open(os.path.join(workdir, "game", "runs.cpp"), "w", encoding="utf-8") as f:
            f.write(RUNS_SOURCE)
        hit = {("game/runs.cpp", number): counts for number, counts in RUNS_HIT.items()}
        ran = {number for _, number, _, _ in instruction_lines(workdir, ["game"])
               if runs(workdir, ("game/runs.cpp", number), hit, {})}
        if ran != RUNS_EXPECTED:
            wrong.append("the lines that run: %s, not %s" % (sorted(ran), sorted(RUNS_EXPECTED)))
        os.remove(os.path.join(workdir, "game", "runs.cpp"))
        source = os.path.join(workdir, "game", "x.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write(SUMMARY_SOURCE)
        equivalents = os.path.join(workdir, "equivalents.txt")
        with open(equivalents, "w", encoding="utf-8") as f:
            f.write(SUMMARY_JUDGEMENTS)
        lines = SUMMARY_SOURCE.split("\n")
        if listing_of(lines, 10) != "C007  RTS":
            wrong.append("the listing line of the RTS: %r" % listing_of(lines, 10))
        rows = [row_of(n, "game/x.cpp", lines, number, slip, verdict)
                for n, (number, slip, verdict) in enumerate(SUMMARY_ROWS, 1)]
        table_file = os.path.join(workdir, "round.md")
        judgements = read_judgements(equivalents)
        POOL_NOTE[:] = [pool_note(SUMMARY_POOL, ["game"], 3, 7)]
        for what, run_rows in (("the round", rows), ("the saved table", None)):
            command = [sys.executable, os.path.abspath(__file__), "--root", workdir, "--equivalents", equivalents]
            if run_rows is None:
                command += ["--summarize", table_file]
                try:
                    done = run_watched(command, STOP_SIGNALS, *SELF_TEST_BOUNDS, group=True, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                except subprocess.TimeoutExpired as given_up:
                    wrong.append("summary of %s: no end (it %s)" % (what, given_up.watch.why()))
                    continue
                out = done.stdout.strip().split("\n")
            else:
                with open(os.devnull, "w") as null:
                    saved, sys.stdout = sys.stdout, null
                    try:
                        show(run_rows, judgements, workdir, table_file)
                    finally:
                        sys.stdout = saved
                with open(table_file, encoding="utf-8") as f:
                    out = f.read().strip().split("\n")
            summary = out[len(out) - out[::-1].index(""):] if "" in out else out
            if summary != SUMMARY_EXPECTED:
                wrong.append("summary of %s: %r" % (what, summary))
            if "survived, play same" + JUDGED not in "\n".join(out):
                wrong.append("the table of %s does not show the judged row" % what)
        POOL_NOTE[:] = []

        work = os.path.realpath(workdir)
        for folder in ("tree/game", "tree/build-mutate-cov"):
            os.makedirs(os.path.join(work, folder))
        open(os.path.join(work, "tree", "CMakeLists.txt"), "w").close()
        with open(os.path.join(work, "short.md"), "w") as f:
            f.write("| 1 | x |\n")
        for options, line in REFUSED:
            command = [sys.executable, os.path.abspath(__file__), "--root", work]
            try:
                done = run_watched(command + [o.replace("WORK", work) for o in options], STOP_SIGNALS,
                                   *SELF_TEST_BOUNDS, group=True, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
            except subprocess.TimeoutExpired as given_up:
                wrong.append("%s: no end (it %s)" % (" ".join(options), given_up.watch.why()))
                continue
            if done.returncode != 2 or done.stdout != "mutate.py: error: %s\n" % line.replace("WORK", work):
                wrong.append("%s: status %d, %r" % (" ".join(options), done.returncode, done.stdout))
        for signum, full in [(s, None) for s in SIGNALS_SENT] + [(signal.SIGTERM, "pipe"), (signal.SIGTERM, "socket")]:
            problems = stopped_slip(workdir, source, signum, full)
            if problems:
                wrong.append("%s%s: %s" % (signal.Signals(signum).name, ", stderr on a full " + full if full else "",
                                           "; ".join(problems)))
        # They signal the script's own process: in a process of their own.
        for case in SELF_TEST_CASES_OWN_PROCESS:
            wrong += case_in_own_process(os.path.abspath(__file__), [case, workdir], STOP_SIGNALS)
    wrong += build_shown()
    wrong += stopped_outside_main(os.path.abspath(__file__), STOP_LINE, "stderr", STOP_SIGNALS)
    for problem in wrong:
        print(problem)
    print("%d wrong" % len(wrong) if wrong else "every case as expected")
    return 1 if wrong else 0


# A build or test stand-in: as a compiler does, it keeps a temporary file
# that it removes when asked to end (SIGTERM), by a program it starts then
# that works a while (some tenths of a second of processor time) before it
# removes the file. Before that, it starts a program of its own that keeps
# a file too and removes it on SIGTERM, and waits for it to be ready;
# asked to end, it asks that one too, as a build tool ends the jobs it
# started. Then it starts a job in a process group of its own as a build
# tool starts its jobs, whose starter ends at once (the job is left to
# init); it writes the process ids to $MUTATE_STAND_IN_PIDS, sends the stop
# signal named in $MUTATE_STAND_IN_STOP (if any) to the script and waits.
STAND_IN = """#!/bin/sh
sh -c 'trap "rm -f \\"\\$0\\"; exit 143" TERM; : >"$0"; sleep infinity & wait' "$MUTATE_STAND_IN_PIDS.own$$" &
own=$!
until [ -e "$MUTATE_STAND_IN_PIDS.own$$" ]; do sleep 0.01; done
trap 'kill $own 2>/dev/null
      sh -c "i=0; while [ \\$i -lt 100000 ]; do i=\\$((i + 1)); done; rm -f \\"\\$0\\"" "$MUTATE_STAND_IN_PIDS.$$"
      exit 143' TERM
: >"$MUTATE_STAND_IN_PIDS.$$"
echo $$ $own >>"$MUTATE_STAND_IN_PIDS"
"$MUTATE_STAND_IN_PYTHON" """ + shlex.quote(JOB_IN_OWN_GROUP) + """ "$MUTATE_STAND_IN_PIDS"
[ -z "$MUTATE_STAND_IN_STOP" ] || kill -s "$MUTATE_STAND_IN_STOP" $PPID
wait
"""


def children_under_stop(workdir):
    """Stop signals that come as a build or the test shards start (after
    the exec, before the start returns) or while they run a program of
    their own: what went wrong (a program left running, one killed before
    it could remove its temporary file, the stop not taken, the signals
    left blocked, a child that starts with them blocked)."""
    signum = signal_to_send(STOP_SIGNALS)
    if signum is None:
        return []
    build = os.path.join(workdir, "build")
    stand_in = os.path.join(build, "tests", "tovrik_game_tests")
    os.makedirs(os.path.dirname(stand_in))
    with open(stand_in, "w") as f:
        f.write(STAND_IN)
    os.chmod(stand_in, 0o755)
    pids_file = os.path.join(workdir, "stand-in-pids")
    cases = (
        # (what, the start cut by the signal or 0, the stand-in sends it, the part that starts it)
        ("a build, as it starts", 1, False, lambda: run([stand_in])),
        ("a build with a program of its own", 0, True, lambda: run([stand_in])),
        ("the tests, as their second shard starts", 2, False, lambda: run_tests(build, 2, "*", 60)),
        ("the tests with a program of their own", 0, True, lambda: run_tests(build, 2, "*", 60)),
    )
    wrong = []
    saved = dict(os.environ)
    try:
        for what, nth, sent, part in cases:
            open(pids_file, "w").close()
            os.environ.update({"MUTATE_STAND_IN_PIDS": pids_file, "MUTATE_STAND_IN_PYTHON": sys.executable,
                               "MUTATE_STAND_IN_STOP": signal.Signals(signum).name[3:] if sent else ""})
            with start_cut_by(signum, nth) if nth else contextlib.nullcontext([]) as started:
                taken = stop_taken(STOP_SIGNALS, part)
            with open(pids_file) as f:
                pids = set(started + [int(pid) for pid in f.read().split()])
            # Every program has ended as the stop is taken.
            left = still_running(pids, wait=0)
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            if left:
                wrong.append("%s: %d program(s) left running" % (what, len(left)))
            kept = glob.glob(glob.escape(pids_file) + ".*")
            for path in kept:
                os.remove(path)
            if kept:
                wrong.append("%s: %d program(s) killed before they could remove their temporary file"
                             % (what, len(kept)))
            if taken != signum:
                wrong.append("%s: the stop was not taken" % what)
            if stop_signals_blocked(STOP_SIGNALS):
                wrong.append("%s: the stop signals are left blocked" % what)
                signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
    finally:
        os.environ.clear()
        os.environ.update(saved)
    # A child finds the stop signals as the script found them.
    status = run(["grep", "^SigBlk:", "/proc/self/status"]).stdout.split()
    if int(status[1], 16) & sum(1 << (s - 1) for s in STOP_SIGNALS):
        wrong.append("a child starts with the stop signals blocked (%s)" % status[1])
    return wrong


# A build stand-in: 100 steps as the build tool counts them, and a line of
# its own.
BUILD_STAND_IN = """i=1
while [ $i -le 100 ]; do echo "[$i/100] Building CXX object x$i.o"; i=$((i + 1)); done
echo 'x.cpp:1: warning: a line of its own'
"""


END_MARK = "<end of the build>"


def build_shown():
    """A build's progress on a terminal (one line written over) and on a
    file (a line each tenth of the steps): what went wrong."""
    wrong = []
    master, slave = pty.openpty()
    try:
        with tempfile.TemporaryFile("w+") as log, open(slave, "w", closefd=False) as terminal:
            for where, stream in (("a terminal", terminal), ("a file", log)):
                saved, sys.stderr = sys.stderr, stream
                try:
                    done = shown_build(["sh", "-c", BUILD_STAND_IN])
                finally:
                    sys.stderr = saved
                lines = done.stdout.split("\n")
                if done.returncode != 0 or len(lines) != 102 or "warning" not in lines[100]:
                    wrong.append("a build shown on %s: status %d, its output not kept whole (%d lines)"
                                 % (where, done.returncode, len(lines)))
            log.seek(0)
            shown = log.read().split("\n")
            # A mark after it: the terminal hands what was written over on
            # its own time, and all of it has come once the mark has.
            terminal.write(END_MARK)
            terminal.flush()
        # What the terminal shows: one line, written over at each step.
        text = b""
        while END_MARK.encode() not in text:
            select.select([master], [], [])
            text += os.read(master, 65536)
        text = text.decode().split(END_MARK)[0]
    finally:
        os.close(master)
        os.close(slave)
    if text.count("\n") != 1 or text.count("\r  [") != 100 or not text.rstrip().endswith("[100/100]"):
        wrong.append("a build shown on a terminal: %r" % text[-200:])
    if shown != ["  [%d/100]" % n for n in (1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100)] + [""]:
        wrong.append("a build shown in a file: %r" % shown)
    return wrong


def stopped_slip(workdir, source, signum, full=None):
    """Makes a slip in a child, stops the child with a signal: what it did
    wrong (the line left slipped, a wrong status, no end). With full
    ("pipe" or "socket"), the child's stderr, where its stop line goes, is
    a full pipe or socket that nobody reads until the child has ended: the
    line is dropped."""
    with open(source, encoding="utf-8") as f:
        before = f.read()
    wrong = []
    r, w = full_pipe(full) if full else (None, None)
    status = None
    try:
        with child([sys.executable, os.path.abspath(__file__), "--root", workdir, "--hold-slip", source, "7",
                    "lda -> ldx"], STOP_SIGNALS, True, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                   stderr=w if full else subprocess.STDOUT, text=True,
                   preexec_fn=lambda: [signal.signal(s, signal.SIG_DFL) for s in STOP_SIGNALS]) as slipper:
            if w is not None:
                os.close(w)
                w = None
            if progress.first_line(slipper, *SELF_TEST_BOUNDS) != "slipped":
                wrong.append("the child did not slip the line")
            with open(source, encoding="utf-8") as f:
                if "ldx_zp(game::TitleMode);" not in f.read():
                    wrong.append("the line was not slipped")
            slipper.send_signal(signum)
            try:
                progress.communicate(slipper, *SELF_TEST_BOUNDS)
                status = slipper.returncode
            except subprocess.TimeoutExpired as given_up:
                wrong.append("no end after the signal (it %s)" % given_up.watch.why())
    finally:
        if w is not None:
            os.close(w)
        if r is not None and "Traceback" in drained(r):
            wrong.append("a traceback")
    with open(source, encoding="utf-8") as f:
        if f.read() != before:
            wrong.append("the slipped line is left in the file")
    if status is not None and status != 128 + signum:
        wrong.append("status %d" % status)
    with open(source, "w", encoding="utf-8") as f:
        f.write(before)
    return wrong


def restore_under_stop(workdir):
    """A stop signal that comes as a slipped file is restored, once the
    restore has opened a file to write (the old text may be cut from it
    then): what went wrong (the file not restored whole, or without its
    mode, the stop not taken after it)."""
    signum = signal_to_send(STOP_SIGNALS)
    if signum is None:
        return []
    source = os.path.join(workdir, "restored.cpp")
    with open(source, "w", encoding="utf-8") as f:
        f.write(SUMMARY_SOURCE)
    os.chmod(source, RESTORED_MODE)
    slipped = Slipped()
    slipped.apply(source, SUMMARY_SOURCE, SUMMARY_SOURCE.replace("lda_", "ldx_", 1))
    real_open = builtins.open

    def open_cut(file, mode="r", *args, **kwargs):
        opened = real_open(file, mode, *args, **kwargs)
        if "w" in mode:
            os.kill(os.getpid(), signum)
        return opened

    builtins.open = io.open = open_cut
    try:
        taken = stop_taken(STOP_SIGNALS, slipped.restore)
    finally:
        builtins.open = io.open = real_open
    wrong = []
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if text != SUMMARY_SOURCE:
        wrong.append("a stop as the file is restored leaves it %s" % (
            "slipped" if text == SUMMARY_SOURCE.replace("lda_", "ldx_", 1) else "cut (%d of %d bytes)"
            % (len(text), len(SUMMARY_SOURCE))))
    if taken != signum:
        wrong.append("a stop as the file is restored was not taken after it")
    mode = stat.S_IMODE(os.stat(source).st_mode)
    if mode != RESTORED_MODE:
        wrong.append("the restored file has mode %o, not its own %o" % (mode, RESTORED_MODE))
    return wrong


# The mode of the file the restore case slips: neither what a new file gets
# (the umask's) nor what a temporary file gets (600).
RESTORED_MODE = 0o754


# The self-test's cases that signal the script's own process, each run in a
# process of its own (mutate.py --self-test-case NAME WORKDIR).
SELF_TEST_CASES_OWN_PROCESS = {"children": children_under_stop, "restore": restore_under_stop}


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if sys.argv[1:2] == ["--self-test-case"] and sys.argv[2:3] in ([case] for case in SELF_TEST_CASES_OWN_PROCESS):
        # A case of the self-test, in a process of its own.
        for problem in SELF_TEST_CASES_OWN_PROCESS[sys.argv[2]](*sys.argv[3:]):
            print(problem, flush=True)
        return 0
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    parser = OneLineParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, help="seed of a new round")
    parser.add_argument("--lines", type=int, help="how many lines to slip in a new round")
    parser.add_argument("--recheck", metavar="TABLE",
                        help="slip the survivors of an earlier round's table again and test them")
    parser.add_argument("--summarize", metavar="TABLE",
                        help="only the summary of an earlier round's table, with today's judgements")
    parser.add_argument("--equivalents", default=EQUIVALENTS,
                        help="the judged equivalents (default: mutate_equivalents.txt beside this script)")
    parser.add_argument("--paths", nargs="+", default=["game"], help="folders to draw lines from")
    parser.add_argument("--root", default=here, help="the source tree (default: this checkout)")
    parser.add_argument("--build", help="build folder for the slips (default ROOT/build-mutate)")
    parser.add_argument("--coverage-build", help="coverage build folder (default ROOT/build-mutate-cov)")
    parser.add_argument("--reuse-coverage", action="store_true",
                        help="take the counts the coverage build holds from an earlier round")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="build jobs and test shards at once (default: the cores this script may run on, "
                        "%(default)s)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds of processor time a test shard of one slip may use (or spend doing nothing), 1 or more")
    parser.add_argument("--play-frames", type=int, default=3000, help="frames of the play that survivors are "
                        "compared by, %d-%d" % PLAY_FRAMES)
    parser.add_argument("--out", help="also write the table and the summary to this file")
    parser.add_argument("--hold-slip", nargs=3, metavar=("FILE", "LINE", "SLIP"), help=argparse.SUPPRESS)
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    build = os.path.realpath(args.build or os.path.join(root, "build-mutate"))
    coverage_build = os.path.realpath(args.coverage_build or os.path.join(root, "build-mutate-cov"))
    modes = (args.seed is not None or args.lines is not None) + bool(args.recheck) + bool(args.summarize) + \
        bool(args.hold_slip)
    if modes != 1 or (args.seed is None) != (args.lines is None):
        parser.error("give --seed and --lines for a new round, or --recheck TABLE, or --summarize TABLE")
    if (args.lines is not None and args.lines < 1) or args.jobs < 1:
        parser.error("--lines and --jobs take a whole number from 1")
    if args.timeout < 1:
        parser.error("--timeout takes 1 or more seconds, not %d" % args.timeout)
    if not PLAY_FRAMES[0] <= args.play_frames <= PLAY_FRAMES[1]:
        parser.error("--play-frames takes %d-%d (fewer take no sample of the work RAM, more make a script longer "
                     "than the runner's %d commands), not %d" % (PLAY_FRAMES + (SCRIPT_COMMANDS, args.play_frames)))
    rows = None
    for option, table in (("--summarize", args.summarize), ("--recheck", args.recheck)):
        try:
            rows = read_table(table) if table else rows
        except OSError as error:
            parser.error("%s %s: %s" % (option, printable(table), error.strerror or error))
        except ValueError as error:
            parser.error("%s %s: %s" % (option, printable(table), error))
    if args.out:
        folder = os.path.dirname(os.path.abspath(args.out))
        problem = "a folder" if os.path.isdir(args.out) else "in no folder" if not os.path.isdir(folder) else \
            "not writable" if not os.access(args.out if os.path.exists(args.out) else folder, os.W_OK) else None
        if problem:
            parser.error("--out %s: %s" % (printable(args.out), problem))
    if args.seed is not None or args.recheck:
        if not os.path.isfile(os.path.join(root, "CMakeLists.txt")):
            parser.error("--root %s holds no CMakeLists.txt" % printable(root))
    if args.seed is not None:
        for path in args.paths:
            if not os.path.isdir(os.path.join(root, path)):
                parser.error("--paths %s: no such folder in %s" % (printable(path), printable(root)))
        if args.reuse_coverage and next(walk_files(coverage_build, ".gcda"), None) is None:
            parser.error("--reuse-coverage: %s holds no counts of an earlier round" % printable(coverage_build))
    judgements = read_judgements(args.equivalents)
    if args.summarize:
        show(rows, judgements, root, args.out)
        return 0

    slipped = Slipped()
    work = None
    try:
        # A stop that comes as the folder is made is taken once it is
        # named here, to be removed.
        before = hold(STOP_SIGNALS)
        try:
            work = tempfile.mkdtemp(prefix="tovrik-mutate-play-")
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, before)
        if args.hold_slip:
            return hold_slip(slipped, *args.hold_slip)
        game = Game(args, root, build, work)
        rows = recheck(args, root, game, slipped, rows) if rows else draw(args, root, coverage_build, game, slipped)
        slipped.restore()
        # The slipped files are back: rebuild so that the folder holds the
        # unchanged game again.
        run(["cmake", "--build", build, "-j", str(args.jobs), "--target"] + TEST_TARGETS)
        show(rows, judgements, root, args.out)
        return 0
    finally:
        slipped.restore()
        if work is not None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    early_stop.run(main)
