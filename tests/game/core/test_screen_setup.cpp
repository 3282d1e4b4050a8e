// Screen set-up helpers: name-table fills under vertical and horizontal
// mirroring, the sprite-buffer fills with and without the title program's
// sprite step, and the zero-page clear.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/core/routines.h"
#include "game/ram.h"
#include "tests/game/core/banks_modes_fixture.h"

namespace {

using coretest::Access;
using coretest::CoreRoutineTest;

// Values for mapper_state.mirroring. Vertical puts name tables 1 and 3 in kilobyte 0 and tables 2
// and 4 in kilobyte 1; horizontal pairs 1 with 2 and 3 with 4.
constexpr int VERTICAL = 2;
constexpr int HORIZONTAL = 3;

// The 1 KB of name-table memory that name table 1-4 reaches.
int physical_table(int table, int mirroring) { return mirroring == VERTICAL ? (table - 1) & 1 : (table - 1) >> 1; }

class GameScreenSetup : public CoreRoutineTest {
protected:
    // The ROM's high address bytes of name tables 1-4.
    GameScreenSetup() { image.put(FIXED, 0xC19F, {0x20, 0x24, 0x28, 0x2C}); }

    // $55 differs from the fill values used below ($21-$24 and $FF), so a byte that was missed, or
    // written to the wrong table, shows up. Loading again for each combination keeps an earlier
    // fill from satisfying a later check.
    void load_with_mirroring(int mirroring) {
        load();
        mapper_state.mirroring = mirroring;
        std::memset(ppu_mem.name_tables, 0x55, sizeof ppu_mem.name_tables);
        // With bit 2 set at the start, a routine that selects step 1 must turn $14 into $10, and
        // one that leaves the control register alone keeps $14.
        set_ram(game::PpuCtrlShadow, 0x14);  // NMI off, address step 32
    }

    static bool table_holds(int physical, uint8_t value) {
        for (int k = 0; k < 0x400; ++k)
            if (ppu_mem.name_tables[physical * 0x400 + k] != value) return false;
        return true;
    }

