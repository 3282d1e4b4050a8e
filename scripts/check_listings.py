#!/usr/bin/env python3
"""Checks that every translated routine in game/ agrees with its listing.

Each routine carries its 6502 listing in the comment block right above it,
one line per instruction:

    //   C8B0  LDX #$0D         comment

and its body has one kit call per listing line, in the same order, with a
label L_HHHH: before the call of every instruction a branch or jump reaches.
This script pairs the two and reports every line where the mnemonic, the
addressing mode, the operand, a branch or jump target, a JSR's own address or
a label differs, every listing line without a call and every call without a
line. Entry functions (ROUTINE_ENTRY, also those a macro defines) must name
an index that the body's entry switch sends to the entry function's own
address, with indices 0..n, and a template body of the bank of their _bN
suffix; a copy of a shared body at other addresses keeps one offset for all
its entries. An "Entries: 0 $HHHH, 1 $HHHH ..." table in a body's comment
must name the lines its switch goes to. A case that runs an entry of another
body ("case 5: return func_EB4D(2);  // $EB6E") must name the address where
that entry starts, and a default of an entry switch must leave the body
(report the index with entry_unserved) rather than run on into it.

    check_listings.py [--root DIR] [--allow FILE] [files...]
    check_listings.py --self-test

The allow-list names routines the check skips, one per line with a reason:
    func_HHHH   why its listing and body cannot be paired line by line
Exit status 0 when everything agrees, 1 otherwise.
"""

import argparse
import os
import re
import sys

BRANCHES = {"BPL", "BMI", "BVC", "BVS", "BCC", "BCS", "BNE", "BEQ"}
SHIFTS = {"ASL", "LSR", "ROL", "ROR"}
IMPLIED = {"INX", "INY", "DEX", "DEY", "TAX", "TAY", "TXA", "TYA", "TSX", "TXS", "PHA", "PHP",
           "PLA", "PLP", "CLC", "SEC", "CLI", "SEI", "CLV", "CLD", "SED", "NOP"}
MNEMONICS = BRANCHES | SHIFTS | IMPLIED | {
    "LDA", "LDX", "LDY", "STA", "STX", "STY", "ADC", "SBC", "AND", "ORA", "EOR", "CMP", "CPX",
    "CPY", "BIT", "INC", "DEC", "JMP", "JSR", "RTS", "RTI", "BRK", "SAX", "SLO", "RLA", "SRE",
    "RRA", "DCP", "ISC"}
# Calls that leave a routine for another one (a branch or jump target, or a
# routine that simply runs on into the next one).
def is_transfer(name):
    return name.startswith("transfer")

LISTING_RE = re.compile(r"^\s*//\s+([0-9A-F]{4})  ([A-Z]{3})(?=\s|$)(.*)$")
OPERAND_RE = re.compile(
    r"^\s*(#\$[0-9A-Fa-f]{1,2}|#[A-Za-z_]\w*|\(\$[0-9A-Fa-f]{1,4}(?:,X\)|\),Y|\))|\$[0-9A-Fa-f]{1,4}(?:,[XY])?|A)(?=\s|$)")
FUNC_RE = re.compile(r"^void (func_([0-9A-F]{4})(?:_b(\d+))?)\s*\((int\s+\w+)?\)\s*\{"
                     r"|^(?:static\s+)?void (\w+)\s*\(int\s+\w+\)\s*\{")
TOKEN_RE = re.compile(
    r"\bif\s*(?P<if>\()"
    r"|\b(?P<label>L_[0-9A-F]{4})\s*:(?!:)"
    r"|\bgoto\s+(?P<goto>L_[0-9A-F]{4})\s*;"
    r"|\bswitch\s*\(\s*entry\s*\)"
    r"|\b(?P<call>[a-z_][a-z0-9_]*)\s*\(")
CONST_RE = re.compile(r"\bconstexpr\s+(?:uint8_t|uint16_t|int|unsigned)\s+(\w+)\s*=\s*([^;]+);")
DEFINE_RE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)", re.M)
ENTRY_FN_RE = re.compile(r"\bvoid\s+(func_([0-9A-F]{4})(?:_b(\d+))?)\s*\(\s*\)\s*\{\s*ROUTINE_ENTRY\s*\(")
# "Entries: 0 $E8BE, 1 $E8C3 (what it skips), 2 $E8C8." in a body's comment.
# "case 5: return func_EB4D(2);  // $EB6E": an entry served by another body.
DELEGATE_RE = re.compile(r"\bcase\s+(\d+)\s*:\s*return\s+(\w+)\s*\(\s*([^()]*?)\s*\)\s*;[ \t]*"
                         r"(?://[ \t]*\$([0-9A-F]{4}))?")
# A guard that reports an index the body does not serve.
UNSERVED_GUARD_RE = re.compile(r"\bif\s*\((?:[^()]|\([^()]*\))*\)\s*return\s+entry_unserved\s*\([^;]*\)\s*;")
ENTRIES_NOTE_RE = re.compile(r"\bEntries:((?:\s*(?:,|and)?\s*\d+\s+\$[0-9A-F]{4}(?:\s*\([^()]*(?:\([^()]*\)[^()]*)*\))?)+)")


def strip_comments(text):
    """Blanks // and /* */ comments and string literals, keeping offsets."""
    out = list(text)
    k, n = 0, len(text)
    while k < n:
        if text.startswith("//", k):
            while k < n and text[k] != "\n":
                out[k] = " "
                k += 1
        elif text.startswith("/*", k):
            end = text.find("*/", k + 2)
            end = n if end < 0 else end + 2
            for j in range(k, end):
                if text[j] != "\n":
                    out[j] = " "
            k = end
        elif text[k] in "\"'":
            quote, j = text[k], k + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            k = j + 1
        else:
            k += 1
    return "".join(out)


