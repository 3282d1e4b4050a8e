// Picture-processor string lists and the write buffer: the list writer and
// its records, the string request, the queue flush, the appenders and the
// queue limit, which ends the appender's caller with one stack-check record.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/ops.h"
#include "tests/support/support.h"

namespace test_strings {
namespace {

using namespace game;
using testsupport::BusAccess;

// The count is also the index of the list's terminating 0, so new bytes go in from Queue + count.
constexpr uint16_t Queue = PpuWriteBuffer + 1;  // the queued list after the count

// Gives the stack-check records, one line each. A text without a final newline still yields its
// last line, and an empty text or a header alone yields no records.
std::vector<std::string> bail_lines() {
    std::vector<std::string> lines;
    const std::string text = testsupport::read_file("bail_trace.log");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!lines.empty()) lines.erase(lines.begin());  // the header
    return lines;
}

// Picture-processor register accesses, in order: "R2002 W2006=20 ...".
std::string ppu_trace(const std::vector<BusAccess>& accesses) {
    std::string t;
    for (const BusAccess& a : accesses) {
        if (a.addr < 0x2000 || a.addr >= 0x4000) continue;
        char item[16];
        if (a.kind == 'W')
            std::snprintf(item, sizeof item, "W%04X=%02X ", a.addr, a.value);
        else
            std::snprintf(item, sizeof item, "R%04X ", a.addr);
        t += item;
    }
    return t;
}

// Builds expected text in ppu_trace's format, trailing blank included, so that pieces can be
// joined and compared as one string.
std::string w(uint16_t addr, uint8_t value, int times = 1) {
    std::string t;
    char item[16];
    std::snprintf(item, sizeof item, "W%04X=%02X ", addr, value);
    for (int k = 0; k < times; ++k) t += item;
    return t;
}

// The list writer reads $2002 before it acts on a list's next byte, so the terminating 0 costs a
// read too. That is why a finished list ends in latch + scroll, with two reads in a row.
const std::string latch = "R2002 ";
// The scroll rewrite with ScrollX = $12 and ScrollY = $34.
const std::string scroll = "R2002 W2005=12 W2005=34 ";
// The first writes of a record: the latch read, the address and the direction.
std::string record(uint16_t addr, uint8_t ctrl) {
    // The high address byte goes first: record(0x2041, 0x10) gives R2002 W2006=20 W2006=41
    // W2000=10 and a trailing blank.
    return latch + w(0x2006, static_cast<uint8_t>(addr >> 8)) + w(0x2006, static_cast<uint8_t>(addr)) +
           w(0x2000, ctrl);
}

void put_ram(uint16_t addr, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) cpu.ram[addr++] = b;
}

std::vector<uint8_t> ram_bytes(uint16_t addr, size_t n) {
    return std::vector<uint8_t>(cpu.ram + addr, cpu.ram + addr + n);
}

uint16_t word(uint16_t zp) { return static_cast<uint16_t>(cpu.ram[zp] | cpu.ram[zp + 1] << 8); }

void set_word(uint16_t zp, uint16_t value) {
    cpu.ram[zp] = static_cast<uint8_t>(value);
    cpu.ram[zp + 1] = static_cast<uint8_t>(value >> 8);
}

// Fills the queue with n committed bytes (ending with the terminator).
void commit(int n) {
    // The filler runs through $A0-$AF and so never contains 0, which would end the list early.
    // PpuBufferReady is left alone, so the tests can see the appender set it.
    for (int k = 0; k < n; ++k) cpu.ram[Queue + k] = static_cast<uint8_t>(0xA0 + k % 16);
    cpu.ram[Queue + n] = 0;
    cpu.ram[PpuWriteBuffer] = static_cast<uint8_t>(n);
}

// --- test callers ----------------------------------------------------------------

std::vector<std::string> hooks;
// Set once the call under test has returned normally. SetUp clears it, because a value left from
// an earlier case would hide a call that did not come back.
bool caller_resumed;
// Routines take no arguments, so run_appender hands appender_caller its target through this
// variable.
RoutineFn appender;

void hook_9F54() {
    ROUTINE();
    hooks.push_back("9F54");
    return rts();
}

void hook_8AC7() {
    ROUTINE();
    hooks.push_back("8AC7");
    return rts();
}

