// Script runner: the parser, stepping frame by frame, and whole runs of the
// test-game program driven by scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/input.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/tools/input_oracles.h"
#include "tools/savestate.h"
#include "tools/script.h"

namespace {

using testsupport::TempDir;

// The streams are kept apart because the parser splits its messages: rejected lines, dropped words
// and summaries go to stderr, while "Loaded N commands" goes to stdout. The parsed commands are
// not here; they stay in the global script_state.
struct Loaded {
    int result;
    std::string out, err;
};

// Writes the text to t.script in the given directory, under the same name each time, so callers
// can build the expected messages from dir.file("t.script"). The reset comes first because
// script_state is global and would otherwise carry over from the case before. After the return the
// caller reads script_state directly, until the next load replaces it.
Loaded load_script(const TempDir& dir, const std::string& text) {
    script_reset_for_tests();
    testsupport::write_file(dir.file("t.script"), text);
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    const int r = script_load(dir.file("t.script").c_str());
    return {r, testsupport::captured_stdout(), testsupport::captured_stderr()};
}

// One script line, loaded alone: what is stored and what is said.
struct LineCase {
    std::string line;
    // 1 for an accepted line. 0 with an error text is a rejected line, and 0 without one is a
    // blank or comment line.
    int count;  // commands stored
    // For commands with two numbers, param is the first and data the second. HOLD and RELEASE put
    // their button mask in data and leave param 0: "hold start" gives 0 and 0x10. Unused fields
    // are expected to be 0.
    int kind, param, data;
    std::string text;
    // Holds only the line's own message. The summary that follows any rejected line is added by
    // expect_lines, so the tables need not repeat it.
    std::string err;   // "" when the line is accepted without an error
    std::string warn = {};  // words named as dropped, after the errors; no failure
};

void expect_lines(const std::vector<LineCase>& cases) {
    TempDir dir;
    for (const LineCase& c : cases) {
        const Loaded l = load_script(dir, c.line + "\n");
        // The load succeeds even when the line is rejected. A result of 0 is kept for a file that
        // cannot be read as a script at all.
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(script_state.count, c.count) << c.line;
        std::string err = c.err + c.warn;
        // A rejected line brings the summary and sets failed. A case with only a warning expects
        // neither, which is how the tables show that dropped words do not fail the run.
        if (!c.err.empty())
            err += "[Script] 1 line(s) of " + dir.file("t.script") +
                   " had errors: the run will end with status 1, or with the script's non-zero EXIT status\n";
        EXPECT_EQ(l.err, err) << c.line;
        EXPECT_EQ(script_state.failed, c.err.empty() ? 0 : 1) << c.line;
        // The stored command is read only when there is one.
        if (c.count != 1 || script_state.count != 1) continue;
        // Reached only with exactly one stored command, so a wrong count is reported above and
        // never leads to reading a stale entry here.
        const ScriptCommand& cmd = script_state.commands[0];
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.param, c.param) << c.line;
        EXPECT_EQ(cmd.data, c.data) << c.line;
        EXPECT_EQ(std::string(cmd.text), c.text) << c.line;
    }
}