def call_args(text, start):
    """The argument text of the call whose '(' is at start, and the end offset."""
    depth, k = 0, start
    while k < len(text):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:k], k + 1
        k += 1
    return text[start + 1:], len(text)


def matching_brace(text, start):
    """The offset of the '}' that closes the '{' at start (len(text) if none)."""
    depth, j = 0, start
    while j < len(text):
        depth += text[j] == "{"
        depth -= text[j] == "}"
        if depth == 0:
            break
        j += 1
    return j


def split_args(args):
    parts, depth, cur = [], 0, ""
    for ch in args:
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


class Symbols:
    """Named constants of game/ (game::Name, local names), for operand values."""

    def __init__(self):
        self.values = {}

    def add_source(self, text):
        for name, expr in CONST_RE.findall(strip_comments(text)):
            value = self.evaluate(expr)
            if value is not None:
                self.values.setdefault(name, value)

    def evaluate(self, expr):
        expr = re.sub(r"\b\w+::", "", expr.strip())
        expr = re.sub(r"\b0[xX]([0-9A-Fa-f]+)[uU]?\b", lambda m: str(int(m.group(1), 16)), expr)
        expr = re.sub(r"\b(\d+)[uU]\b", r"\1", expr)

        def name(m):
            if m.group(0) in self.values:
                return str(self.values[m.group(0)])
            raise KeyError(m.group(0))

        try:
            expr = re.sub(r"\b[A-Za-z_]\w*\b", name, expr)
        except KeyError:
            return None
        if not re.fullmatch(r"[\d\s()+\-*|&<>^~]*", expr):
            return None
        try:
            return int(eval(expr, {"__builtins__": {}}))  # digits and operators only
        except Exception:
            return None


class Listing:
    def __init__(self, addr, mnemonic, operand, line):
        self.addr, self.mnemonic, self.operand, self.line = addr, mnemonic, operand, line

    def __repr__(self):
        return "%04X %s %s" % (self.addr, self.mnemonic, self.operand or "")


def parse_listing(lines):
    result = []
    for number, text in lines:
        m = LISTING_RE.match(text)
        if not m or m.group(2) not in MNEMONICS:
            continue
        mnemonic = m.group(2)
        operand = None
        if (mnemonic not in IMPLIED and mnemonic not in {"RTS", "RTI", "BRK"}) or \
                (mnemonic == "NOP" and m.group(3).strip()[:1] in ("$", "#", "(")):
            om = OPERAND_RE.match(m.group(3))
            if om:
                operand = om.group(1)
                if not operand.startswith("#") or operand.startswith("#$"):
                    operand = operand.upper()
        result.append(Listing(int(m.group(1), 16), mnemonic, operand, number))
    return result


def operand_mode(mnemonic, operand):
    """Addressing mode suffix and value of a listing operand; None when malformed."""
    if mnemonic in SHIFTS and operand in (None, "A"):
        return "a", None
    if operand is None:
        return None, None
    if operand.startswith("#$"):
        return "imm", int(operand[2:], 16)
    if operand.startswith("#"):
        return "imm", operand[1:]  # a named constant
    m = re.fullmatch(r"\(\$([0-9A-F]+),X\)", operand)
    if m:
        return "indx", int(m.group(1), 16)
    m = re.fullmatch(r"\(\$([0-9A-F]+)\),Y", operand)
    if m:
        return "indy", int(m.group(1), 16)
    m = re.fullmatch(r"\(\$([0-9A-F]+)\)", operand)
    if m:
        return "ind", int(m.group(1), 16)
    m = re.fullmatch(r"\$([0-9A-F]+)(?:,([XY]))?", operand)
    if m:
        digits, index = m.group(1), m.group(2)
        base = "zp" if len(digits) <= 2 else "abs"
        return base + (index.lower() if index else ""), int(digits, 16)
    return None, None


def instruction_size(item):
    if item.mnemonic in BRANCHES:
        return 2
    if item.mnemonic in ("JMP", "JSR"):
        return 3
    mode, _ = operand_mode(item.mnemonic, item.operand)
    if mode in (None, "a"):
        return 1
    return 3 if mode.startswith("abs") or mode == "ind" else 2


def gotos_from(stream, pos):
    """The gotos that follow a branch or JMP: the jump itself, and any that a
    loop guard between them takes."""
    k = pos
    while k < len(stream) and stream[k]["kind"] == "goto":
        k += 1
    return stream[pos:k]


def target_of(token):
    """The 6502 address that a goto, transfer or jump names, or None."""
    kind, name, args = token["kind"], token.get("name"), token.get("args", [])
    if kind == "goto":
        return int(token["label"][2:], 16)
    if "dispatch" in name and args:
        m = re.fullmatch(r"0x([0-9A-Fa-f]{1,4})", args[0])
        return int(m.group(1), 16) if m else None
    for arg in args:  # the routine, or the name of a body's entry
        m = re.fullmatch(r'"?func_([0-9A-F]{4})(?:_b\d+)?"?', arg)
        if m and (arg.startswith('"') or name in ("transfer", "jmp_to")):
            return int(m.group(1), 16)
    return None