// Calls the appender under test and notes that it got control back.
//   D100  JSR appender
//   D103  ...
void appender_caller() {
    ROUTINE();
    // jsr gives true when the stack pointer did not come back to its value before the call. The
    // routine must then leave at once without its own rts, because its return address has already
    // been pulled.
    if (jsr(0xD100, appender)) return;
    caller_resumed = true;
    return rts();
}

// An appender made of byte appends: the $10 bytes from $0300 as one record.
//   D200  LDX $07A0
//   D203  LDY #$00
//   D205  LDA $0300,Y
//   D208  JSR $C36B
//   D20B  INY
//   D20C  CPY $10
//   D20E  BNE $D205
//   D210  STX $07A0
//   D213  LDA #$00
//   D215  STA $07A1,X
//   D218  RTS
void byte_appender() {
    ROUTINE();
    ldx_abs(PpuWriteBuffer);
    ldy_imm(0x00);
L_D205:
    lda_absy(0x0300);
    // func_C36B stores A at index X and moves X on. On overflow it also pulls byte_appender's
    // return address, so the lines below are skipped and control goes to byte_appender's caller.
    if (jsr(0xD208, func_C36B)) return;
    iny();
    cpy_zp(0x10);
    if (bne_back()) goto L_D205;
    // Storing the count after the last byte is what commits the record: until then its bytes lie
    // past the old count and can be dropped as a whole.
    stx_abs(PpuWriteBuffer);
    lda_imm(0x00);
    sta_absx(Queue);
    caller_resumed = true;
    return rts();
}

// A control-byte append at index $10 with the byte in $11; X is kept in $12.
//   D300  LDX $10
//   D302  LDA $11
//   D304  JSR $C3C6
//   D307  STX $12
//   D309  RTS
void control_appender() {
    ROUTINE();
    ldx_zp(0x10);
    lda_zp(0x11);
    if (jsr(0xD304, func_C3C6)) return;
    stx_zp(0x12);
    caller_resumed = true;
    return rts();
}

class Strings : public ::testing::Test {
protected:
    // Several tests call this again for each row of their tables, so it must rebuild the whole
    // starting state, the records file and the test globals included.
    void SetUp() override {
        testsupport::InesBuilder image;
        // The predefined lists of bank 0: list 1 at $8100, list 2 at $8110.
        image.put(0, AreaBankTables, {0x00, 0x81, 0x10, 0x81});
        // List 1 sends one byte, $55, to $2000. List 2 has the repeat bit in its control byte $42
        // and sends $0F twice from $23C0.
        image.put(0, 0x8100, {0x20, 0x00, 0x01, 0x55, 0x00});
        image.put(0, 0x8110, {0x23, 0xC0, 0x42, 0x0F, 0x00});
        testsupport::load_image(image);
        std::remove("bail_trace.log");  // a record of the previous case
        // The stack values in the expected records count down from here: $FB inside a routine
        // called at $D000, $F9 inside an appender called at $D100.
        cpu.s = 0xFD;
        cpu.ram[ScrollX] = 0x12;
        cpu.ram[ScrollY] = 0x34;
        cpu.ram[PpuCtrlShadow] = 0x10;
        hooks.clear();
        caller_resumed = false;
    }

    // Runs a routine as a JSR at $D000 would and gives the picture-processor trace.
    std::string run(RoutineFn fn) {
        testsupport::bus_record_start();
        EXPECT_FALSE(jsr(0xD000, fn));
        const std::string t = ppu_trace(testsupport::bus_record_stop());
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        return t;
    }

    // Runs appender_caller around an appender; it must get control back.
    void run_appender(RoutineFn fn) {
        appender = fn;
        EXPECT_FALSE(jsr(0xD000, appender_caller));
        EXPECT_TRUE(caller_resumed);
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
    }

    testsupport::TempDir dir;
};

// --- the list writer -----------------------------------------------------------

