// Outside text made safe for the terminal.
#include "runtime/printable.h"

namespace {

// The one to four characters that show byte c; their count.
size_t show_byte(unsigned char c, char* out) {
    static const char hex[] = "0123456789ABCDEF";
    if (c == '\\') {
        out[0] = out[1] = '\\';
        return 2;
    }
    // Bytes from 0x80 up pass only because c is unsigned.
    if (c >= 0x20 && c != 0x7F) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = '\\';
    out[1] = 'x';
    // High digit first: 0x1B gives 1, then B.
    out[2] = hex[c >> 4];
    out[3] = hex[c & 15];
    return 4;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    char bytes[4];
    // The arguments are evaluated before append runs, so bytes is already filled when it is
    // copied.
    for (const char c : text) shown.append(bytes, show_byte(static_cast<unsigned char>(c), bytes));
    return shown;
}

size_t append_printable(char* line, size_t at, size_t size, const char* text) {
    char bytes[4];
    for (; *text; ++text) {
        const size_t n = show_byte(static_cast<unsigned char>(*text), bytes);
        // Needs at <= size, or the unsigned difference wraps. With 3 bytes left, a four-character
        // escape ends the loop, dropping the rest of the text too.
        if (n > size - at) break;
        for (size_t k = 0; k < n; ++k) line[at++] = bytes[k];
    }
    // No terminating null is written; the caller has only this end.
    return at;
}