TEST(ScriptParser, EachCommandWithAndWithoutItsWords) {
    TempDir dir;
    // One character over the longest word a command accepts, so both the quoted and the bare form
    // must be rejected whole, not cut.
    const std::string long_name(128, 'f');
    // Addresses and RAM values are hex with or without a prefix, while WAIT, EXIT and TRIGGER read
    // decimal. Addresses are stored reduced: 810 becomes 0x10 in the 2 KB of work RAM, and 7FFF
    // becomes offset 0x1FFF in cartridge RAM. LOG drops one separator only, so "LOG  two" keeps a
    // leading space. "LOG " with 252 characters makes 256, one past the line limit.
    expect_lines({
        {"WAIT 5", 1, SCRIPT_WAIT, 5, 0, "", ""},
        {"wait 2   # two frames", 1, SCRIPT_WAIT, 2, 0, "", ""},
        {"WAIT 3x", 0, 0, 0, 0, "", "[Script] Line 1: bad argument: 3x\n"},
        {"hold start", 1, SCRIPT_HOLD, 0, 0x10, "", ""},
        {"HOLD X", 0, 0, 0, 0, "", "[Script] Line 1: unknown button: X\n"},
        {"Release right", 1, SCRIPT_RELEASE, 0, 0x01, "", ""},
        {"TURBO on", 1, SCRIPT_TURBO_ON, 0, 0, "", ""},
        {"TURBO yes", 1, SCRIPT_TURBO_OFF, 0, 0, "", ""},
        {"SCREENSHOT", 1, SCRIPT_SCREENSHOT, 0, 0, "", ""},
        {"SCREENSHOT a.png", 1, SCRIPT_SCREENSHOT, 0, 0, "a.png", ""},
        {"LOG  two  words", 1, SCRIPT_LOG, 0, 0, " two  words", ""},
        {"LOG #cut", 1, SCRIPT_LOG, 0, 0, "", ""},
        {"LOG " + std::string(200, 'x'), 1, SCRIPT_LOG, 0, 0, std::string(127, 'x'), "",
         "[Script] Line 1: text over 127 characters, dropped: " + std::string(73, 'x') + "\n"},
        {"EXIT", 1, SCRIPT_EXIT, 0, 0, "", ""},
        {"EXIT 255", 1, SCRIPT_EXIT, 255, 0, "", ""},
        {"EXIT 256", 0, 0, 0, 0, "", "[Script] Line 1: exit code outside 0-255: 256\n"},
        {"EXIT -1", 0, 0, 0, 0, "", "[Script] Line 1: exit code outside 0-255: -1\n"},
        {"WAIT_RAM8 $1E 5", 1, SCRIPT_WAIT_RAM8, 0x1E, 5, "", ""},
        {"WAIT_RAM8 0x1E 0X5", 1, SCRIPT_WAIT_RAM8, 0x1E, 5, "", ""},
        {"WAIT_RAM8 1E 5", 1, SCRIPT_WAIT_RAM8, 0x1E, 5, "", ""},
        {"WAIT_RAM8 $ 5", 0, 0, 0, 0, "", "[Script] Line 1: bad argument: $\n"},
        {"WAIT_RAM8 1G 5", 0, 0, 0, 0, "", "[Script] Line 1: bad argument: 1G\n"},
        {"ASSERT_RAM8 10 20 title  reached", 1, SCRIPT_ASSERT_RAM8, 0x10, 0x20, "title  reached", ""},
        {"WRITE_RAM8 810 7", 1, SCRIPT_WRITE_RAM8, 0x10, 7, "", ""},
        {"WRITE_SRAM8 6000 AB", 1, SCRIPT_WRITE_SRAM8, 0, 0xAB, "", ""},
        {"WRITE_SRAM8 0 AB", 1, SCRIPT_WRITE_SRAM8, 0, 0xAB, "", ""},
        {"WRITE_SRAM8 7FFF 1", 1, SCRIPT_WRITE_SRAM8, 0x1FFF, 1, "", ""},
        {"WRITE_SRAM8 1FFF 1", 1, SCRIPT_WRITE_SRAM8, 0x1FFF, 1, "", ""},
        // Cartridge RAM by its address or its offset, nothing else.
        {"WRITE_SRAM8 9FFF 1", 0, 0, 0, 0, "", "[Script] Line 1: address outside 6000-7FFF and 0-1FFF: 9FFF\n"},
        {"WRITE_SRAM8 -1 1", 0, 0, 0, 0, "", "[Script] Line 1: address outside 6000-7FFF and 0-1FFF: -1\n"},
        {"WRITE_SRAM8 2000 1", 0, 0, 0, 0, "", "[Script] Line 1: address outside 6000-7FFF and 0-1FFF: 2000\n"},
        {"WRITE_SRAM8 5FFF 1", 0, 0, 0, 0, "", "[Script] Line 1: address outside 6000-7FFF and 0-1FFF: 5FFF\n"},
        {"WRITE_SRAM8 8000 1", 0, 0, 0, 0, "", "[Script] Line 1: address outside 6000-7FFF and 0-1FFF: 8000\n"},
        {"DUMP_RAM 7F8 0", 1, SCRIPT_DUMP_RAM, 0x7F8, 0, "", ""},
        {"SAVE_STATE s.sav", 1, SCRIPT_SAVE_STATE, 0, 0, "s.sav", ""},
        // A word in double quotes: spaces and '#' are part of it.
        {"LOAD_STATE \"my rec #2.sav\"  # comment", 1, SCRIPT_LOAD_STATE, 0, 0, "my rec #2.sav", ""},
        {"SCREENSHOT \"a b.png\"", 1, SCRIPT_SCREENSHOT, 0, 0, "a b.png", ""},
        {"SAVE_STATE \"" + long_name + "\"", 0, 0, 0, 0, "", "[Script] Line 1: word over 127 characters: " + long_name + "\n"},
        {"SAVE_STATE " + long_name, 0, 0, 0, 0, "", "[Script] Line 1: word over 127 characters: " + long_name + "\n"},
        {"LOAD_STATE s.sav", 1, SCRIPT_LOAD_STATE, 0, 0, "s.sav", ""},
        {"TRIGGER", 1, SCRIPT_TRIGGER, 128, 120, "", ""},
        {"TRIGGER 10 20", 1, SCRIPT_TRIGGER, 10, 20, "", ""},
        {"TRIGGER_OFF", 1, SCRIPT_TRIGGER_OFF, 0, 0, "", ""},
        {"JUMP 3", 0, 0, 0, 0, "", "[Script] Line 1: unknown command: JUMP\n"},
        {std::string(64, 'W'), 0, 0, 0, 0, "",
         "[Script] Line 1: command word over 63 characters: " + std::string(64, 'W') + "\n"},
        {"LOG " + std::string(252, 'x'), 0, 0, 0, 0, "", "[Script] Line 1: line over 255 characters: dropped\n"},
        {"   # only a comment", 0, 0, 0, 0, "", ""},
    });
    // A line of exactly 255 characters (CRLF ended) is taken; the table
    // keeps 4096 commands and says once that the rest is ignored, which
    // fails the run as a rejected line does.
    std::string many = "LOG " + std::string(251, 'y') + "\r\n";
    for (int k = 0; k < 5000; ++k) many += "WAIT 1\n\n";
    const Loaded l = load_script(dir, many);
    EXPECT_EQ(script_state.count, 4096);
    if (script_state.count > 0) {
        // The line is 4 + 251 = 255 characters without its CRLF, so it is accepted. Of the 251
        // characters of text, 127 are kept and the other 124 are named on stderr.
        EXPECT_EQ(std::string(script_state.commands[0].text), std::string(127, 'y'));
    }
    EXPECT_EQ(l.out, "[Script] Loaded 4096 commands from " + dir.file("t.script") + "\n");
    // The messages come in the order the lines are read, and the full table is reported once
    // although more than 900 commands are dropped after it.
    EXPECT_EQ(l.err, "[Script] Line 1: text over 127 characters, dropped: " + std::string(124, 'y') + "\n[Script] " +
                         dir.file("t.script") +
                         " holds more than 4096 commands: line 8192 and the rest are ignored; the run will end "
                         "with status 1, or with the script's non-zero EXIT status\n");
    EXPECT_EQ(script_state.failed, 1);
    // A byte-order mark before the first command is no part of it.
    load_script(dir, "\xEF\xBB\xBFWAIT 2\nEXIT 0\n");
    // Were the mark taken as part of the first word, WAIT would be an unknown command and only
    // EXIT would be stored.
    EXPECT_EQ(script_state.count, 2);
    if (script_state.count > 0) {
        EXPECT_EQ(script_state.commands[0].kind, SCRIPT_WAIT);
    }
    EXPECT_EQ(script_state.failed, 0);
    // An empty file is a valid script with no commands, unlike an empty file name, which is
    // refused below.
    EXPECT_EQ(load_script(dir, "").out, "[Script] Loaded 0 commands from " + dir.file("t.script") + "\n");

    // A NUL byte rejects its line alone; the next line is read.
    const Loaded nul = load_script(dir, std::string("TURBO ON\nLOG a\0b\nEXIT 4\n", 23));
    EXPECT_EQ(script_state.count, 2);
    if (script_state.count > 1) {
        EXPECT_EQ(script_state.commands[1].kind, SCRIPT_EXIT);
        // The rejected line still counts, so EXIT is the second command but keeps line number 3.
        EXPECT_EQ(script_state.commands[1].line, 3);
    }
    // Only the first message is compared; the summary for the rejected line follows it.
    EXPECT_EQ(nul.err.substr(0, nul.err.find('\n') + 1), "[Script] Line 2: NUL byte in the line: dropped\n");

    // Neither a missing file nor a directory is a script, nor an empty name
    // (refused as the recording's and the report's are).
    const struct {
        std::string name, err;
    } unread[] = {
        {dir.file("none.script"), "[Script] Cannot open: " + dir.file("none.script") + "\n"},
        {dir.path(), "[Script] Not a regular file: " + dir.path() + "\n"},
        {"", "[Script] Empty file name: \"\"\n"},
    };
    // A refused file leaves no script in charge: nothing is printed on stdout, and the held
    // buttons read -1 instead of a mask. That differs from 0, which a loaded script gives when it
    // holds nothing.
    for (const auto& u : unread) {
        // Clears what the loads above left, so an earlier script cannot affect the held buttons
        // checked below.
        script_reset_for_tests();
        testsupport::capture_stdout();
        testsupport::capture_stderr();
        EXPECT_EQ(script_load(u.name.c_str()), 0);
        EXPECT_EQ(testsupport::captured_stdout(), "");
        EXPECT_EQ(testsupport::captured_stderr(), u.err) << u.name;
        EXPECT_EQ(script_held_buttons(), -1);
    }
}