TEST_F(Strings, ListWriterSendsEachRecordAndRestoresTheScroll) {
    // A record is address high, address low, control byte, data. In the control byte bit 7 selects
    // vertical (step 32), bit 6 repeats one data byte, and the low six bits are the count: $C5
    // sends its byte $77 five times downwards. A count of 0 runs 256 times.
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        std::string trace;
        uint8_t ctrl_after;
        uint16_t end;  // Pointer0 after: the terminating 0
    };
    std::vector<uint8_t> long_run = {0x20, 0x00, 0x00};  // count 0: 256 data bytes
    for (int k = 0; k < 256; ++k) long_run.push_back(static_cast<uint8_t>(k + 1));
    long_run[3] = 0x00;  // read again as the next record's first byte after Y wraps
    std::string long_trace = record(0x2000, 0x10);
    // Y starts at 3, after the header, and wraps at 256: 253 bytes from offsets 3-255, then the
    // header's own offsets 0-2, make 256. The pointer then moves on by 3, to the 0 planted at
    // $0303, which ends the list.
    for (int k = 3; k < 256; ++k) long_trace += w(0x2007, long_run[k]);
    for (int k = 0; k < 3; ++k) long_trace += w(0x2007, long_run[k]);
    const Case cases[] = {
        {"empty list", {0x00}, latch + scroll, 0x10, 0x0300},
        {"horizontal, then vertical repeat",
         {0x20, 0x41, 0x03, 0x0A, 0x0B, 0x0C, 0x21, 0x00, 0xC5, 0x77, 0x00},
         record(0x2041, 0x10) + w(0x2007, 0x0A) + w(0x2007, 0x0B) + w(0x2007, 0x0C) + record(0x2100, 0x14) +
             w(0x2007, 0x77, 5) + latch + scroll,
         0x14, 0x030A},
        {"vertical, then horizontal", {0x23, 0xC0, 0x81, 0x55, 0x23, 0xC8, 0x01, 0x66, 0x00},
         record(0x23C0, 0x14) + w(0x2007, 0x55) + record(0x23C8, 0x10) + w(0x2007, 0x66) + latch + scroll, 0x10,
         0x0308},
        {"repeat with count 0: 256 copies", {0x3F, 0x00, 0x40, 0x0F, 0x00},
         record(0x3F00, 0x10) + w(0x2007, 0x0F, 256) + latch + scroll, 0x10, 0x0304},
        {"count 0 without repeat: 256 bytes with an 8-bit index", long_run, long_trace + latch + scroll, 0x10,
         0x0303},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        put_ram(0x0300, k.list);
        set_word(Pointer0, 0x0300);
        const testsupport::RamSnapshot before;
        EXPECT_EQ(run(func_C30C), k.trace);
        EXPECT_EQ(before.changes(), before.differing({{PpuCtrlShadow, k.ctrl_after},
                                                      {Pointer0, static_cast<uint8_t>(k.end)},
                                                      {Pointer0 + 1, static_cast<uint8_t>(k.end >> 8)}}));
    }
}

// The list address comes in with its low byte in X and its high byte in Y, so $00 and $04 make
// $0400.
TEST_F(Strings, ListWriterWithTheAddressInXAndY) {
    put_ram(0x0400, {0x20, 0x41, 0x01, 0x99, 0x00});
    cpu.x = 0x00;
    cpu.y = 0x04;
    EXPECT_EQ(run(func_C20E), record(0x2041, 0x10) + w(0x2007, 0x99) + latch + scroll);
    EXPECT_EQ(word(Pointer0), 0x0404);
}

TEST_F(Strings, DirectionSetterKeepsAAndTheCarry) {
    for (uint8_t carry : {0, 1}) {
        // Starts with bit 2 opposite to what the carry asks for, so the change is visible: carry 1
        // turns $11 into $15, carry 0 turns $15 into $11. Bits 0 and 4 must survive.
        cpu.ram[PpuCtrlShadow] = carry ? 0x11 : 0x15;
        cpu.a = 0x5C;
        cpu.c = carry;
        EXPECT_EQ(run(func_C318), w(0x2000, carry ? 0x15 : 0x11));
        EXPECT_EQ(cpu.ram[PpuCtrlShadow], carry ? 0x15 : 0x11);
        EXPECT_EQ(cpu.a, 0x5C);
        EXPECT_EQ(cpu.c, carry);
    }
}

// --- the string request ----------------------------------------------------------