    // Puts a probe at $988A in bank 0, so that reaching the title program's step is recorded in
    // coretest::visits() with the registers at that moment.
    void add_sprite_step_probe() {
        coretest::add_dispatch_rows({{0x988A, 0, coretest::visit_probe<0x988A>, "visit_probe"}});
    }
};

// $00 carries the fill byte and $01 the table number. The byte changes with the table, from $21
// for table 1 to $24 for table 4.
TEST_F(GameScreenSetup, TableFillWritesOneNameTableUnderEitherMirroring) {
    for (int mirroring : {VERTICAL, HORIZONTAL}) {
        for (int table = 1; table <= 4; ++table) {
            SCOPED_TRACE("mirroring " + std::to_string(mirroring) + " table " + std::to_string(table));
            load_with_mirroring(mirroring);
            set_ram(0x00, static_cast<uint8_t>(0x20 + table));
            set_ram(0x01, static_cast<uint8_t>(table));
            const uint8_t s = cpu.s;
            const testsupport::RamSnapshot before;
            coretest::record_start();
            EXPECT_FALSE(call(func_C175));
            const std::vector<Access> rec = coretest::record_stop();
            EXPECT_EQ(before.changes(), (std::map<uint16_t, uint8_t>{{game::PpuCtrlShadow, 0x10}}));

            // The two kilobytes are numbered 0 and 1, so 1 - target is the other one. Table 3
            // gives target 0 under vertical mirroring and 1 under horizontal.
            const int target = physical_table(table, mirroring);
            EXPECT_TRUE(table_holds(target, static_cast<uint8_t>(0x20 + table)));
            EXPECT_TRUE(table_holds(1 - target, 0x55));
            EXPECT_EQ(coretest::writes_to(rec, 0x2006, 0x2006),
                      (std::vector<uint8_t>{static_cast<uint8_t>(0x1C + 4 * table), 0x00}));
            // The count catches what the memory check cannot: under horizontal mirroring a fill of
            // table 1 that ran on into table 2 would land in the same kilobyte.
            EXPECT_EQ(coretest::count_writes(rec, 0x2007), 1024u);
            ASSERT_FALSE(rec.empty());
            EXPECT_EQ(rec[0].kind, 'R');
            EXPECT_EQ(rec[0].addr, 0x2002);  // the latch is reset first
            EXPECT_EQ(coretest::writes_to(rec, 0x2000, 0x2000), std::vector<uint8_t>{0x10});
            EXPECT_EQ(ram(game::PpuCtrlShadow), 0x10);
            EXPECT_EQ(ppu_regs.ctrl, 0x10);
            EXPECT_EQ(cpu.x, 0);
            EXPECT_EQ(cpu.y, 0);
            expect_clean_return(s);
        }
    }
}

// func_C184 takes a zero-based index in X, so 3 selects the fourth address byte, $2C. The $99 in
// $01 shows that the table number there is not consulted.
TEST_F(GameScreenSetup, FillFromTheLookupSkipsStatusAndControl) {
    load_with_mirroring(HORIZONTAL);
    set_ram(0x00, 0x24);
    set_ram(0x01, 0x99);
    cpu.x = 3;
    const uint8_t s = cpu.s;
    coretest::record_start();
    EXPECT_FALSE(call(func_C184));
    const std::vector<Access> rec = coretest::record_stop();
    EXPECT_TRUE(table_holds(1, 0x24));  // $2C00-$2FFF
    EXPECT_TRUE(table_holds(0, 0x55));
    EXPECT_EQ(coretest::writes_to(rec, 0x2006, 0x2006), (std::vector<uint8_t>{0x2C, 0x00}));
    for (const Access& a : rec) {
        EXPECT_NE(a.addr, 0x2002);
        EXPECT_NE(a.addr, 0x2000);
    }
    EXPECT_EQ(ram(game::PpuCtrlShadow), 0x14);
    expect_clean_return(s);
}

TEST_F(GameScreenSetup, FirstTableFilledWithFF) {
    for (int mirroring : {VERTICAL, HORIZONTAL}) {
        SCOPED_TRACE("mirroring " + std::to_string(mirroring));
        load_with_mirroring(mirroring);
        // The callers' X and Y: the routine loads neither before use.
        cpu.x = 0x37;
        cpu.y = 0x73;
        const uint8_t s = cpu.s;
        const testsupport::RamSnapshot before;
        coretest::record_start();
        EXPECT_FALSE(call(func_C16D));
        const std::vector<Access> rec = coretest::record_stop();
        EXPECT_TRUE(table_holds(0, 0xFF));
        EXPECT_TRUE(table_holds(1, 0x55));
        EXPECT_EQ(coretest::writes_to(rec, 0x2006, 0x2006), (std::vector<uint8_t>{0x20, 0x00}));
        EXPECT_EQ(before.changes(), before.differing({{game::PpuCtrlShadow, 0x10}, {0x00, 0xFF}, {0x01, 0x01}}));
        expect_clean_return(s);
    }
}

// Name table 1, then 2 — or 3 while the title program shows state $1D.
TEST_F(GameScreenSetup, ScreenFillChoosesTheSecondTable) {
    struct Case {
        uint8_t title_mode, title_state;
        int second;
    };
    // State $1D matters only while TitleMode is nonzero, hence table 2 for {0, $1D}. $1C and $1E
    // are its neighbours, and $80 checks that a mode other than 1 also counts.
    const Case cases[] = {{0, 0x00, 2}, {0, 0x1D, 2}, {1, 0x1D, 3}, {1, 0x1C, 2}, {1, 0x1E, 2}, {0x80, 0x1D, 3}};
    for (const Case& c : cases) {
        for (int mirroring : {VERTICAL, HORIZONTAL}) {
            SCOPED_TRACE("TitleMode " + std::to_string(c.title_mode) + " TitleState " +
                         std::to_string(c.title_state) + " mirroring " + std::to_string(mirroring));
            load_with_mirroring(mirroring);
            set_ram(game::TitleMode, c.title_mode);
            set_ram(game::TitleState, c.title_state);
            cpu.a = 0x5C;  // the callers' registers: loaded here before use
            cpu.x = 0x37;
            cpu.y = 0x73;
            const uint8_t s = cpu.s;
            const testsupport::RamSnapshot before;
            coretest::record_start();
            EXPECT_FALSE(call(func_C158));
            const std::vector<Access> rec = coretest::record_stop();
            // $01 is left with the second table's number, since that fill comes last. The expected
            // bytes go through differing() because some may equal what RAM held before, which is
            // no change.
            EXPECT_EQ(before.changes(), before.differing({{game::PpuCtrlShadow, 0x10},
                                                          {0x00, 0xFF},
                                                          {0x01, static_cast<uint8_t>(c.second)}}));

            EXPECT_EQ(coretest::writes_to(rec, 0x2006, 0x2006),
                      (std::vector<uint8_t>{0x20, 0x00, static_cast<uint8_t>(0x1C + 4 * c.second), 0x00}));
            EXPECT_EQ(coretest::count_writes(rec, 0x2007), 2048u);
            // Table 2 is separate memory from table 1 only under vertical mirroring, table 3 only
            // under horizontal. Otherwise both fills hit kilobyte 0, and kilobyte 1 keeps $55
            // although 2048 bytes were written.
            const bool both = physical_table(1, mirroring) != physical_table(c.second, mirroring);
            EXPECT_TRUE(table_holds(0, 0xFF));
            EXPECT_TRUE(table_holds(1, both ? 0xFF : 0x55));
            expect_clean_return(s);
        }
    }
}

// first and last are inclusive. A last of 0 marks an entry that fills nothing: $0200-$07FF must
// then stay unchanged, and the pointer at $00 is not checked.
struct SpriteCase {
    const char* name;
    RoutineFn fn;
    uint8_t y;           // Y at the call
    uint8_t title_mode;  // TitleMode
    uint16_t first, last;  // the bytes filled
    uint8_t byte;
    bool sprite_step;  // the title program's step at $988A runs
};

TEST_F(GameScreenSetup, SpriteFillsAndTheTitleSpriteStep) {
    // func_C1A5 takes the page from Y, so 3 fills $0300-$03FF, while func_C1A3 fills page 2 with Y
    // at 0. The last two rows reach the step with TitleMode 0 and skip it with TitleMode 1: there
    // the entry point decides, not the mode.
    const SpriteCase cases[] = {
        {"func_C1A3", func_C1A3, 0x00, 0, 0x0200, 0x02FF, 0xF0, false},
        {"func_C1A3", func_C1A3, 0x00, 1, 0x0200, 0x02FF, 0xF0, true},
        {"func_C1A5", func_C1A5, 0x03, 0, 0x0300, 0x03FF, 0xF0, false},
        {"func_C1A5", func_C1A5, 0x06, 2, 0x0600, 0x06FF, 0xF0, true},
        {"func_C1BC", func_C1BC, 0x00, 0, 0x0200, 0x025F, 0xF4, false},
        {"func_C1BC", func_C1BC, 0x00, 1, 0x0200, 0x025F, 0xF4, true},
        {"func_C1D1", func_C1D1, 0x00, 0, 0x0000, 0x0000, 0x00, true},
        {"func_C1BB", func_C1BB, 0x00, 1, 0x0000, 0x0000, 0x00, false},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " TitleMode " + std::to_string(c.title_mode));
        load();
        add_sprite_step_probe();
        for (uint16_t addr = 0x0200; addr < 0x0800; ++addr) set_ram(addr, 0x11);
        set_ram(game::TitleMode, c.title_mode);
        cpu.y = c.y;
        const uint8_t s = cpu.s;
        EXPECT_FALSE(call(c.fn));

        for (uint16_t addr = 0x0200; addr < 0x0800; ++addr) {
            const bool filled = c.last != 0 && addr >= c.first && addr <= c.last;
            if (ram(addr) != (filled ? c.byte : 0x11)) {
                ADD_FAILURE() << "byte $" << std::hex << addr << " is $" << int(ram(addr));
                break;
            }
        }
        if (c.last != 0) {
            EXPECT_EQ(ram(0x00), 0x00);
            EXPECT_EQ(ram(0x01), c.first >> 8);
        }
        // An ASSERT, because visits()[0] below needs the entry to exist.
        ASSERT_EQ(coretest::visits().size(), c.sprite_step ? 1u : 0u);
        if (c.sprite_step) {
            // The call itself pushed two bytes. A JSR to the step would have pushed two more and
            // given s - 4.
            EXPECT_EQ(coretest::visits()[0].s, static_cast<uint8_t>(s - 2));  // reached by JMP
            EXPECT_EQ(coretest::visits()[0].a, c.title_mode);
        }
        expect_clean_return(s);
    }
}