class Checker:
    def __init__(self, helpers, symbols, allow):
        self.helpers, self.symbols, self.allow = helpers, symbols, allow
        self.errors = []
        self.bodies = {}    # body name -> (path, line, entry map, first address)
        self.entries = []   # (path, line, function name, address, body, template arguments, index)
        self.macros = {}    # the macros that define entry functions
        self.reads_index = {}  # body name -> whether it reads its entry index besides the switch
        self.copy_entries = {}  # (body, bank, address) -> the entry index its comment gives there
        self.delegated = {}  # body name -> {index: address} of the cases that run another body's entry
        self.delegations = []  # (path, line, body, index, callee, callee index text, address or None)
        self.routines = 0

    def is_helper(self, name):
        return name in self.helpers or re.match(r"(jmp|jsr|transfer|rts|rti)_", name) is not None

    def error(self, path, line, text):
        self.errors.append("%s:%d: %s" % (path, line, text))

    def tokens(self, code, offset_line, raw=None):
        """Labels, gotos and kit calls of a body, in order; raw is the body
        with its comments (the entry switch keeps them)."""
        result = []
        k = 0
        while True:
            m = TOKEN_RE.search(code, k)
            if not m:
                return result
            line = offset_line + code.count("\n", 0, m.start())
            if m.group("if"):
                condition, end = call_args(code, m.start("if"))
                if any(self.is_helper(c) for c in re.findall(r"\b([a-z_][a-z0-9_]*)\s*\(", condition)):
                    k = m.end()  # a branch or a call tested: its tokens follow
                    continue
                # A guard written around the translation (a loop bound, a
                # check of bad data): its condition and body are not part of
                # the listing.
                rest = re.sub(r"^\s*(\[\[\w+\]\]\s*)*", "", code[end:])
                skip_from = len(code) - len(rest)
                if rest.startswith("{"):
                    k = matching_brace(code, skip_from) + 1
                else:
                    semi = code.find(";", skip_from)
                    k = len(code) if semi < 0 else semi + 1
                # Its gotos stay: a bounded loop goes on to the target there.
                for g in re.finditer(r"\bgoto\s+(L_[0-9A-F]{4})\s*;", code[skip_from:k]):
                    result.append({"kind": "goto", "label": g.group(1),
                                   "line": offset_line + code.count("\n", 0, skip_from + g.start())})
                continue
            if m.group("label"):
                result.append({"kind": "label", "label": m.group("label"), "line": line})
                k = m.end()
            elif m.group("goto"):
                result.append({"kind": "goto", "label": m.group("goto"), "line": line})
                k = m.end()
            elif m.group("call"):
                name = m.group("call")
                args, end = call_args(code, m.end() - 1)
                if self.is_helper(name):
                    result.append({"kind": "call", "name": name, "args": split_args(args), "line": line})
                    k = m.end()  # the arguments may hold calls of their own
                else:
                    k = m.end()
            else:  # the entry switch: case N: goto L_HHHH;
                brace = code.find("{", m.end())
                j = matching_brace(code, brace)
                result.append({"kind": "entries", "text": code[brace:j + 1], "line": line,
                               "raw": (raw or code)[brace:j + 1]})
                k = j + 1

    def check_file(self, path, rel):
        text = open(path, encoding="utf-8").read()
        raw_lines = text.split("\n")
        code = strip_comments(text)
        code_lines = code.split("\n")
        listing_by_addr = {}
        self.macro_entries(rel, code)
        k = 0
        while k < len(code_lines):
            m = FUNC_RE.match(code_lines[k])
            if not m:
                k += 1
                continue
            if m.group(1):
                name, addr = m.group(1), int(m.group(2), 16)
            else:  # a body of another name (a template shared by banks, say)
                name, addr = m.group(5), None
            # The body: from the opening brace to its match.
            start = sum(len(x) + 1 for x in code_lines[:k]) + code_lines[k].index("{")
            j = matching_brace(code, start)
            body = code[start:j + 1]
            def_line = k + 1
            k = code.count("\n", 0, j) + 1
            entry = re.search(r"\bROUTINE_ENTRY\s*\(", body)
            if entry and addr is not None:
                self.add_entry(rel, def_line, name, addr, call_args(body, entry.end() - 1)[0])
                continue
            if name in self.allow:
                continue
            self.routines += 1
            # A body that reads its entry index besides its switch (a view of
            # the code at other addresses, say) may be entered at an index
            # without a case.
            param = re.search(r"\(\s*int\s+(\w+)\s*\)", code_lines[def_line - 1])
            outside = re.sub(r"\bswitch\s*\(\s*\w+\s*\)", "", UNSERVED_GUARD_RE.sub("", body))
            self.reads_index[name] = bool(param and re.search(r"\b%s\b" % param.group(1), outside))
            # The comment block right above the definition (and its template
            # line).
            block, b = [], def_line - 2
            if b >= 0 and raw_lines[b].lstrip().startswith("template"):
                b -= 1
            while b >= 0 and raw_lines[b].lstrip().startswith("//"):
                block.insert(0, (b + 1, raw_lines[b]))
                b -= 1
            listing = parse_listing(block)
            if not listing:
                # A per-bank copy may share the listing of the routine of its
                # address above it.
                listing = listing_by_addr.get(addr) if addr is not None else None
                if not listing:
                    if body.strip("{} \n") == "":
                        continue
                    self.error(rel, def_line, "%s has no listing above it" % name)
                    continue
            if addr is None:
                addr = listing[0].addr
            listing_by_addr.setdefault(addr, listing)
            note = " ".join(x.strip().lstrip("/").strip() for _, x in block)
            self.check_routine(rel, def_line, name, addr, listing,
                               self.tokens(body, def_line, text[start:j + 1]), note)

    def add_entry(self, path, line, name, addr, args_text):
        """An entry function: its body, the body's template arguments (text)
        and the entry index."""
        args = split_args(args_text)
        target = re.match(r"[\s(]*(\w+)\s*(?:<([^>]*)>)?", args[0]) if args else None
        index = args[1] if len(args) > 1 else ""
        self.entries.append((path, line, name, addr, target.group(1) if target else "?",
                             (target.group(2) or "").strip() if target else "", index))

    def macro_entries(self, path, code):
        """Entry functions that a macro of game/ defines (one per bank, say),
        at each use of the macro outside a #define."""
        for m in re.finditer(r"^[ \t]*(\w+)\s*\(", code, re.M):
            if m.group(1) not in self.macros or code[:m.start()].rstrip(" \t").endswith("\\"):
                continue
            args, _ = call_args(code, m.end() - 1)
            line = code.count("\n", 0, m.start()) + 1
            for e in ENTRY_FN_RE.finditer(expand_macro(self.macros, m.group(1), split_args(args))):
                text, _ = call_args(e.string, e.end() - 1)
                self.add_entry(path, line, e.group(1), int(e.group(2), 16), text)

    def check_routine(self, path, line, name, addr, listing, tokens, note=""):
        entries = {}
        delegated = self.delegated.setdefault(name, {})
        stream = []
        for t in tokens:
            if t["kind"] == "entries":
                for index, label in re.findall(r"case\s+(\w+)\s*:\s*goto\s+(L_[0-9A-F]{4})\s*;", t["text"]):
                    try:
                        index = int(index, 0)
                    except ValueError:
                        self.error(path, t["line"], "%s: entry index %s is not a number" % (name, index))
                        continue
                    entries[index] = int(label[2:], 16)
                self.check_switch(path, name, t, delegated)
            else:
                stream.append(t)
        if any(not 1 <= index < 0x100 for index in entries):
            self.error(path, line, "%s: entry indices %s are not small numbers from 1 (0 is the body's "
                       "own address)" % (name, sorted(entries)))
        self.bodies[name] = (path, line, entries, listing[0].addr, name.startswith("func_"))
        # The entry table in the comment above the body names the same
        # lines; "$HHHH in bank N" beside an entry gives its address in a copy.
        table = ENTRIES_NOTE_RE.search(note)
        for index, at, aside in re.findall(r"(\d+)\s+\$([0-9A-F]{4})(\s*\((?:[^()]|\([^()]*\))*\))?",
                                           table.group(1) if table else ""):
            index, at = int(index), int(at, 16)
            for copy_at, bank in re.findall(r"\$([0-9A-F]{4}) in bank (\d+)", aside):
                self.copy_entries[(name, bank, int(copy_at, 16))] = index
            goes = listing[0].addr if index == 0 else entries.get(index, delegated.get(index))
            if goes != at:
                self.error(path, line, "%s: its comment gives entry %d as $%04X, the code %s"
                           % (name, index, at, "has no such entry" if goes is None else "goes to %04X" % goes))
        if listing[0].addr != addr:
            self.error(path, line, "%s: listing starts at %04X" % (name, listing[0].addr))
        known = {x.addr for x in listing}
        for index, target in entries.items():
            if target not in known:
                self.error(path, line, "%s: entry %d goes to L_%04X, not a listing line" % (name, index, target))

        pos = 0
        self.routine_start = listing[0].addr
        where = lambda: stream[pos]["line"] if pos < len(stream) else line

        def take(kinds=("call",)):
            nonlocal pos
            if pos < len(stream) and stream[pos]["kind"] in kinds:
                pos += 1
                return stream[pos - 1]
            return None

        previous = None
        for item in listing:
            # Labels before this instruction must carry its address; a
            # transfer here means the code ran on into another routine after
            # the previous line and the listing resumes at a label further on.
            while pos < len(stream):
                t = stream[pos]
                if t["kind"] == "label":
                    label = int(t["label"][2:], 16)
                    if label != item.addr:
                        self.error(path, t["line"], "%s: label L_%04X stands before the line of %04X %s"
                                   % (name, label, item.addr, item.mnemonic))
                elif t["kind"] == "goto":
                    pass  # a loop guard's way out, or a jump helper's way on
                elif t["kind"] == "call" and is_transfer(t["name"]) and previous is not None:
                    got = target_of(t)
                    after = previous.addr + instruction_size(previous)
                    if got is not None and got != after:
                        self.error(path, t["line"], "%s: runs on into %04X after the line of %04X, next is %04X"
                                   % (name, got, previous.addr, after))
                else:
                    break
                pos += 1
            here = where()
            call = take()
            if call is None:
                self.error(path, here, "%s: listing line %r has no kit call beside it" % (name, item))
                break
            problem = self.compare(item, call, stream, pos)
            if isinstance(problem, tuple):
                problem, consumed = problem
                pos += consumed
            if problem:
                self.error(path, call["line"], "%s: %s" % (name, problem))
            previous = item
        # What may follow the last line: labels, a routine that runs on into
        # the next one.
        while pos < len(stream):
            t = stream[pos]
            if (t["kind"] == "call" and is_transfer(t["name"]) and pos == len(stream) - 1) or t["kind"] == "goto":
                pos += 1
                continue
            what = t.get("name") or t.get("label")
            self.error(path, t["line"], "%s: %s %s has no listing line" % (name, t["kind"], what))
            pos += 1

    def check_switch(self, path, name, t, delegated):
        """The cases of an entry switch that run another body's entry, and
        its default."""
        raw = t["raw"]
        for m in DELEGATE_RE.finditer(raw):
            line = t["line"] + raw.count("\n", 0, m.start())
            index, callee, args, at = int(m.group(1)), m.group(2), m.group(3), m.group(4)
            if at is None:
                self.error(path, line, "%s: entry %d runs %s(%s) without the address it starts at "
                           "(// $HHHH)" % (name, index, callee, args))
                continue
            delegated[index] = int(at, 16)
            self.delegations.append((path, line, name, index, callee, args, int(at, 16)))
        for m in re.finditer(r"\bcase\s+(\w+)\s*:(?!\s*goto\s+L_[0-9A-F]{4}\s*;)", t["text"]):
            if not DELEGATE_RE.match(t["raw"], m.start()):
                self.error(path, t["line"] + raw.count("\n", 0, m.start()),
                           "%s: entry %s neither goes to a line nor runs an entry of another body"
                           % (name, m.group(1)))
        default = re.search(r"\bdefault\s*:", t["text"])
        if default:
            rest = t["text"][default.end():]
            stop = re.search(r"\bcase\b|\}\s*$", rest)
            if not re.search(r"\breturn\b", rest[:stop.start() if stop else len(rest)]):
                self.error(path, t["line"] + raw.count("\n", 0, default.start()),
                           "%s: the default of the entry switch runs on into the body; serve the index "
                           "or report it (entry_unserved)" % name)

    def operand_value(self, arg):
        return self.symbols.evaluate(arg)

    def compare(self, item, call, stream, pos):
        """None when the call matches the listing line, else the problem text.
        Returns (problem, tokens consumed) when it takes the following tokens."""
        m, fn, args = item.mnemonic, call["name"], call["args"]
        label = "listing %r, call %s(%s)" % (item, fn, ", ".join(args))
        following = stream[pos] if pos < len(stream) else None
        if m in BRANCHES:
            if fn not in (m.lower(), m.lower() + "_back"):
                return "mnemonic differs: " + label
            want = operand_mode("JMP", item.operand)[1]
            if following is None or not (following["kind"] == "goto" or
                                         (following["kind"] == "call" and is_transfer(following["name"]))):
                return ("branch %r has no goto or transfer after it" % item, 0)
            taken = gotos_from(stream, pos) if following["kind"] == "goto" else [following]
            got = [target_of(t) for t in taken]
            if want is not None and None not in got and want not in got:
                return ("branch target differs: listing %04X, code %04X" % (want, got[-1]), len(taken))
            if following["kind"] == "goto" and want is not None:
                # A back-edge goes to an earlier instruction of the routine;
                # a copy of another routine's code below its start (the RTS
                # before it, say) is left by a plain branch.
                # (Either form is taken for such a copy.)
                back = self.routine_start <= want <= item.addr
                outside = want < self.routine_start
                if back != fn.endswith("_back") and not outside:
                    return ("%s branch to %04X written as %s" % ("backward" if back else "forward", want, fn),
                            len(taken))
            return (None, len(taken))
        if m == "JMP":
            mode, want = operand_mode(m, item.operand)
            if mode == "ind":
                if not fn.startswith("jmp_ind"):
                    return "mode differs: " + label
                return self.check_value(item, want, args[0] if args else "")
            if fn == "jmp":
                if following is None or following["kind"] != "goto":
                    return ("jmp() without a goto after it", 0)
                taken = gotos_from(stream, pos)
                got = [target_of(t) for t in taken]
                if want is not None and want not in got:
                    return ("jump target differs: listing %04X, code %04X" % (want, got[-1]), len(taken))
                return (None, len(taken))
            if not fn.startswith("jmp") or fn == "jmp_ind":
                return "mnemonic differs: " + label
            got = target_of(call)
            if want is not None and got is not None and got != want:
                return "jump target differs: listing %04X, code %04X" % (want, got)
            # A jump helper that may leave another way first (a loop guard).
            k = pos
            while k < len(stream) and (stream[k]["kind"] == "goto" or
                                       (stream[k]["kind"] == "call" and is_transfer(stream[k]["name"]))):
                k += 1
            return (None, k - pos) if fn != "jmp_to" and fn != "jmp_dispatch" else None
        if m == "JSR":
            if not fn.startswith("jsr") and fn != "jump_table":
                return "mnemonic differs: " + label
            at = self.operand_value(args[0]) if args else None
            if at is not None and at != item.addr:
                return "JSR at %04X passes its own address as %s" % (item.addr, args[0] if args else "nothing")
            if fn == "jump_table":
                # The table's cases are part of this line.
                k = pos
                while k < len(stream) and not (stream[k]["kind"] == "call" and
                                              stream[k]["name"] == "jump_table_miss"):
                    k += 1
                return (None, min(k + 1, len(stream)) - pos)
            want = operand_mode(m, item.operand)[1]
            got = None
            if fn == "jsr" and len(args) >= 2:
                mm = re.fullmatch(r"func_([0-9A-F]{4})(?:_b\d+)?", args[1])
                got = int(mm.group(1), 16) if mm else None
            elif fn == "jsr_entry" and len(args) >= 4:
                mm = re.fullmatch(r'"func_([0-9A-F]{4})(?:_b\d+)?"', args[3])
                got = int(mm.group(1), 16) if mm else None
            elif fn == "jsr_dispatch" and len(args) >= 2:
                got = self.operand_value(args[1])
            if want is not None and got is not None and got != want:
                return "JSR target differs: listing %04X, code %04X" % (want, got)
            return None
        if m in ("RTS", "RTI"):
            ok = fn == m.lower() or fn.startswith(m.lower() + "_")
            return None if ok else "mnemonic differs: " + label
        if m == "BRK":
            if fn != "brk":
                return "mnemonic differs: " + label
            at = self.operand_value(args[0]) if args else None
            return None if at == item.addr else "BRK at %04X passes %s" % (item.addr, args[0] if args else "nothing")
        if m in IMPLIED and item.operand is None:
            return None if fn == m.lower() else "mnemonic differs: " + label
        mode, want = operand_mode(m, item.operand)
        if mode is None:
            return "listing line %r has no operand the check understands" % item
        expected = "%s_%s" % (m.lower(), mode)
        if fn != expected:
            prefix = "mnemonic" if not fn.startswith(m.lower() + "_") else "addressing mode"
            return "%s differs: %s (expected %s)" % (prefix, label, expected)
        if mode == "a":
            return None
        return self.check_value(item, want, args[0] if args else "")

    def check_value(self, item, want, arg):
        if isinstance(want, str):
            want = self.symbols.evaluate(want)
        got = self.operand_value(arg)
        if got is None or want is None:
            return None  # an expression the check cannot evaluate: the mode was checked
        if got != want:
            return "operand differs: listing %r, code %s = $%X" % (item, arg, got)
        return None

    def check_entries(self):
        # Offsets of entry functions from their lines, per body instance
        # and bank: a copy of a shared body at other addresses keeps one.
        copies = {}
        for path, line, name, addr, body, targs, index_text in self.entries:
            if body not in self.bodies:
                if body not in self.allow and name not in self.allow:
                    self.error(path, line, "%s: body %s not found" % (name, body))
                continue
            try:
                index = int(index_text, 0)
            except ValueError:
                self.error(path, line, "%s: entry index %s is not a number" % (name, index_text))
                continue
            _, _, entries, first, by_address = self.bodies[body]
            delegated = self.delegated.get(body, {})
            if index and index not in entries and index not in delegated and not self.reads_index.get(body):
                self.error(path, line, "%s: %s has no entry %d" % (name, body, index))
                continue
            suffix = re.search(r"_b(\d+)$", name)
            bank = re.match(r"\d+$", split_args(targs)[0]) if targs else None
            if bank and (not suffix or suffix.group(1) != bank.group(0)):
                self.error(path, line, "%s: runs the body of bank %s" % (name, bank.group(0)))
                continue
            target = entries.get(index, delegated.get(index, first))
            if name in self.allow:
                continue  # its index and bank are checked, its address not
            copy = self.copy_entries.get((body, suffix.group(1) if suffix else "", addr))
            if copy is not None:
                if copy != index:
                    self.error(path, line, "%s: the comment of %s gives $%04X as entry %d" % (name, body, addr, copy))
                continue
            if not by_address and addr not in set(entries.values()) | {first}:
                key = (body, targs, suffix.group(1) if suffix else "")
                copies.setdefault(key, []).append((path, line, name, index, addr - target))
            elif target != addr and not (name.endswith("_b7") and 0x8000 <= addr < 0xC000 and
                                         target == addr + 0x4000):
                self.error(path, line, "%s: entry %d of %s starts at %04X, not at its own address"
                           % (name, index, body, target))
        # A case that runs another body's entry names where that entry starts.
        for path, line, name, index, callee, args, at in self.delegations:
            if callee not in self.bodies:
                if callee not in self.allow:
                    self.error(path, line, "%s: entry %d runs %s, no body of that name" % (name, index, callee))
                continue
            try:
                k = int(args, 0)
            except ValueError:
                self.error(path, line, "%s: entry %d runs %s(%s), not an entry index" % (name, index, callee, args))
                continue
            _, _, entries, first, _ = self.bodies[callee]
            starts = first if k == 0 else entries.get(k, self.delegated.get(callee, {}).get(k))
            if starts is None and not self.reads_index.get(callee):
                self.error(path, line, "%s: entry %d runs %s(%d), which has no such entry" % (name, index, callee, k))
            elif starts is not None and starts != at and "func_%04X" % at not in self.allow:
                self.error(path, line, "%s: entry %d runs %s(%d), which starts at %04X, not at $%04X"
                           % (name, index, callee, k, starts, at))
        # A body of another name runs at its listing's addresses, or as a
        # copy at other addresses, with the same offset for each entry of the
        # copy; a copy with one entry function is entered at its start.
        for (body, targs, _), found in copies.items():
            offsets = {offset for _, _, _, _, offset in found}
            for path, line, name, index, offset in found:
                where = "entry %d of %s%s starts at %04X" % (index, body, "<%s>" % targs if targs else "",
                                                           (int(name[5:9], 16) - offset) & 0xFFFF)
                if len(offsets) > 1:
                    self.error(path, line, "%s: %s, %+d bytes from its own address; other entries of that "
                               "copy: %s" % (name, where, -offset,
                                             ", ".join("%+d" % -o for o in sorted(offsets - {offset}))))
                elif offset and index and len(found) == 1:
                    self.error(path, line, "%s: %s; a copy at other addresses with one entry function "
                               "is entered at 0" % (name, where))


