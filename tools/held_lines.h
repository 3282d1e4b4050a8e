// Lines held back until the run may write: what its start would print
// before it knows that stdout and stderr are open on no file it keeps.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// A line to write later, to its stream, in the order it came.
struct HeldLine {
    FILE* stream;
    std::string text;
};
using HeldLines = std::vector<HeldLine>;

// A formatted line on stream now, or held in *held when held is given.
[[gnu::format(printf, 3, 4)]] inline void say_or_hold(HeldLines* held, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!held) {
        std::vfprintf(stream, format, args);
        va_end(args);
        return;
    }
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    held->push_back({stream, std::move(text)});
}

// The held lines written, each to its stream, in order.
inline void write_held_lines(const HeldLines& held) {
    for (const HeldLine& line : held) std::fputs(line.text.c_str(), line.stream);
}