// Bank 7 is also the fixed bank at $C000, so mapped at $8000 it shows the same code $4000 lower:
// $C1D1 becomes $81D1.
TEST_F(GameScreenSetup, JumpToTheSpriteStepAnswersThroughTheBank7View) {
    load();
    EXPECT_EQ(dispatch_lookup(0x81D1, 7), static_cast<RoutineFn>(func_C1D1));
    EXPECT_EQ(dispatch_lookup(0xC1D1, 0), static_cast<RoutineFn>(func_C1D1));
}

TEST_F(GameScreenSetup, ZeroPageClearKeepsTheEdges) {
    load();
    for (uint16_t addr = 0; addr < 0x100; ++addr) set_ram(addr, 0xAA);
    const uint8_t s = cpu.s;
    EXPECT_FALSE(call(func_C1D4));
    for (uint16_t addr = 0; addr < 0x100; ++addr)
        EXPECT_EQ(ram(addr), addr >= 0x33 && addr <= 0xDF ? 0x00 : 0xAA) << "byte $" << std::hex << addr;
    EXPECT_EQ(cpu.a, 0);
    // X ends on the first byte not cleared. Carry and zero both set are what a compare of X with
    // $E0 leaves when the two are equal.
    EXPECT_EQ(cpu.x, 0xE0);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cpu.z, 1);
    expect_clean_return(s);
}

}  // namespace