def expand_macro(macros, name, args, depth=0):
    """The text of a use of a function-like macro, with the macros it uses
    expanded in turn."""
    params, text = macros[name]
    values = dict(zip(params, args))
    if values:
        text = re.sub(r"\b(%s)\b" % "|".join(map(re.escape, values)), lambda m: values[m.group(1)], text)
    text = re.sub(r"\s*##\s*", "", text.replace("\\\n", "\n"))
    if depth > 8:
        return text
    out, k = "", 0
    for m in re.finditer(r"\b(\w+)\s*\(", text):
        if m.group(1) not in macros or m.start() < k:
            continue
        inner, end = call_args(text, m.end() - 1)
        out += text[k:m.start()] + expand_macro(macros, m.group(1), split_args(inner), depth + 1)
        k = end
    return out + text[k:]


def entry_macros(texts):
    """The function-like macros of game/ whose expansion defines entry
    functions: name -> (parameters, replacement text)."""
    macros = {}
    for text in texts:
        for m in DEFINE_RE.finditer(strip_comments(text)):
            macros[m.group(1)] = ([p.strip() for p in m.group(2).split(",") if p.strip()], m.group(3))
    return {name: value for name, value in macros.items()
            if "ROUTINE_ENTRY" in expand_macro(macros, name, value[0])}