TEST_F(Strings, RequestServesAPredefinedListOrTheTitleHooks) {
    struct Case {
        const char* name;
        uint8_t title_mode, title_state, request;
        std::string trace;
        std::vector<std::string> hooks;
        uint8_t request_after;
    };
    const std::string list1 = record(0x2000, 0x10) + w(0x2007, 0x55) + latch + scroll;
    const std::string list2 = record(0x23C0, 0x10) + w(0x2007, 0x0F, 2) + latch + scroll;
    // The request is doubled in eight bits to index the list table: 129 * 2 = 258 becomes 2, the
    // entry of request 1. The title rows sit on both sides of two limits: with no request, state
    // 20 runs the palette hook and 21 does not; 28 does nothing, while 29 goes to the title's
    // string routine and leaves the request standing.
    const Case cases[] = {
        {"request 1", 0, 0, 1, list1, {}, 0},
        {"request 2", 0, 0, 2, list2, {}, 0},
        {"request 129 wraps to 1", 0, 0, 129, list1, {}, 0},
        {"no request", 0, 0, 0, "", {}, 0},
        {"title mode, state 29: the title's string routine", 1, 29, 5, "", {"9F54"}, 5},
        {"title mode, state 40: the title's string routine", 1, 40, 0, "", {"9F54"}, 0},
        {"title mode, state 28, no request: nothing", 1, 28, 0, "", {}, 0},
        {"title mode, state 21, no request: nothing", 1, 21, 0, "", {}, 0},
        {"title mode, state 20, no request: the palette hook", 1, 20, 0, "", {"8AC7"}, 0},
        {"title mode, state 0, no request: the palette hook", 1, 0, 0, "", {"8AC7"}, 0},
        {"title mode, state 3, request 2", 1, 3, 2, list2, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        testsupport::use_dispatch_entries({
            {0x9F54, DISPATCH_FIXED, hook_9F54, "hook_9F54"},
            {0x8AC7, DISPATCH_FIXED, hook_8AC7, "hook_8AC7"},
        });
        cpu.ram[TitleMode] = k.title_mode;
        cpu.ram[TitleState] = k.title_state;
        cpu.ram[PpuStringRequest] = k.request;
        const testsupport::RamSnapshot before;
        EXPECT_EQ(run(func_C1E0), k.trace);
        EXPECT_EQ(hooks, k.hooks);
        // A served list leaves Pointer0 on its terminator.
        std::map<uint16_t, uint8_t> changed = {{PpuStringRequest, k.request_after}};
        // Without a trace no list was read, and Pointer0 must be unchanged. Otherwise it stops at
        // $8104 for list 1 or $8114 for list 2.
        if (!k.trace.empty()) {
            changed[Pointer0] = k.trace == list1 ? 0x04 : 0x14;
            changed[Pointer0 + 1] = 0x81;
        }
        EXPECT_EQ(before.changes(), before.differing(changed));
    }
}

// --- the queue flush -----------------------------------------------------------------

TEST_F(Strings, FlushWritesTheQueueOnlyWhenReady) {
    const std::vector<uint8_t> queued = {0x21, 0x08, 0x02, 0x31, 0x32, 0x00};
    put_ram(Queue, queued);
    cpu.ram[PpuWriteBuffer] = 5;

    // A queue that holds data but is not marked ready must cause no register access and no RAM
    // change, or a half-built list could be sent.
    cpu.ram[PpuBufferReady] = 0;
    testsupport::RamSnapshot before;
    EXPECT_EQ(run(func_C2CA), "");
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{}));

    cpu.ram[PpuBufferReady] = 1;
    // Retaken after the flag is set, so that the change list shows the flush taking it from 1 to
    // 0.
    before.retake();
    EXPECT_EQ(run(func_C2CA), record(0x2108, 0x10) + w(0x2007, 0x31) + w(0x2007, 0x32) + latch + scroll);
    // Pointer0 ends on the queue's terminator, which the flush then moves
    // to the front.
    EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{Pointer0, static_cast<uint8_t>(Queue + 5)},
                                                             {Pointer0 + 1, static_cast<uint8_t>(Queue >> 8)},
                                                             {PpuBufferReady, 0},
                                                             {PpuWriteBuffer, 0},
                                                             {Queue, 0}}));
}

// --- pointer steps -------------------------------------------------------------------

