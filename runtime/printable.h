// Outside text in the program's messages: paths, option words and the lines
// and words of the files the program reads reach the terminal without a
// control byte of their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text as a message shows it: a byte below 0x20 and 0x7F as \xHH
// (upper-case hex digits), a backslash as \\, every other byte (UTF-8
// included) as it is. Read back, every backslash starts an escape, so the
// text is never ambiguous.
std::string printable(std::string_view text);
// The same, appended to line[at, size) without allocating (for a signal
// handler); an escape that does not fit whole is left out. The new end.
size_t append_printable(char* line, size_t at, size_t size, const char* text);