def kit_helpers(ops_path):
    text = open(ops_path, encoding="utf-8").read()
    names = set(re.findall(r"^(?:\[\[nodiscard\]\]\s*)?TOVRIK_OP\s+\w+\s+(\w+)\s*\(", text, re.M))
    return {n for n in names if n not in ("call_entry",)}


def game_sources(root):
    for base, _, files in sorted(os.walk(os.path.join(root, "game"))):
        for f in sorted(files):
            if f.endswith(".cpp"):
                yield os.path.join(base, f)


def read_allow(path):
    allow = set()
    if path and os.path.exists(path):
        for text in open(path, encoding="utf-8"):
            text = text.split("#", 1)[0].strip()
            if text:
                allow.add(text.split()[0])
    return allow


def run(root, files, allow, helpers=None):
    helpers = helpers or kit_helpers(os.path.join(root, "runtime", "ops.h"))
    # The names every file sees (game/ram.h and the other headers of game/);
    # each file's own constants come first for that file.
    shared = Symbols()
    headers = [os.path.join(root, "game", "ram.h")]
    for base, _, names in sorted(os.walk(os.path.join(root, "game"))):
        headers += [os.path.join(base, n) for n in sorted(names) if n.endswith(".h")]
    for path in headers:
        if os.path.exists(path):
            shared.add_source(open(path, encoding="utf-8").read())
    checker = Checker(helpers, shared, allow)
    checker.macros = entry_macros(open(path, encoding="utf-8").read() for path in headers + list(files)
                                  if os.path.exists(path))
    for path in files:
        local = Symbols()
        local.values = dict(shared.values)
        own = Symbols()
        own.values = local.values
        text = open(path, encoding="utf-8").read()
        for name, expr in CONST_RE.findall(strip_comments(text)):
            value = own.evaluate(expr)
            if value is not None:
                local.values[name] = value
        checker.symbols = local
        checker.check_file(path, os.path.relpath(path, root))
    checker.check_entries()
    return checker