TEST_F(Strings, PointerAddsCarryIntoTheHighByte) {
    struct Case {
        const char* name;
        RoutineFn fn;
        uint16_t pointer;
        uint8_t a, y;
        uint16_t pointer_after;
    };
    // The sums cross a page except in the second row: $20F0 + $20 = $2110. func_C2A9 gets $77 in
    // Y, so that adding Y in place of A would show.
    const Case cases[] = {
        {"Pointer0 += Y", func_C2A8, 0x20F0, 0x00, 0x20, 0x2110},
        {"Pointer0 += Y, no carry", func_C2A8, 0x2000, 0x00, 0x01, 0x2001},
        {"Pointer0 += A", func_C2A9, 0x21FF, 0x01, 0x77, 0x2200},
        {"Pointer2 += Y", func_C2B3, 0x03FF, 0x00, 0x01, 0x0400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint16_t zp = k.fn == func_C2B3 ? Pointer2 : Pointer0;
        set_word(zp, k.pointer);
        cpu.a = k.a;
        cpu.x = 0x66;
        cpu.y = k.y;
        const testsupport::RamSnapshot before;
        run(k.fn);
        EXPECT_EQ(before.changes(), before.differing({{zp, static_cast<uint8_t>(k.pointer_after)},
                                                      {zp + 1, static_cast<uint8_t>(k.pointer_after >> 8)}}));
        EXPECT_EQ(cpu.x, 0x66);
        EXPECT_EQ(cpu.y, k.y);
    }
}

// --- appenders --------------------------------------------------------------------------

TEST_F(Strings, TileBlockQueuesOneRecordPerRowAndReturnsThroughTheTerminator) {
    commit(5);
    // The header $23 means 2 rows of 3 tiles. Each row becomes a record of 3 + 3 bytes, so the
    // count goes from 5 to 5 + 12 = 17, and Pointer0 moves down one line of 32 per row: $2042,
    // $2062, $2082.
    put_ram(0x0300, {0x23, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    set_word(Pointer2, 0x0300);
    set_word(Pointer0, 0x2042);
    cpu.ram[0x04] = 0x5A;
    const testsupport::RamSnapshot before;
    run_appender(func_C328);

    // $04: rows left; $05: tiles per row; $06: the last row's source index.
    std::map<uint16_t, uint8_t> changed = {{PpuWriteBuffer, 17}, {PpuBufferReady, 1}, {Pointer0, 0x82},
                                           {Pointer0 + 1, 0x20}, {0x04, 0x00},         {0x05, 0x03},
                                           {0x06, 0x06}};
    const uint8_t queued[] = {0x20, 0x42, 0x03, 0x01, 0x02, 0x03, 0x20, 0x62, 0x03, 0x04, 0x05, 0x06, 0x00};
    for (int k = 0; k < 13; ++k) changed[static_cast<uint16_t>(Queue + 5 + k)] = queued[k];
    EXPECT_EQ(before.changes(), before.differing(changed));
    // After the first field come the call site, the stack pointer expected after the call, the one
    // found, the name-stack depth and the two innermost routines. The terminator call at $C368
    // pulls func_C328's return address too, so $FB is found instead of $F9, and appender_caller
    // resumes as after an ordinary return.
    EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$C368,$F9,$FB,2,func_C328,appender_caller"});
}

TEST_F(Strings, TileBlockAtTheQueueLimitKeepsTheRowsCommittedBefore) {
    struct Case {
        const char* name;
        int committed;
        uint8_t header;
        int count_after;
        const char* call_site;
    };
    // The limit is index $4E = 78, and a row of 3 takes 6 bytes. From 60, three rows end at
    // exactly 78. From 61, two rows reach 73 and the third row's last tile would go to index 78,
    // so that row is dropped. A tile count of 0 does not stop a row before the limit. With a row
    // count of 0, 13 rows fill 78 bytes before the next one's first byte fails.
    const Case cases[] = {
        {"three rows of 3 fill the queue exactly", 60, 0x33, 78, "$C368"},
        {"the third row reaches $4E", 61, 0x33, 73, "$C351"},
        {"rows of 0 tiles overflow on the first row", 0, 0x20, 0, "$C351"},
        {"0 rows keeps adding rows until the limit", 0, 0x03, 78, "$C33F"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        commit(k.committed);
        std::vector<uint8_t> block = {k.header};
        for (int n = 1; n < 64; ++n) block.push_back(static_cast<uint8_t>(n));
        put_ram(0x0300, block);
        set_word(Pointer2, 0x0300);
        set_word(Pointer0, 0x2000);
        run_appender(func_C328);
        EXPECT_EQ(cpu.ram[PpuWriteBuffer], k.count_after);
        EXPECT_EQ(cpu.ram[Queue + k.count_after], 0);
        EXPECT_EQ(cpu.ram[PpuBufferReady], 1);
        const std::vector<std::string> lines = bail_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string(",") + k.call_site + ","), std::string::npos) << lines[0];
    }
}

TEST_F(Strings, ListCopyQueuesAddresslessRecordsOneAfterAnother) {
    struct Case {
        const char* name;
        std::vector<uint8_t> source;
        std::vector<uint8_t> queued;  // from index 0, terminator included
        uint16_t pointer_after;
        // The last record's control byte ($04), its count run out ($05) and
        // its last source index ($06).
        std::map<uint16_t, uint8_t> scratch;
    };
    // Source records carry no address; each queued one gets Pointer0's, which then moves past its
    // data: 3 vertical bytes from $2000 lead to $2060, and 2 horizontal ones to $2062. Repeats are
    // written out and lose bit 6, so $44 becomes $04 with four copies of $77.
    const Case cases[] = {
        {"vertical 3, then horizontal 2 at the address + 96",
         {0x83, 0x01, 0x02, 0x03, 0x02, 0x04, 0x05, 0x00},
         {0x20, 0x00, 0x83, 0x01, 0x02, 0x03, 0x20, 0x60, 0x02, 0x04, 0x05, 0x00},
         0x2062, {{0x04, 0x02}, {0x05, 0x00}, {0x06, 6}}},
        {"a repeat record is expanded",
         {0x44, 0x77, 0x00},
         {0x20, 0x00, 0x04, 0x77, 0x77, 0x77, 0x77, 0x00},
         0x2004, {{0x04, 0x44}, {0x05, 0x00}, {0x06, 1}}},
        {"vertical repeat", {0xC2, 0x66, 0x00}, {0x20, 0x00, 0x82, 0x66, 0x66, 0x00}, 0x2040,
         {{0x04, 0xC2}, {0x05, 0x00}, {0x06, 1}}},
        {"empty source", {0x00}, {0x00}, 0x2000, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        put_ram(0x0300, k.source);
        set_word(Pointer2, 0x0300);
        set_word(Pointer0, 0x2000);
        // Marker values: an empty source has an empty scratch map, so $04-$06 must keep them.
        cpu.ram[0x04] = 0x5A;
        cpu.ram[0x05] = 0x5B;
        cpu.ram[0x06] = 0x5C;
        const testsupport::RamSnapshot before;
        run_appender(func_C37E);
        std::map<uint16_t, uint8_t> changed = k.scratch;
        changed[PpuWriteBuffer] = static_cast<uint8_t>(k.queued.size() - 1);
        changed[PpuBufferReady] = 1;
        changed[Pointer0] = static_cast<uint8_t>(k.pointer_after);
        changed[Pointer0 + 1] = static_cast<uint8_t>(k.pointer_after >> 8);
        for (size_t n = 0; n < k.queued.size(); ++n) changed[static_cast<uint16_t>(Queue + n)] = k.queued[n];
        EXPECT_EQ(before.changes(), before.differing(changed));
        EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$C3C3,$F9,$FB,2,func_C37E,appender_caller"});
    }
}

// The first record takes 4 bytes. $40 asks for a repeat with count 0, which runs into the limit,
// so the queue goes back to 4 bytes with its terminator at Queue + 4.
TEST_F(Strings, ListCopyRecordOfCount0RunsIntoTheLimitAndIsDropped) {
    put_ram(0x0300, {0x01, 0x55, 0x40, 0x11, 0x00});
    set_word(Pointer2, 0x0300);
    set_word(Pointer0, 0x2000);
    run_appender(func_C37E);
    EXPECT_EQ(cpu.ram[PpuWriteBuffer], 4);
    EXPECT_EQ(ram_bytes(Queue, 5), (std::vector<uint8_t>{0x20, 0x00, 0x01, 0x55, 0x00}));
    EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$C3A2,$F9,$FB,2,func_C37E,appender_caller"});
}

TEST_F(Strings, AppendReachingIndex4EDropsItsRecordAndEndsItsCaller) {
    struct Case {
        int committed;
        bool kept;
    };
    // The record is 10 bytes long. From 70 its ninth byte would go to index 78, so it is dropped;
    // from 68 it ends at exactly 78 and stays, with the terminator at index 78.
    for (const Case& k : {Case{70, false}, Case{68, true}, Case{0, true}}) {
        SCOPED_TRACE(k.committed);
        SetUp();
        commit(k.committed);
        const std::vector<uint8_t> rec = {0x20, 0x00, 0x07, 1, 2, 3, 4, 5, 6, 7};
        put_ram(0x0300, rec);
        cpu.ram[0x10] = static_cast<uint8_t>(rec.size());
        EXPECT_FALSE(jsr(0xD000, byte_appender));  // the appender's own caller goes on
        EXPECT_EQ(cpu.s, 0xFD);
        EXPECT_EQ(name_stack.depth, 0);
        EXPECT_EQ(caller_resumed, k.kept);
        if (k.kept) {
            EXPECT_EQ(cpu.ram[PpuWriteBuffer], k.committed + 10);
            EXPECT_EQ(ram_bytes(Queue + k.committed, 10), rec);
            EXPECT_EQ(cpu.ram[Queue + k.committed + 10], 0);
            EXPECT_EQ(bail_lines(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(cpu.ram[PpuWriteBuffer], k.committed);
            // The record's first byte had overwritten this terminator, so the 0 shows that it was
            // put back.
            EXPECT_EQ(cpu.ram[Queue + k.committed], 0);
            // One call level less than with appender_caller: $FB is expected in byte_appender, and
            // $FD, the test's own level, is found.
            EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$D208,$FB,$FD,1,byte_appender,(none)"});
        }
    }
}

TEST_F(Strings, ControlByteAppendClearsTheRepeatBitAndKeepsTheCount) {
    cpu.ram[0x10] = 3;
    // $C5 is used three ways: stored without bit 6 as $85, kept whole in $04, and reduced to its
    // low six bits, 5, in $05. X moves from 3 to 4.
    cpu.ram[0x11] = 0xC5;
    EXPECT_FALSE(jsr(0xD000, control_appender));
    EXPECT_TRUE(caller_resumed);
    EXPECT_EQ(cpu.ram[Queue + 3], 0x85);
    EXPECT_EQ(cpu.ram[0x04], 0xC5);
    EXPECT_EQ(cpu.ram[0x05], 0x05);
    EXPECT_EQ(cpu.ram[0x12], 4);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);

    // At index $4E the control byte overflows: back to the committed count.
    SetUp();
    commit(0x40);
    // This index lies past the committed $40, as in the middle of a long record. The roll-back
    // must go by the count in PpuWriteBuffer and not by X.
    cpu.ram[0x10] = 0x4E;
    cpu.ram[0x11] = 0x03;
    EXPECT_FALSE(jsr(0xD000, control_appender));
    EXPECT_FALSE(caller_resumed);
    EXPECT_EQ(cpu.ram[PpuWriteBuffer], 0x40);
    EXPECT_EQ(cpu.ram[Queue + 0x40], 0);
    EXPECT_EQ(cpu.s, 0xFD);
    EXPECT_EQ(name_stack.depth, 0);
    EXPECT_EQ(bail_lines(), std::vector<std::string>{"0,$D304,$FB,$FD,1,control_appender,(none)"});
}

// Runs appender and flush as a pair: the appender sets PpuBufferReady, so nothing is set by hand
// between them. The second record follows three bytes from $2100, hence its address $2103.
TEST_F(Strings, QueuedRecordsReachThePictureProcessorAtTheFlush) {
    put_ram(0x0300, {0x03, 0x01, 0x02, 0x03, 0x42, 0x09, 0x00});
    set_word(Pointer2, 0x0300);
    set_word(Pointer0, 0x2100);
    run_appender(func_C37E);
    EXPECT_EQ(run(func_C2CA), record(0x2100, 0x10) + w(0x2007, 0x01) + w(0x2007, 0x02) + w(0x2007, 0x03) +
                                  record(0x2103, 0x10) + w(0x2007, 0x09, 2) + latch + scroll);
    EXPECT_EQ(cpu.ram[PpuWriteBuffer], 0);
    EXPECT_EQ(cpu.ram[PpuBufferReady], 0);
}

// Bank 7 mapped at $8000 shows the fixed bank's code $4000 lower, so $8318 answers with func_C318,
// while $832F has a function of its own.
TEST_F(Strings, BankSevenViewsOfTheWriters) {
    EXPECT_EQ(dispatch_lookup(0x8318, 7), static_cast<RoutineFn>(func_C318));
    EXPECT_EQ(dispatch_lookup(0x832F, 7), static_cast<RoutineFn>(func_832F_b7));
    EXPECT_EQ(dispatch_lookup(0xC376, 3), static_cast<RoutineFn>(func_C376));
}

}  // namespace
}  // namespace test_strings