// A value is a byte, an address one of work RAM or its mirrors (cartridge
// RAM for WRITE_SRAM8), a dump's count 0-100 (0 for 256) ending by 1FFF;
// quotes enclose a whole word, and a file name is never empty.
TEST(ScriptParser, WhatALineCannotMeanIsRejected) {
    // Builds a case that stores nothing. The zeros for kind, param and data are fillers, since
    // expect_lines compares them only when a command is stored.
    const auto rejected = [](const std::string& line, const std::string& err) {
        return LineCase{line, 0, 0, 0, 0, "", "[Script] Line 1: " + err + "\n"};
    };
    // Mirrors reduce to work RAM: 1810 is stored as 0x10 and 1FFF as 0x7FF. The dump limit is
    // checked on the address as written: 1F00 with 0, meaning 256 bytes, ends exactly at 1FFF and
    // passes, while 1F01 with 0 would end at 2000 and is rejected. A count of 100 hex is stored as
    // 0, the same as writing 0.
    expect_lines({
        {"WRITE_RAM8 10 FF", 1, SCRIPT_WRITE_RAM8, 0x10, 0xFF, "", ""},
        {"WRITE_RAM8 1810 AB", 1, SCRIPT_WRITE_RAM8, 0x10, 0xAB, "", ""},
        {"WAIT_RAM8 1FFF -0", 1, SCRIPT_WAIT_RAM8, 0x7FF, 0, "", ""},
        rejected("WRITE_RAM8 10 100", "value outside 0-FF: 100"),
        rejected("WRITE_RAM8 10 -1", "value outside 0-FF: -1"),
        rejected("WRITE_SRAM8 6000 1FF", "value outside 0-FF: 1FF"),
        rejected("ASSERT_RAM8 10 100", "value outside 0-FF: 100"),
        rejected("WAIT_RAM8 10 $FFFFFFFF", "value outside 0-FF: $FFFFFFFF"),
        rejected("WRITE_RAM8 6000 55", "address outside 0-1FFF: 6000"),
        rejected("ASSERT_RAM8 2000 0", "address outside 0-1FFF: 2000"),
        rejected("WAIT_RAM8 -1 0", "address outside 0-1FFF: -1"),
        rejected("DUMP_RAM FFFF 1", "address outside 0-1FFF: FFFF"),
        {"DUMP_RAM 0 100", 1, SCRIPT_DUMP_RAM, 0, 0, "", ""},
        {"DUMP_RAM 1F00 0", 1, SCRIPT_DUMP_RAM, 0x700, 0, "", ""},
        {"DUMP_RAM 1FFF 1", 1, SCRIPT_DUMP_RAM, 0x7FF, 1, "", ""},
        rejected("DUMP_RAM 0 101", "count outside 0-100: 101"),
        rejected("DUMP_RAM 0 -1", "count outside 0-100: -1"),
        rejected("DUMP_RAM 1F01 0", "count runs past 1FFF: 0"),
        rejected("DUMP_RAM 1FFF 2", "count runs past 1FFF: 2"),
        // A frame count is 0-2147483647, a light-gun coordinate 0-255.
        {"WAIT 0", 1, SCRIPT_WAIT, 0, 0, "", ""},
        {"WAIT 2147483647", 1, SCRIPT_WAIT, 2147483647, 0, "", ""},
        rejected("WAIT -5", "count outside 0-2147483647: -5"),
        rejected("WAIT 2147483648", "count outside 0-2147483647: 2147483648"),
        {"TRIGGER 255 0", 1, SCRIPT_TRIGGER, 255, 0, "", ""},
        {"TRIGGER 0 255", 1, SCRIPT_TRIGGER, 0, 255, "", ""},
        rejected("TRIGGER 999999 300", "coordinate outside 0-255: 999999"),
        rejected("TRIGGER 10 256", "coordinate outside 0-255: 256"),
        rejected("TRIGGER -1 44", "coordinate outside 0-255: -1"),
        rejected("SAVE_STATE \"a.sav", "unclosed quote: \"a.sav"),
        rejected("SAVE_STATE a\"b.sav", "quote inside a word: a\"b.sav"),
        rejected("SAVE_STATE \"a\"b", "quote inside a word: \"a\"b"),
        rejected("SAVE_STATE \"a#b\"c", "unclosed quote: \"a"),
        rejected("LOAD_STATE \"a b", "unclosed quote: \"a"),
        rejected("SCREENSHOT x\".png", "quote inside a word: x\".png"),
        rejected("HOLD \"A", "unclosed quote: \"A"),
        rejected("SAVE_STATE \"\"", "empty file name: \"\""),
        rejected("LOAD_STATE \"\"", "empty file name: \"\""),
        rejected("SCREENSHOT \"\"", "empty file name: \"\""),
        // Free text keeps its quotes.
        {"LOG say \"hi", 1, SCRIPT_LOG, 0, 0, "say \"hi", ""},
        {"ASSERT_RAM8 10 20 \"odd", 1, SCRIPT_ASSERT_RAM8, 0x10, 0x20, "\"odd", ""},
    });
}

// Words past those a command reads are named one by one and dropped: the
// line stands as it reads and fails nothing, whatever those words hold. The
// rest of the line is the text of LOG and the label of ASSERT_RAM8.
TEST(ScriptParser, WordsPastThoseACommandReadsAreNamed) {
    // Gives one warning per word, in the order the words stand on the line. The result goes in the
    // case's warn field, so the line is still expected to be stored with failed at 0.
    const auto ignored = [](const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& w : words) text += "[Script] Line 1: word ignored: " + w + "\n";
        return text;
    };
    // Over the 127-character limit for words a command reads. As a surplus word it is only named,
    // in full, and does not reject the line.
    const std::string long_word(130, 'w');
    // Surplus words are not checked for quotes or length, so an unclosed quote after "WAIT 3" is
    // harmless where the same quote in a file name rejects the line. Control bytes in them are
    // still shown escaped. "HOLD A B" holds A alone, mask 0x80. Words after a # belong to the
    // comment and are not named.
    expect_lines({
        {"HOLD A B", 1, SCRIPT_HOLD, 0, 0x80, "", "", ignored({"B"})},
        {"release\tright  left", 1, SCRIPT_RELEASE, 0, 0x01, "", "", ignored({"left"})},
        {"WAIT 1 2 q\"r", 1, SCRIPT_WAIT, 1, 0, "", "", ignored({"2", "q\"r"})},
        {"WAIT 3 \"a", 1, SCRIPT_WAIT, 3, 0, "", "", ignored({"\"a"})},
        {"WAIT 1 2 3 " + long_word, 1, SCRIPT_WAIT, 1, 0, "", "", ignored({"2", "3", long_word})},
        {"TURBO ON now", 1, SCRIPT_TURBO_ON, 0, 0, "", "", ignored({"now"})},
        {"SCREENSHOT a.png \"b c.png\" # d", 1, SCRIPT_SCREENSHOT, 0, 0, "a.png", "", ignored({"\"b c.png\""})},
        {"EXIT 3 4", 1, SCRIPT_EXIT, 3, 0, "", "", ignored({"4"})},
        {"WAIT_RAM8 10 20 30", 1, SCRIPT_WAIT_RAM8, 0x10, 0x20, "", "", ignored({"30"})},
        {"DUMP_RAM 0 10 x", 1, SCRIPT_DUMP_RAM, 0, 0x10, "", "", ignored({"x"})},
        {"LOAD_STATE s.sav \x1B[2J", 1, SCRIPT_LOAD_STATE, 0, 0, "s.sav", "", ignored({"\\x1B[2J"})},
        {"TRIGGER 1 2 3", 1, SCRIPT_TRIGGER, 1, 2, "", "", ignored({"3"})},
        {"TRIGGER_OFF now", 1, SCRIPT_TRIGGER_OFF, 0, 0, "", "", ignored({"now"})},
        // A rejected line names none of the words it drops.
        {"HOLD X Y", 0, 0, 0, 0, "", "[Script] Line 1: unknown button: X\n"},
        // The words a command reads keep their rules.
        {"WAIT 1" + std::string(130, '0') + " 2", 0, 0, 0, 0, "",
         "[Script] Line 1: word over 127 characters: 1" + std::string(130, '0') + "\n"},
        {"HOLD a\"b C", 0, 0, 0, 0, "", "[Script] Line 1: quote inside a word: a\"b\n"},
        // Free text takes the rest of the line.
        {"ASSERT_RAM8 10 20 a \"b c", 1, SCRIPT_ASSERT_RAM8, 0x10, 0x20, "a \"b c", ""},
        {"LOG a b \"c", 1, SCRIPT_LOG, 0, 0, "a b \"c", ""},
        {"HOLD A # B", 1, SCRIPT_HOLD, 0, 0x80, "", ""},
    });
}