SAMPLE = """
namespace { constexpr uint16_t Counter = 0x0040; }
// A sample routine.
//
//   C5A0  LDY #$00
//   C5A2  LDA ($00),Y      next byte
//   C5A4  BEQ $C5B2
//   C5A6  STA $07A1,X
//   C5A9  INX
//   C5AA  INC $40          Counter
//   C5AC  CPX #$4F
//   C5AE  BCC $C5A2
//   C5B0  JMP $C620
//   C5B2  JSR $C6B0
//   C5B5  ASL A
//   C5B6  JMP ($000C)
void func_C5A0(int entry) {
    switch (entry) {
        case 1: goto L_C5A2;
        case 2: goto L_C5B2;
    }
L_C5A0:
    ldy_imm(0x00);
L_C5A2:
    lda_indy(0x00);
    if (beq()) goto L_C5B2;
    sta_absx(0x07A1);
    inx();
    inc_zp(Counter);
    cpx_imm(0x4F);
    if (bcc_back()) {
        if (++guard_count < 1000) goto L_C5A2;
        report_endless_loop();
    }
    return jmp_to(func_C620);
L_C5B2:
    if (jsr(0xC5B2, func_C6B0)) return;
    asl_a();
    return jmp_ind(0x000C);
}

void func_C5A0() { ROUTINE_ENTRY(func_C5A0, 0); }
void func_C5A2() { ROUTINE_ENTRY(func_C5A0, 1); }
void func_C5B2() { ROUTINE_ENTRY(func_C5A0, 2); }
void func_C5B2_b1() { ROUTINE_ENTRY(func_C5A0, 2); }

// A body whose other entries lie in the routine above. Entries: 0 $C600,
// 1 $C5B2, 2 $C5A2.
//
//   C600  RTS
void func_C600(int entry) {
    if (entry < 0 || entry > 2) return entry_unserved(__func__, entry);
    switch (entry) {
        case 1: return func_C5A0(2);  // $C5B2
        case 2: return func_C5A0(1);  // $C5A2
    }
    return rts();
}

void func_C600() { ROUTINE_ENTRY(func_C600, 0); }

// A body shared by banks. Entries: 0 $B100, 1 $B102 (the RTS).
//
//   B100  INX
//   B101  INX
//   B102  RTS
template <int B>
void body_B100(int entry) {
    switch (entry) {
        case 1: goto L_B102;
    }
    inx();
    inx();
L_B102:
    return rts();
}

#define BANK1_ENTRY(HHHH, BODY, INDEX) \
    void func_##HHHH##_b1() { ROUTINE_ENTRY(BODY<1>, INDEX); }

void func_B100_b0() { ROUTINE_ENTRY(body_B100<0>, 0); }
void func_B102_b0() { ROUTINE_ENTRY(body_B100<0>, 1); }
BANK1_ENTRY(B100, body_B100, 0)
BANK1_ENTRY(B102, body_B100, 1)
void func_A100_b2() { ROUTINE_ENTRY(body_B100<2>, 0); }
void func_A102_b2() { ROUTINE_ENTRY(body_B100<2>, 1); }
"""

