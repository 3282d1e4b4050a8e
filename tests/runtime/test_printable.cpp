// Outside text as messages show it.
#include <gtest/gtest.h>

#include <string>

#include "runtime/printable.h"

namespace {

TEST(Printable, ControlBytesAndBackslashesAreEscapedAndNothingElse) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain words #1 \"quoted\" ~", "plain words #1 \"quoted\" ~"},
        {"\033]0;title\007\033[31mRED", "\\x1B]0;title\\x07\\x1B[31mRED"},
        {std::string("\x00\x01\t\n\r\x1F\x20\x7E\x7F", 9), "\\x00\\x01\\x09\\x0A\\x0D\\x1F ~\\x7F"},
        {"C:\\temp\\x1B", "C:\\\\temp\\\\x1B"},
        {"caf\xC3\xA9 \xE2\x84\x96 \x80\xFF", "caf\xC3\xA9 \xE2\x84\x96 \x80\xFF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
        if (c.text.find('\0') != std::string::npos) continue;
        char line[64];
        EXPECT_EQ(std::string(line, append_printable(line, 0, sizeof line, c.text.c_str())), c.shown) << c.shown;
    }
    // Appended after what the line holds; an escape that does not fit is
    // left out whole, and nothing is written past the end.
    char line[8] = {'[', 'x', ']', ' ', '#', '#', '#', '#'};
    EXPECT_EQ(append_printable(line, 4, 7, "a\x1B"), 5u);
    EXPECT_EQ(std::string(line, 8), "[x] a###");
    EXPECT_EQ(append_printable(line, 4, 8, "a\x1B"), 5u);
    EXPECT_EQ(append_printable(line, 4, 8, "\\\\\\"), 8u);
    EXPECT_EQ(std::string(line, 8), "[x] \\\\\\\\");
}

}  // namespace