// A command short of the words it needs says which, with its line number,
// and its line is rejected as any bad line is; a command whose words are
// optional stands without them.
TEST(ScriptParser, ACommandShortOfItsWordsSaysWhatItNeeds) {
    // Takes the command name for the message from the line itself, up to the first space or the
    // whole line when there is none. "wait  # none" thus expects "WAIT needs a count", because the
    // parser reports the name in upper case whatever the script wrote.
    const auto needs = [](const std::string& line, const std::string& words) {
        std::string cmd = line.substr(0, line.find(' '));
        std::transform(cmd.begin(), cmd.end(), cmd.begin(), ::toupper);
        return LineCase{line, 0, 0, 0, 0, "", "[Script] Line 1: " + cmd + " needs " + words + "\n"};
    };
    // TRIGGER takes both coordinates or neither: alone it aims at 128,120, but with one number it
    // is rejected instead of being completed from that default. A comment does not count as a
    // word, so "wait  # none" is short of its count.
    expect_lines({
        needs("WAIT", "a count"),
        needs("wait  # none", "a count"),
        needs("HOLD", "a button"),
        needs("RELEASE", "a button"),
        needs("TURBO", "ON or OFF"),
        needs("WAIT_RAM8", "an address and a value"),
        needs("WAIT_RAM8 1E", "an address and a value"),
        needs("ASSERT_RAM8 10", "an address and a value"),
        needs("WRITE_RAM8 10", "an address and a value"),
        needs("WRITE_SRAM8", "an address and a value"),
        needs("DUMP_RAM 7F8", "an address and a count"),
        needs("SAVE_STATE", "a file name"),
        needs("LOAD_STATE", "a file name"),
        needs("TRIGGER 10", "x and y, or neither"),
        {"SCREENSHOT", 1, SCRIPT_SCREENSHOT, 0, 0, "", ""},
        {"LOG", 1, SCRIPT_LOG, 0, 0, "", ""},
        {"EXIT", 1, SCRIPT_EXIT, 0, 0, "", ""},
        {"TRIGGER", 1, SCRIPT_TRIGGER, 128, 120, "", ""},
        {"TRIGGER_OFF", 1, SCRIPT_TRIGGER_OFF, 0, 0, "", ""},
    });
    // The line number is the file's, blank and comment lines counted; the
    // lines around a rejected one stand.
    TempDir dir;
    const Loaded l = load_script(dir, "WAIT 1\n\n# next\nHOLD\nEXIT 2\n");
    EXPECT_EQ(l.err, "[Script] Line 4: HOLD needs a button\n[Script] 1 line(s) of " + dir.file("t.script") +
                         " had errors: the run will end with status 1, or with the script's non-zero EXIT status\n");
    // An ASSERT, because the checks below read commands[1] and mean nothing if it was not stored.
    ASSERT_EQ(script_state.count, 2);
    EXPECT_EQ(script_state.commands[1].kind, SCRIPT_EXIT);
    EXPECT_EQ(script_state.commands[1].line, 5);
    EXPECT_EQ(script_state.failed, 1);
}

// LOG's text and an ASSERT_RAM8 label keep their first 127 bytes, fewer
// where the cut would split a UTF-8 character; the rest is named with the
// line number and the line stands.
TEST(ScriptParser, FreeTextOver127CharactersIsCutAndTheCutNamed) {
    // Exactly the longest text that is kept, so each longer case below shows what one more byte or
    // character does.
    const std::string x127(127, 'x');
    // Two bytes in UTF-8, so it can straddle the 127-byte limit.
    const std::string e_acute = "\xC3\xA9";
    const auto dropped = [](const std::string& what, const std::string& rest) {
        return "[Script] Line 1: " + what + " over 127 characters, dropped: " + rest + "\n";
    };
    // With 126 x's the two-byte character would end at byte 128, so it is dropped whole and 126
    // bytes are kept. With 125 x's it ends at byte 127 and stays, and only the z is dropped.
    // Spaces before a comment are trimmed before the limit applies, so the second case drops
    // nothing and warns of nothing.
    expect_lines({
        {"LOG " + x127, 1, SCRIPT_LOG, 0, 0, x127, ""},
        {"LOG " + x127 + "   # a comment is no text", 1, SCRIPT_LOG, 0, 0, x127, ""},
        {"LOG " + x127 + "y", 1, SCRIPT_LOG, 0, 0, x127, "", dropped("text", "y")},
        {"LOG " + x127 + " \"q\x1B", 1, SCRIPT_LOG, 0, 0, x127, "", dropped("text", " \"q\\x1B")},
        {"LOG " + std::string(126, 'x') + e_acute + "z", 1, SCRIPT_LOG, 0, 0, std::string(126, 'x'), "",
         dropped("text", e_acute + "z")},
        {"LOG " + std::string(125, 'x') + e_acute + "z", 1, SCRIPT_LOG, 0, 0, std::string(125, 'x') + e_acute, "",
         dropped("text", "z")},
        {"ASSERT_RAM8 10 20 " + x127, 1, SCRIPT_ASSERT_RAM8, 0x10, 0x20, x127, ""},
        {"ASSERT_RAM8 10 20 " + x127 + "ab", 1, SCRIPT_ASSERT_RAM8, 0x10, 0x20, x127, "", dropped("label", "ab")},
    });
}