# Each fault: (what, text replaced, replacement, where: the line of the changed
# sample where this text first starts is the line a report must name).
FAULTS = [
    ("swapped operand", "sta_absx(0x07A1)", "sta_absx(0x07A2)", "sta_absx(0x07A2)"),
    ("named operand", "inc_zp(Counter)", "inc_zp(Counter + 1)", "inc_zp(Counter + 1)"),
    ("addressing mode", "lda_indy(0x00)", "lda_indx(0x00)", "lda_indx(0x00)"),
    ("zero page for absolute", "sta_absx(0x07A1)", "sta_zpx(0xA1)", "sta_zpx(0xA1)"),
    ("mnemonic", "    inx();", "    iny();", "iny();"),
    ("accumulator form", "asl_a()", "lsr_a()", "lsr_a()"),
    ("swapped lines", "    inx();\n    inc_zp(Counter);", "    inc_zp(Counter);\n    inx();",
     "inc_zp(Counter);"),
    ("missing call", "    cpx_imm(0x4F);\n", "", "if (bcc_back())"),
    ("extra call", "    inx();\n", "    inx();\n    inx();\n", "inx();\n    inc_zp"),
    ("branch target", "if (beq()) goto L_C5B2;", "if (beq()) goto L_C5A2;", "if (beq()) goto L_C5A2;"),
    ("guarded branch target", "goto L_C5A2;\n        report", "goto L_C5A6;\n        report",
     "if (bcc_back())"),
    ("back-edge form", "if (bcc_back()) {", "if (bcc()) {", "if (bcc())"),
    ("jump target", "jmp_to(func_C620)", "jmp_to(func_C630)", "jmp_to(func_C630)"),
    ("JSR site", "jsr(0xC5B2, func_C6B0)", "jsr(0xC5B5, func_C6B0)", "jsr(0xC5B5, func_C6B0)"),
    ("label address", "L_C5B2:\n    if (jsr", "L_C5B3:\n    if (jsr", "L_C5B3:"),
    ("entry index", "void func_C5B2() { ROUTINE_ENTRY(func_C5A0, 2); }",
     "void func_C5B2() { ROUTINE_ENTRY(func_C5A0, 1); }", "void func_C5B2()"),
    ("address as entry index", "case 2: goto L_C5B2;", "case 0xC5B2: goto L_C5B2;",
     "void func_C5A0(int entry)"),
    ("entry to another line", "case 2: goto L_C5B2;", "case 2: goto L_C5A2;", "void func_C5B2()"),
    ("listing line", "//   C5A9  INX", "//   C5A9  DEX", "inx();"),
    ("swapped entry indices", "<0>, 0); }\nvoid func_B102_b0() { ROUTINE_ENTRY(body_B100<0>, 1)",
     "<0>, 1); }\nvoid func_B102_b0() { ROUTINE_ENTRY(body_B100<0>, 0)", "void func_B100_b0()"),
    ("entry of another bank", "func_B102_b0() { ROUTINE_ENTRY(body_B100<0>", "func_B102_b0() { ROUTINE_ENTRY(body_B100<1>",
     "void func_B102_b0()"),
    ("index without a case", "func_B102_b0() { ROUTINE_ENTRY(body_B100<0>, 1)",
     "func_B102_b0() { ROUTINE_ENTRY(body_B100<0>, 2)", "void func_B102_b0()"),
    ("entry index in a macro", "BANK1_ENTRY(B102, body_B100, 1)", "BANK1_ENTRY(B102, body_B100, 0)",
     "BANK1_ENTRY(B102"),
    ("entry index in a copy", "func_A102_b2() { ROUTINE_ENTRY(body_B100<2>, 1)",
     "func_A102_b2() { ROUTINE_ENTRY(body_B100<2>, 0)", "void func_A100_b2()"),
    ("entry table comment", "1 $B102 (the RTS)", "1 $B101 (the RTS)", "void body_B100(int entry)"),
    ("entry of another body at another line", "case 1: return func_C5A0(2);", "case 1: return func_C5A0(1);",
     "case 1: return func_C5A0(1);"),
    ("entry of another body without its address", "func_C5A0(2);  // $C5B2", "func_C5A0(2);",
     "case 1: return func_C5A0(2);"),
    ("listed entry without a case", "        case 2: return func_C5A0(1);  // $C5A2\n", "",
     "void func_C600(int entry)"),
    ("default running on into the body", "        case 2: return func_C5A0(1);  // $C5A2\n",
     "        case 2: return func_C5A0(1);  // $C5A2\n        default: break;\n", "default: break;"),
    ("case of neither kind", "        case 2: return func_C5A0(1);  // $C5A2\n",
     "        case 2: return func_C5A0(1);  // $C5A2\n        case 3: break;\n", "case 3: break;"),
    ("no listing", "//   C5B6  JMP ($000C)\nvoid", "//   C5B6  JMP ($000C)\n\nvoid",
     "void func_C5A0(int entry)"),
]


