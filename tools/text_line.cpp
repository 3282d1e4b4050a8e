// Line reader of the text files the program reads (scripts, key bindings):
// every line is measured by its bytes, so no part of a line is ever taken
// for a line of its own.
#include <cstdio>

#include "tools/files.h"

TextLine read_text_line(FILE* f, char* buffer, size_t max_chars) {
    size_t n = 0;
    bool too_long = false, nul = false;
    int ch = std::fgetc(f);
    if (ch == EOF) return TextLine::End;
    for (; ch != EOF && ch != '\n'; ch = std::fgetc(f)) {
        if (ch == 0) nul = true;
        // One character more than fits: room for the '\r' of a CRLF end.
        if (n <= max_chars)
            buffer[n++] = static_cast<char>(ch);
        else
            too_long = true;
    }
    if (n > 0 && buffer[n - 1] == '\r') --n;
    buffer[n] = 0;
    if (nul) return TextLine::HasNul;
    return too_long || n > max_chars ? TextLine::TooLong : TextLine::Ok;
}