// A 10 MB script loads within a fixed amount of memory.
TEST(ScriptParser, HugeScriptLoadsInBoundedMemory) {
    // Each line is 45 bytes, so the text holds some 222,000 commands against a table of 4096. The
    // file is written before the child starts, which leaves only the load to run under the limit.
    TempDir dir;
    std::string text;
    while (text.size() < 10 * 1000 * 1000) text += "LOG a line of some length to fill the script\n";
    testsupport::write_file(dir.file("big.script"), text);
    const std::string path = dir.file("big.script");
    // The child runs the load under a 256 MiB limit and answers with its exit status: 0 when the
    // load succeeds and the table is exactly full, 1 when either is not so, and 2 when stdout
    // cannot be redirected. The count is read after the load because && evaluates its left side
    // first.
    const auto child = toolstest::run_with_memory_limit(256u << 20, dir.file("err.txt"), [&] {
        if (!std::freopen("/dev/null", "w", stdout)) return 2;
        return script_load(path.c_str()) == 1 && script_state.count == SCRIPT_MAX_COMMANDS ? 0 : 1;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

// Runs the script engine inside the test process, without the game: each test loads a script, then
// calls script_step with frame numbers of its own choosing and looks at the printed text and the
// global runtime state. That makes it possible to repeat a frame or go backwards.
class ScriptStep : public ::testing::Test {
protected:
    // The tests rely on work RAM starting at zero, for example where a timeout is expected to
    // report "got 00". The prefix becomes part of the default screenshot names, as in
    // native_nes_script_001.png.
    void SetUp() override {
        testsupport::reset_runtime();
        screenshot_set_prefix("native_");
    }
    // The script, RAM and input are globals shared by all tests in the process, so they are put
    // back here as well as in SetUp.
    void TearDown() override {
        script_reset_for_tests();
        testsupport::reset_runtime();
    }
    // For scripts that must load without any message; a test that wants parser errors calls
    // load_script itself. The prefix is set again after the load because load_script begins with a
    // reset. It can be called several times in one test, and RAM set earlier in the test is kept.
    void load(const std::string& text) {
        const Loaded l = load_script(dir_, text);
        ASSERT_EQ(l.err, "");
        screenshot_set_prefix("native_");
    }
    // One step; returns its stdout.
    std::string step(uint64_t frame) {
        // Captures stdout only. Failed checks and timeouts are printed on stderr, so a test that
        // expects them starts that capture before calling step.
        testsupport::capture_stdout();
        script_step(frame, cpu.ram);
        return testsupport::captured_stdout();
    }
    TempDir dir_;
};

TEST_F(ScriptStep, ButtonsAndWaits) {
    load("HOLD A\nWAIT 1\nRELEASE A\n");
    // The callback that reaches a WAIT counts as its first frame. WAIT 1 therefore ends in the
    // same step, and HOLD, RELEASE and completion all fall in frame 0.
    EXPECT_EQ(step(0), "[Script] HOLD 80 (held=80)\n[Script] RELEASE 80 (held=00)\n"
                       "[Script] Script complete at frame 0\n");
    EXPECT_EQ(script_held_buttons(), 0);
    // A script that runs to its end without EXIT and without a failed step finishes with 0.
    EXPECT_EQ(script_exit_status(), 0);

    load("HOLD A\nWAIT 3\nHOLD B\nEXIT 4\n");
    std::vector<int> held;
    // The exit status is negative while the script is running, so the loop ends with the step that
    // reaches EXIT. The bound of 4 keeps a script that never exits from looping on.
    for (uint64_t f = 0; f < 4 && script_exit_status() < 0; ++f) {
        step(f);
        held.push_back(script_held_buttons());
    }
    // WAIT 3 covers frames 0, 1 and 2, and the commands after it run in frame 2. There B (0x40)
    // joins A (0x80) to give 0xC0, and EXIT in the same step ends the loop after three entries.
    EXPECT_EQ(held, (std::vector<int>{0x80, 0x80, 0xC0})) << "the two HOLDs two callbacks apart";
    EXPECT_EQ(script_exit_status(), 4);
    EXPECT_EQ(step(3), "") << "nothing runs once an exit is pending";
}

TEST_F(ScriptStep, WaitRam8PassesAtOnceOrTimesOut) {
    // Satisfies the first wait in advance, so it passes in the step that reaches it and the second
    // wait starts in that same step, at frame 10.
    cpu.ram[0x1E] = 5;
    load("WAIT_RAM8 1E 5\nWAIT_RAM8 1F 1\nLOG next\n");
    std::string out = step(10);
    EXPECT_EQ(out, "[Script] WAIT_RAM8 $01E==05 satisfied at frame 10\n");
    // Frames 11 to 1810 are the 1800 frames the wait allows. The next one, 1811, is where it gives
    // up.
    for (uint64_t f = 11; f <= 1810; ++f) script_step(f, cpu.ram);
    EXPECT_EQ(script_state.pc, 1) << "still waiting 1800 frames after the start";
    testsupport::capture_stderr();
    // The step that times out prints nothing on stdout and runs no further command; LOG follows
    // one frame later. A timeout does not stop the script, it only marks the run as failed.
    EXPECT_EQ(step(1811), "");
    EXPECT_EQ(testsupport::captured_stderr(), "[Script] WAIT_RAM8 $01F==01 TIMEOUT (got 00)\n");
    EXPECT_EQ(step(1812), "[Script] next\n[Script] Script complete at frame 1812\n");
    EXPECT_EQ(script_exit_status(), 1) << "a timeout is a failed step";

    // The frames waited are counted as they come: a state loaded meanwhile
    // sets the frame number back, and a callback nested in the NMI routine
    // (same frame) is no frame.
    load("WAIT_RAM8 1F 1\nLOG next\n");
    // The wait starts at 500, so frames 501 to 1000 count 500. The repeated 1000 adds none. Frames
    // 20 to 1319 add 1300, the jump back to 20 counting as one frame. That makes 1800, so the wait
    // still stands and times out at 1320. A wait measured as current frame minus start frame would
    // go wrong at the jump.
    for (uint64_t f = 500; f <= 1000; ++f) script_step(f, cpu.ram);
    script_step(1000, cpu.ram);
    for (uint64_t f = 20; f < 1320; ++f) script_step(f, cpu.ram);
    EXPECT_EQ(script_state.pc, 0) << "1800 frames waited";
    testsupport::capture_stderr();
    EXPECT_EQ(step(1320), "");
    EXPECT_EQ(testsupport::captured_stderr(), "[Script] WAIT_RAM8 $01F==01 TIMEOUT (got 00)\n");
}

TEST_F(ScriptStep, RamCommandsAndChecks) {
    // Each byte holds the low part of its own address, so a dump or a failed check shows which
    // address was really read.
    for (int k = 0; k < 2048; ++k) cpu.ram[k] = static_cast<uint8_t>(k);
    // Offset 0 and address 6000 name the same cartridge byte, so the later EF replaces AB. 1810 is
    // a mirror of 010, which the first check confirms. The second check fails on purpose: byte 011
    // still holds 11, not 00.
    load("DUMP_RAM 7F8 0\nWRITE_SRAM8 6000 AB\nWRITE_SRAM8 1 CD\nWRITE_SRAM8 0 EF\nWRITE_RAM8 1810 99\n"
         "ASSERT_RAM8 10 99 written\nASSERT_RAM8 11 0 wrong\n");
    // A marker in the last cartridge byte, checked again after the step, to show that the writes
    // at the start leave the far end alone.
    cart_ram.data[0x1FFF] = 0x11;
    testsupport::capture_stderr();
    const std::string out = step(2);
    EXPECT_EQ(testsupport::captured_stderr(), "[Script] ASSERT FAIL: $011 expected 00 got 11 wrong\n");
    // The dump header gives the range asked for, 7F8 plus 256 bytes, which ends at 8F7. The bytes
    // printed stop at 7FF, where work RAM ends, so only 8 appear. The failed check is missing here
    // because it goes to stderr.
    EXPECT_EQ(out,
              "[Script] DUMP_RAM $7F8-8F7:\n  $7F8: F8 F9 FA FB FC FD FE FF\n"
              "[Script] WRITE_SRAM8 $6000=AB\n[Script] WRITE_SRAM8 $6001=CD\n[Script] WRITE_SRAM8 $6000=EF\n"
              "[Script] WRITE_RAM8 $010=99\n[Script] ASSERT OK: $010==99 written\n"
              "[Script] Script complete at frame 2\n");
    EXPECT_EQ(cart_ram.data[0], 0xEF);
    EXPECT_EQ(cart_ram.data[1], 0xCD);
    EXPECT_EQ(cart_ram.data[0x1FFF], 0x11);
    EXPECT_EQ(script_exit_status(), 1) << "a failed check turns completion into 1";

    // A count of 0 dumps 256 bytes; a mirror's address names work RAM.
    load("DUMP_RAM 1F00 0\n");
    const std::string dump = step(3);
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "[Script] DUMP_RAM $700-7FF:");
    // One dollar sign in the header and one for each row: 256 bytes at 16 a row make 16 rows.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '$'), 1 + 16);
    EXPECT_NE(dump.find("\n  $7F0: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n[Script] Script complete"),
              std::string::npos)
        << dump;

    // Byte 0 holds 00, so the check fails. The next two scripts differ only in the EXIT code,
    // which shows the rule: a failed step turns 0 into 1 but leaves a non-zero code as it is.
    load("ASSERT_RAM8 0 1\nEXIT 0\n");
    testsupport::capture_stderr();
    step(0);
    testsupport::captured_stderr();
    EXPECT_EQ(script_exit_status(), 1) << "EXIT 0 after a failed check";
    load("ASSERT_RAM8 0 1\nEXIT 3\n");
    testsupport::capture_stderr();
    step(0);
    testsupport::captured_stderr();
    EXPECT_EQ(script_exit_status(), 3) << "a non-zero code is kept";
}

// What a script names reaches the terminal with its control bytes escaped.
TEST_F(ScriptStep, OutsideTextIsShownEscaped) {
    // Uses load_script because two lines are meant to be rejected, which load would not accept.
    // The literal is split after \x1B since the b would otherwise be read as another hex digit of
    // the escape.
    const Loaded l =
        load_script(dir_, "HOLD \x1B\nWAIT 1\x7F\nLOG a\x1B" "b\\c\nASSERT_RAM8 0 0 \x07ok\nSCREENSHOT \x7F.png\n");
    EXPECT_EQ(l.err, "[Script] Line 1: unknown button: \\x1B\n[Script] Line 2: bad argument: 1\\x7F\n[Script] 2 line(s) of " +
                         dir_.file("t.script") +
                         " had errors: the run will end with status 1, or with the script's non-zero EXIT status\n");
    // The three accepted lines run although two others were rejected. A backslash in the text is
    // doubled, so a printed \x1B cannot be confused with those four characters typed in a script.
    EXPECT_EQ(step(0), "[Script] a\\x1Bb\\\\c\n[Script] ASSERT OK: $000==00 \\x07ok\n"
                       "[Script] SCREENSHOT -> \\x7F.png\n[Script] Script complete at frame 0\n");
}

TEST_F(ScriptStep, ScreenshotsTurboAndTrigger) {
    load("SCREENSHOT\nSCREENSHOT\nTURBO ON\nTRIGGER 30 40\nWAIT 2\nSCREENSHOT /abs/x.png\nSCREENSHOT d:/y.png\n"
         "SCREENSHOT sub/z.png\nTRIGGER_OFF\nTURBO x\n");
    // The script stops at WAIT 2, so the named screenshots and the two OFF commands belong to the
    // next step. Screenshots without a name are numbered from 001.
    EXPECT_EQ(step(0),
              "[Script] SCREENSHOT -> native_nes_script_001.png\n[Script] SCREENSHOT -> native_nes_script_002.png\n"
              "[Script] TURBO ON\n[Script] TRIGGER at (30,40)\n");
    EXPECT_EQ(input_state.turbo, 1);
    EXPECT_EQ(light_gun.trigger, 1);
    EXPECT_EQ(light_gun.aim_x, 30);
    EXPECT_EQ(light_gun.aim_y, 40);
    EXPECT_EQ(script_trigger_active(), 1);
    // Every screenshot of a frame is written, in order; absolute names and
    // drive letters are taken literally.
    auto taken = [] {
        // Takes requests until none are left. Emptying the queue matters: the second call must see
        // only what frame 1 asked for.
        std::vector<std::string> paths;
        char path[256];
        while (screenshot_take_request(path, sizeof path)) paths.push_back(path);
        return paths;
    };
    EXPECT_EQ(taken(), (std::vector<std::string>{"C:/temp/native_nes_script_001.png",
                                                 "C:/temp/native_nes_script_002.png"}));
    step(1);
    // sub/z.png is relative and goes under C:/temp with its folder kept, while the other two names
    // are used as they stand.
    EXPECT_EQ(taken(), (std::vector<std::string>{"/abs/x.png", "d:/y.png", "C:/temp/sub/z.png"}));
    // TURBO with a word other than ON, here x, turns turbo off.
    EXPECT_EQ(input_state.turbo, 0);
    EXPECT_EQ(light_gun.trigger, 0);
}

// Whole runs of the test game, driven by scripts, with the dummy video driver.
class ScriptRun : public ::testing::Test {
protected:
    // Relative screenshot names are written under C:/temp. The program runs inside this directory,
    // so that path is an ordinary folder named "C:" here and must exist beforehand.
    void SetUp() override {
        testsupport::game_image().write(dir_.file("game.nes"));
        std::filesystem::create_directories(dir_.file("C:/temp"));
    }
    // Starts a new process with the test directory as its working directory, so file names in
    // scripts and messages are relative to it. run.script is rewritten for each call, but
    // game.nes, saved states and screenshots stay until the test ends, and several tests use a
    // state saved by an earlier run. The dummy drivers let it run without a display or sound
    // device.
    testsupport::ProcessResult run(const std::string& script, std::vector<std::string> extra = {}) {
        testsupport::write_file(dir_.file("run.script"), script);
        std::vector<std::string> args = {"game.nes", "--script", "run.script"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::run_process(TOVRIK_TESTGAME_PATH, args, dir_.path(),
                                        {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                         "SDL_AUDIODRIVER=dummy"});
    }
    TempDir dir_;
};

TEST_F(ScriptRun, ExitStatusShotsAndStates) {
    // The write of 1 is undone by loading the state saved before it, so the check for 0 proves the
    // restore.
    auto r = run("TURBO ON\nWAIT 3\nSCREENSHOT\nSAVE_STATE s.sav\nWRITE_RAM8 40 1\nLOAD_STATE s.sav\n"
                 "ASSERT_RAM8 40 0 restored\nEXIT 3\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("[Shot] C:/temp/native_nes_script_001.png\n"), std::string::npos) << r.out;
    // Looked for in the output because EXIT 3 keeps its code even after a failed step; the status
    // alone would not show that the check passed.
    EXPECT_NE(r.out.find("[Script] ASSERT OK: $040==00 restored\n"), std::string::npos) << r.out;
    // Bytes 1 to 3 of a PNG file's signature spell its name, after one non-ASCII byte.
    EXPECT_EQ(testsupport::read_file(dir_.file("C:/temp/native_nes_script_001.png")).substr(1, 3), "PNG");
    EXPECT_EQ(std::filesystem::file_size(dir_.file("s.sav")), SAVESTATE_FILE_BYTES_WITH_CHUNKS);

    struct Case {
        const char* script;
        int status;
    };
    // The case with ASSERT_RAM8 10 100 would pass if the value were cut to a byte, since 100 hex
    // becomes 00 and 00 was just written. Status 1 shows the line is rejected instead.
    const Case cases[] = {
        {"TURBO ON\nWAIT 2\n", 0},
        {"TURBO ON\nASSERT_RAM8 40 1\n", 1},
        {"TURBO ON\nWAIT two\n", 1},
        {"TURBO ON\nHOLD X\n", 1},
        {"TURBO ON\nWRITE_SRAM8 6000 1\nWRITE_SRAM8 1FFF 2\n", 0},
        {"TURBO ON\nWRITE_RAM8 1810 AB\nASSERT_RAM8 10 AB\nDUMP_RAM 0 0\n", 0},
        {"TURBO ON\nWRITE_RAM8 10 0\nASSERT_RAM8 10 100\n", 1},
        {"TURBO ON\nSAVE_STATE \"a.sav\nSAVE_STATE a\"b.sav\nSAVE_STATE \"\"\nWAIT 3\n", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script).status, c.status) << c.script;
    // A rejected SAVE_STATE must not create a file under the name as typed, quotes included.
    for (const char* name : {"\"a.sav", "a\"b.sav"}) EXPECT_FALSE(std::filesystem::exists(dir_.file(name))) << name;
}

// A state saved on the image loads only into that image: into one that
// differs in a PRG byte it is refused, nothing changes and the run ends with
// 1, from a script and from "--loadstate".
TEST_F(ScriptRun, StateOfAnotherImageIsRefused) {
    // An ASSERT, since everything below needs s.sav. The state holds 7 at address 40, a value the
    // second run can tell from its own 5.
    ASSERT_EQ(run("TURBO ON\nWAIT 3\nWRITE_RAM8 40 7\nSAVE_STATE s.sav\nEXIT 0\n").status, 0);
    testsupport::InesBuilder other = testsupport::game_image();
    other.put(0, 0x8000, {1});
    // Replaces the image under the same file name, so the refusal has to come from the contents,
    // not from the name.
    other.write(dir_.file("game.nes"));
    const std::string refused = "[SaveState] s.sav was saved on another image\n";
    // Address 40 holds 5 before the load and 7 in the state, so finding 5 afterwards shows that
    // nothing was taken over. The script goes on after the refusal, and its EXIT 0 becomes status
    // 1.
    auto r = run("TURBO ON\nWAIT 3\nWRITE_RAM8 40 5\nLOAD_STATE s.sav\nASSERT_RAM8 40 5 kept\nEXIT 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, refused);
    EXPECT_NE(r.out.find("[Script] ASSERT OK: $040==05 kept\n"), std::string::npos) << r.out;
    r = run("", {"--loadstate", "s.sav", "--smoke", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, refused);
}

TEST_F(ScriptRun, EveryScreenshotOfAFrameIsWritten) {
    const auto r = run("TURBO ON\nWAIT 2\nSCREENSHOT a.png\nSCREENSHOT b.png\nSCREENSHOT\nEXIT 0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The unnamed shot is the third one taken but gets number 001, so shots with a name of their
    // own do not use up a number.
    for (const char* name : {"a.png", "b.png", "native_nes_script_001.png"})
        EXPECT_EQ(testsupport::read_file(dir_.file(std::string("C:/temp/") + name)).substr(1, 3), "PNG") << name;
}

TEST_F(ScriptRun, RecordingEndsWithExitZeroWhateverTheStatus) {
    // The script's code 5 is the status of the process but is not copied into the recording, which
    // ends with EXIT 0.
    auto r = run("WAIT 2\nEXIT 5\n", {"--record", "rec.txt"});
    EXPECT_EQ(r.status, 5) << r.err;
    // The recording runs to the frame the run ended in.
    EXPECT_EQ(testsupport::read_file(dir_.file("rec.txt")), "# NES input recording\nWAIT 2\nEXIT 0\n");
    // Neither the script nor the ROM can be recorded over.
    const std::string rom_before = testsupport::read_file(dir_.file("game.nes"));
    // The script is named as ./run.script here but as run.script on the command line, so the
    // refusal must recognise the same file under another spelling.
    for (const char* target : {"./run.script", "game.nes"}) {
        r = run("TURBO ON\nEXIT 0\n", {"--record", target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("[Record] Refusing to write over the ") +
                             (target[0] == '.' ? "script: " : "ROM image: ") + target + "\n");
    }
    // run writes the script before starting the program, so the text expected is the one passed in
    // the loop above.
    EXPECT_EQ(testsupport::read_file(dir_.file("run.script")), "TURBO ON\nEXIT 0\n");
    EXPECT_EQ(testsupport::read_file(dir_.file("game.nes")), rom_before);
}

// Outputs aimed at the files a run reads are refused and leave them byte for
// byte; failed steps let the script go on and end the run with 1 unless a
// non-zero EXIT status comes.
TEST_F(ScriptRun, RefusedWritesAndFailedStepsEndTheRunWithOne) {
    // Leaves the s.sav that later cases load, try to overwrite and compare byte for byte.
    ASSERT_EQ(run("TURBO ON\nWAIT 3\nSAVE_STATE s.sav\n").status, 0);
    struct Case {
        std::string script;
        std::vector<std::string> extra;
        int status;
        std::string err;  // a line the run prints on stderr
    };
    // Added after the step that fails. Its presence in a script also tells the loop below to
    // require the logged line, which proves the script went on.
    const std::string after = "LOG after\n";
    std::string waits;  // past the 4,096th command with the two lines before
    for (int k = 0; k < 4095; ++k) waits += "WAIT 0\n";
    // Each case pairs a failing step or refused output with the status it must give. The
    // LOAD_STATE none.sav cases show the whole rule: without EXIT and with EXIT 0 the run ends
    // with 1, and with EXIT 4 it ends with 4.
    const Case cases[] = {
        {"", {"--loadstate", "s.sav", "--record", "s.sav", "--smoke", "20"}, 1,
         "[Record] Refusing to write over the loaded state: s.sav\n"},
        {"", {"--smoke", "2", "--smoke-output", "game.nes"}, 1,
         "[Smoke] Refusing to write over the ROM image: game.nes\n"},
        {"TURBO ON\nSAVE_STATE ./game.nes\n" + after, {}, 1,
         "[SaveState] Refusing to write over the ROM image: ./game.nes\n"},
        {"TURBO ON\nSAVE_STATE run.script\n" + after, {}, 1,
         "[SaveState] Refusing to write over the script: run.script\n"},
        {"TURBO ON\nSAVE_STATE s.sav\n" + after, {"--loadstate", "s.sav"}, 1,
         "[SaveState] Refusing to write over the loaded state: s.sav\n"},
        // A path with a drive letter is taken as written (C: is a folder
        // here), not put under C:/temp.
        {"TURBO ON\nSCREENSHOT C:/../game.nes\n" + after, {}, 1,
         "[Shot] Refusing to write over the ROM image: C:/../game.nes\n"},
        {"TURBO ON\nWAIT_RAM8 7FF 1\n" + after, {}, 1, "[Script] WAIT_RAM8 $7FF==01 TIMEOUT (got 00)\n"},
        {"TURBO ON\nSAVE_STATE no/dir/s.sav\n" + after, {}, 1, "no/dir/s.sav"},
        {"TURBO ON\nLOAD_STATE none.sav\n" + after, {}, 1, "[SaveState] Cannot open: none.sav\n"},
        {"TURBO ON\nWRITE_SRAM8 9FFF 1\n" + after, {}, 1,
         "[Script] Line 2: address outside 6000-7FFF and 0-1FFF: 9FFF\n"},
        {"TURBO ON\nWRITE_SRAM8 -1 1\n" + after, {}, 1, "[Script] Line 2: address outside 6000-7FFF and 0-1FFF: -1\n"},
        {"TURBO ON\nWRITE_SRAM8 2000 1\n" + after, {}, 1,
         "[Script] Line 2: address outside 6000-7FFF and 0-1FFF: 2000\n"},
        {"TURBO ON\nSCREENSHOT /no/such/dir/x.png\n" + after, {}, 1,
         "[Shot] Cannot open for write (No such file or directory): /no/such/dir/x.png\n"},
        {"TURBO ON\nLOAD_STATE none.sav\n" + after + "EXIT 0\n", {}, 1, "[SaveState] Cannot open: none.sav\n"},
        {"TURBO ON\nLOAD_STATE none.sav\n" + after + "EXIT 4\n", {}, 4, "[SaveState] Cannot open: none.sav\n"},
        {std::string("TURBO ON\nLOG a\0b\nEXIT 4\n", 23), {}, 4, "[Script] Line 2: NUL byte in the line: dropped\n"},
        {"TURBO ON\nHOLD X\n" + after + "EXIT 5\n", {}, 5,
         "the run will end with status 1, or with the script's non-zero EXIT status\n"},
        {"TURBO ON\n" + after + waits, {}, 1, "holds more than 4096 commands: line 4097 and the rest are ignored"},
        {"TURBO ON\nEXIT 0\n", {"--record", "no/dir/r.txt"}, 1,
         "[Record] Cannot open for write (No such file or directory): no/dir/r.txt\n"},
    };
    const std::string files[] = {"game.nes", "s.sav"};
    for (const Case& c : cases) {
        // Read anew before each run, so a changed file is blamed on the case that changed it.
        std::string kept[2];
        for (int k = 0; k < 2; ++k) kept[k] = testsupport::read_file(dir_.file(files[k]));
        const auto r = run(c.script, c.extra);
        const std::string what = c.script + " " + (c.extra.empty() ? "" : c.extra.back());
        EXPECT_EQ(r.status, c.status) << what << r.err;
        // Searched for as a part of stderr, because some cases print more than one line and the
        // expected text may be only a piece of one.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << r.err;
        // Compared inside EXPECT_TRUE, so a mismatch prints the case and not the contents of two
        // binary files.
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(testsupport::read_file(dir_.file(files[k])) == kept[k]) << what;
        EXPECT_EQ(testsupport::read_file(dir_.file("run.script")), c.script) << what;
        if (c.script.find(after) != std::string::npos) {
            EXPECT_NE(r.out.find("[Script] after\n"), std::string::npos) << what << r.out;
        }
    }

    // A directory is no script: the game runs on with normal input, and the
    // run ends with 1.
    const auto r = testsupport::run_process(TOVRIK_TESTGAME_PATH, {"game.nes", "--script", "C:", "--smoke", "2"},
                                            dir_.path(), {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "[Script] Not a regular file: C:\n[Smoke] Scripts do not run in a smoke run: C: is not run\n");
    // Both frames were run, so the unusable script changes the final status but does not stop the
    // smoke run.
    EXPECT_NE(r.out.find("\"frames_run\": 2,"), std::string::npos) << r.out;
}

// Random text, a bounded number of times, in every tree (the fuzz targets of a
// sanitizer tree built by clang go further).
TEST(ScriptParser, RandomTextsLoadOnlyCommandsTheRunnerCanHold) {
    // The fixed seed gives the same 2000 texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Mixes command words with pieces that sit on the parser's edges: a number too large for 32
    // bits, a word over 127 characters, lone prefixes and quotes, and both kinds of line ending.
    const std::string fragments[] = {"WAIT ", "HOLD ", "EXIT ", "WAIT_RAM8 ", "DUMP_RAM ", "LOG ", "TRIGGER ", "$",
                                  "0x", "-", "7FF", "99999999999", "#", "\n", "\r\n", " ", "\t", "A",
                                  std::string(130, 'z'), "WRITE_SRAM8 ", "SAVE_STATE ", "\""};
    // One capture around the whole loop keeps the parser's messages out of the test log. They are
    // discarded at the end, not compared.
    testsupport::capture_stdout();
    testsupport::capture_stderr();
    for (int run = 0; run < 2000; ++run) {
        std::string text;
        // From 0 to 39 pieces, so the empty text is tried too. About four in five are fragments
        // and the rest single random bytes, which may be NUL; the text is therefore passed on with
        // its size.
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k)
            text += rng() % 5 ? fragments[rng() % std::size(fragments)] : std::string(1, static_cast<char>(rng()));
        // An empty string means the check found nothing to report; any other text becomes the
        // failure message. The same input also goes through the debug ini check.
        ASSERT_EQ(toolstest::script_check_input(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "");
        ASSERT_EQ(toolstest::debug_ini_check_input(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "");
    }
    testsupport::captured_stdout();
    testsupport::captured_stderr();
    script_reset_for_tests();
}

}  // namespace
