"""The command line of the project's scripts, and outside text in their
lines."""

import argparse


class OneLineParser(argparse.ArgumentParser):
    """Refuses a bad command line with one line and status 2 (--help shows
    the usage)."""

    def error(self, message):
        self.exit(2, "%s: error: %s\n" % (self.prog, message))


def printable(text):
    """Outside text as a line shows it: control characters and undecodable
    bytes as \\xHH, a backslash as \\\\."""
    out = []
    for c in text:
        code = ord(c)
        if code < 0x20 or code == 0x7F:
            out.append("\\x%02X" % code)
        elif 0xDC80 <= code <= 0xDCFF:  # a byte that is no UTF-8, from os.fsdecode
            out.append("\\x%02X" % (code - 0xDC00))
        elif c == "\\":
            out.append("\\\\")
        else:
            out.append(c)
    return "".join(out)