def self_test():
    import tempfile
    helpers = {"rts", "ldy_imm", "lda_indy", "beq", "sta_absx", "sta_zpx", "inx", "iny", "dex", "inc_zp",
               "cpx_imm", "bcc", "bcc_back", "jmp_to", "jsr", "asl_a", "lsr_a", "jmp_ind", "lda_indx"}
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "game"))
        path = os.path.join(root, "game", "sample.cpp")

        def check(text):
            with open(path, "w") as f:
                f.write(text)
            return run(root, [path], set(), helpers).errors

        clean = check(SAMPLE)
        if clean:
            print("self-test: the clean sample fails:\n  " + "\n  ".join(clean))
            failures += 1
        for what, old, new, where in FAULTS:
            assert old in SAMPLE, what
            text = SAMPLE.replace(old, new, 1)
            assert where in text, what
            errors = check(text)
            line = text.count("\n", 0, text.index(where)) + 1
            if not errors:
                print("self-test: a fault passes: " + what)
                failures += 1
            elif not any(e.startswith("%s:%d: " % (os.path.join("game", "sample.cpp"), line)) for e in errors):
                print("self-test: %s: no report names line %d (%s):\n  %s"
                      % (what, line, where.split("\n")[0].strip(), "\n  ".join(errors)))
                failures += 1
    print("self-test: %d faults, %d failures" % (len(FAULTS), failures))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--allow", default=os.path.join(here, "listing_allow.txt"))
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("files", nargs="*")
    opts = parser.parse_args()
    if opts.self_test:
        return self_test()
    files = [os.path.abspath(f) for f in opts.files] or list(game_sources(opts.root))
    checker = run(opts.root, files, read_allow(opts.allow))
    for text in checker.errors:
        print(text)
    print("listing check: %d routines, %d entry functions, %d problems"
          % (checker.routines, len(checker.entries), len(checker.errors)))
    return 1 if checker.errors else 0


if __name__ == "__main__":
    sys.exit(main())
