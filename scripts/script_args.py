"""The command line of the project's scripts, and outside text in their
lines."""

import argparse
import sys


class OneLineParser(argparse.ArgumentParser):
    """Refuses a bad command line with one line on stderr and status 2, also
    without a stderr to write it to (--help shows the usage)."""

    def error(self, message):
        try:
            sys.stderr.write("%s: error: %s\n" % (self.prog, message))
            sys.stderr.flush()
        except (AttributeError, OSError):  # closed, or a pipe nobody reads
            pass
        sys.exit(2)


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
