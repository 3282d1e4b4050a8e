#!/usr/bin/env python3
"""Measures how well the routine tests catch translation slips.

Picks random instruction lines of game/ that run (in the routine tests or in
a play of the boot image), makes one slip in each, as a translation mistake
would look (another register, index or addressing mode, an inverted branch,
an operand one off, a neighbouring instruction, a dropped line), rebuilds the
routine tests and runs them. A slip that no test fails is played on the boot
image too and compared with the unchanged game, which tells a slip that
changes the game (a missing test) from one that changed nothing seen there.

    mutate.py --seed S --lines N [--paths game/sound ...] [--root DIR]
              [--build DIR] [--coverage-build DIR] [--reuse-coverage] [--jobs J] [--out FILE]

Prints a table, one row a slip: the line, its listing, the slip and the
verdict ("killed by <test>", "timeout", "survived, play differs",
"survived, play same", "no build"), then the count of slips killed. Every
file it changes is restored, also when it is stopped. It is not part of the
test suites: a round takes about half a minute a line.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FLAGS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG", "-DTOVRIK_BUILD_BENCH=OFF"]
COVERAGE_FLAGS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0 --coverage",
                  "-DCMAKE_EXE_LINKER_FLAGS=--coverage", "-DTOVRIK_BUILD_BENCH=OFF"]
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
              ("inx", "iny", "dex", "dey"), ("tax", "tay"), ("txa", "tya"), ("clc", "sec")]
IMPLIED = {"inx", "iny", "dex", "dey", "tax", "tay", "txa", "tya", "clc", "sec"}
MODE_SWAPS = {"absx": ("absy", "abs"), "absy": ("absx", "abs"), "abs": ("absx", "absy"),
              "zpx": ("zp",), "zpy": ("zp",), "zp": ("zpx",), "indy": ("indx",), "indx": ("indy",)}
BRANCH_PAIRS = {"bne": "beq", "beq": "bne", "bcc": "bcs", "bcs": "bcc", "bmi": "bpl", "bpl": "bmi",
                "bvc": "bvs", "bvs": "bvc"}

CALL_RE = re.compile(r"^(\s*)([a-z]{3})(?:_(imm|zp|zpx|zpy|abs|absx|absy|indx|indy|a))?\((0x[0-9A-Fa-f]+)?\);(.*)$")
BRANCH_RE = re.compile(r"^(\s*if \()(b(?:ne|eq|cc|cs|mi|pl|vc|vs))((?:_back)?\(\)\).*)$")
LISTING_RE = re.compile(r"^\s*//\s+([0-9A-F]{4})  ([A-Z]{3}.*?)\s*$")


def slips_for(text):
    """Every slip of one source line: (description, new line)."""
    out = []
    m = BRANCH_RE.match(text)
    if m:
        other = BRANCH_PAIRS[m.group(2)]
        out.append(("%s -> %s" % (m.group(2), other), m.group(1) + other + m.group(3)))
        return out
    m = CALL_RE.match(text)
    if not m:
        return out
    indent, op, mode, operand, rest = m.groups()
    if op not in MODES and op not in IMPLIED:
        return out

    def call(o, md, arg):
        return "%s%s%s(%s);%s" % (indent, o, "_" + md if md else "", arg or "", rest)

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
    if operand is not None:
        value = int(operand, 16)
        mask = 0xFFFF if mode in ("abs", "absx", "absy") else 0xFF
        changed = "0x%0*X" % (len(operand) - 2, (value + 1) & mask)
        out.append(("operand %s -> %s" % (operand, changed), call(op, mode, changed)))
    out.append(("line dropped", indent + "/* dropped */;" + rest))
    return out


def candidates(root, paths):
    """(file, line number) of every instruction line that a slip can change."""
    found = []
    for base in paths:
        for folder, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    for number, text in enumerate(f, 1):
                        if slips_for(text.rstrip("\n")):
                            found.append((os.path.relpath(path, root), number))
    return sorted(found)


def run(command, cwd=None, env=None, timeout=None, quiet=True):
    return subprocess.run(command, cwd=cwd, env=env, timeout=timeout, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE if quiet else None, stderr=subprocess.STDOUT,
                          text=True, errors="replace")


def configure(root, build, flags, jobs, targets):
    if not os.path.exists(os.path.join(build, "build.ninja")):
        result = run(["cmake", "-S", root, "-B", build] + flags)
        if result.returncode != 0:
            sys.exit("cmake failed in %s:\n%s" % (build, result.stdout[-3000:]))
    result = run(["cmake", "--build", build, "-j", str(jobs), "--target"] + targets)
    if result.returncode != 0:
        sys.exit("the build failed in %s:\n%s" % (build, result.stdout[-3000:]))


def test_env():
    env = dict(os.environ)
    env.update({"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"})
    return env


def run_tests(build, jobs, gtest_filter, timeout):
    """Runs the routine tests in shards side by side; returns (passed,
    detail). Stops at the first failing shard."""
    binary = os.path.join(build, "tests", "tovrik_game_tests")
    procs = []
    workdir = tempfile.mkdtemp(prefix="tovrik-mutate-")
    try:
        for index in range(jobs):
            env = test_env()
            env.update({"GTEST_TOTAL_SHARDS": str(jobs), "GTEST_SHARD_INDEX": str(index)})
            out = open(os.path.join(workdir, "shard-%d.txt" % index), "w+")
            procs.append((subprocess.Popen([binary, "--gtest_brief=1", "--gtest_filter=" + gtest_filter],
                                           cwd=workdir, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=subprocess.STDOUT, start_new_session=True), out))
        deadline = time.monotonic() + timeout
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
                out.close()
            if failed is None and procs:
                if time.monotonic() > deadline:
                    failed = "timeout after %d s" % timeout
                time.sleep(0.05)
        return failed is None, failed
    finally:
        for proc, out in procs:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait()
            out.close()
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


def play(build, image, script, timeout):
    env = test_env()
    result = run([os.path.join(build, "tovrik"), image, "--script", script], cwd=os.path.dirname(script),
                 env=env, timeout=timeout)
    return result.stdout, result.returncode


def executed_lines(root, coverage_build, jobs, image, script, reuse):
    """Lines of game/ run by the routine tests or the boot image's play, from
    a coverage build (made once, kept)."""
    if not reuse:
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
    hit = set()
    for gcda in walk_files(os.path.join(coverage_build, "CMakeFiles", "tovrik_game.dir"), ".gcda"):
        result = subprocess.run(["gcov", "--stdout", "--json-format", gcda], cwd=coverage_build,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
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
                for line in entry["lines"]:
                    if line["count"] > 0:
                        hit.add((path, line["line_number"]))
    return hit


SEGMENT_END = re.compile(r"\bif \(|\bgoto\b|\breturn\b|\bcase\b|\bdefault:|^\s*L_[0-9A-F]{4}:|^\S")


def runs(root, candidate, hit, cache={}):
    """Whether a line runs. The kit's helpers are inlined always, so a
    coverage build gives their calls no lines of their own; a line runs when
    a line of its straight run (between labels, branches, jumps and returns)
    is counted."""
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
    calls = sum(1 for l in lines[start:number - 1] if BRANCH_RE.match(l) or CALL_RE.match(l)
                or re.match(r"^\s*(if \()?(return )?(jsr|jmp|rts|transfer|brk|rti)", l))
    # The listing line of the call: the one with its instruction and operand,
    # nearest to the call's place in the body.
    wanted = instruction_of(text)
    same = [k for k, l in enumerate(listing) if wanted and re.sub(r"\s+", " ", l[6:]).startswith(wanted)]
    if same:
        return listing[min(same, key=lambda k: abs(k - calls))]
    return text.strip()


def instruction_of(text):
    """The listing text of a call ("LDA $0312,X", "BNE $E486"), or None."""
    m = BRANCH_RE.match(text)
    if m:
        target = re.search(r"L_([0-9A-F]{4})", text)
        return "%s $%s" % (m.group(2).upper(), target.group(1)) if target else m.group(2).upper()
    m = CALL_RE.match(text)
    if not m:
        return None
    _, op, mode, operand, _ = m.groups()
    if operand is None:
        return op.upper() + (" A" if mode == "a" else "")
    digits = 4 if mode in ("abs", "absx", "absy") else 2
    value = "$%0*X" % (digits, int(operand, 16))
    shape = {"imm": "#%s", "zp": "%s", "abs": "%s", "zpx": "%s,X", "absx": "%s,X", "zpy": "%s,Y",
             "absy": "%s,Y", "indx": "(%s,X)", "indy": "(%s),Y"}[mode]
    return "%s %s" % (op.upper(), shape % value)


def main():
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--lines", type=int, required=True, help="how many lines to slip")
    parser.add_argument("--paths", nargs="+", default=["game"], help="folders to draw lines from")
    parser.add_argument("--root", default=here, help="the source tree (default: this checkout)")
    parser.add_argument("--build", help="build folder for the slips (default ROOT/build-mutate)")
    parser.add_argument("--coverage-build", help="coverage build folder (default ROOT/build-mutate-cov)")
    parser.add_argument("--reuse-coverage", action="store_true",
                        help="take the counts the coverage build holds from an earlier round")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=int, default=300, help="seconds the tests of one slip may take")
    parser.add_argument("--play-frames", type=int, default=3000)
    parser.add_argument("--out", help="also write the table to this file")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    build = os.path.realpath(args.build or os.path.join(root, "build-mutate"))
    coverage_build = os.path.realpath(args.coverage_build or os.path.join(root, "build-mutate-cov"))
    if args.lines < 1 or args.jobs < 1:
        parser.error("--lines and --jobs take a whole number from 1")

    state = {"path": None, "text": None}

    def restore():
        if state["path"] is not None:
            with open(state["path"], "w", encoding="utf-8") as f:
                f.write(state["text"])
            state["path"] = None

    def stop(signum, frame):
        restore()
        sys.exit("stopped; every file is restored")

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)

    work = tempfile.mkdtemp(prefix="tovrik-mutate-play-")
    try:
        print("building %s and %s ..." % (build, coverage_build), file=sys.stderr)
        configure(root, build, FLAGS, args.jobs, TEST_TARGETS)
        image = os.path.join(work, "boot.nes")
        if run([os.path.join(build, "tests", "tovrik_boot_image"), image]).returncode != 0:
            sys.exit("the boot image could not be written")
        script = os.path.join(work, "play.txt")
        with open(script, "w") as f:
            f.write(play_script(args.play_frames))
        baseline, status = play(build, image, script, 600)
        if status != 0:
            sys.exit("the unchanged game's play ended with %d" % status)
        passed, detail = run_tests(build, args.jobs, "*", args.timeout * 3)
        if not passed:
            sys.exit("the unchanged tests do not pass: %s" % detail)
        hit = executed_lines(root, coverage_build, args.jobs, image, script, args.reuse_coverage)
        pool = [c for c in candidates(root, args.paths) if runs(root, c, hit)]
        print("%d instruction lines run, of which %d are drawn (seed %d)" % (len(pool), min(args.lines, len(pool)),
                                                                          args.seed), file=sys.stderr)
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
                state["path"], state["text"] = path, original
                changed = list(lines)
                changed[number - 1] = new_line
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(changed))
                built = run(["cmake", "--build", build, "-j", str(args.jobs), "--target"] + TEST_TARGETS)
                if built.returncode != 0:
                    restore()
                    continue
                passed, detail = run_tests(build, args.jobs, "-" + SLOW_TESTS, args.timeout)
                if passed:
                    passed, detail = run_tests(build, args.jobs, SLOW_TESTS, args.timeout)
                if not passed:
                    verdict = detail
                else:
                    try:
                        samples, _ = play(build, image, script, 600)
                        verdict = "survived, play same" if samples == baseline else "survived, play differs"
                    except subprocess.TimeoutExpired:
                        verdict = "survived, play hangs"
                restore()
                break
            row = (index, "%s:%d" % (rel, number), listing_of(lines, number), chosen, verdict)
            rows.append(row)
            print("| %d | %s | %s | %s | %s |" % row, flush=True)
        restore()
        # The slipped files are back: rebuild so that the folder holds the
        # unchanged game again.
        run(["cmake", "--build", build, "-j", str(args.jobs), "--target"] + TEST_TARGETS)
        counted = [r for r in rows if r[4] not in ("no build", "survived, play same")]
        killed = [r for r in counted if not r[4].startswith("survived")]
        table = ["| # | line | listing | slip | verdict |", "| --- | --- | --- | --- | --- |"]
        table += ["| %d | %s | `%s` | %s | %s |" % r for r in rows]
        summary = ("%d of %d slips that change the play or fail a test are killed; %d changed nothing seen in "
                   "play and passed (judge them: equivalent or a missing test); %d did not build"
                   % (len(killed), len(counted), sum(r[4] == "survived, play same" for r in rows),
                      sum(r[4] == "no build" for r in rows)))
        print("\n".join([""] + table + ["", summary]))
        if args.out:
            with open(args.out, "w", encoding="utf-8") as f:
                f.write("\n".join(table + ["", summary]) + "\n")
    finally:
        restore()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
