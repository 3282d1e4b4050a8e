// The page-5 blocks: a record's whole life with its room-RAM bytes and the
// write buffer, a step retried when the buffer is full, the early end of a
// sequence for the upper records and for record $00, and the last check that
// hurts a player inside the restored block.
#include "game/collision/routines.h"
#include "tests/game/enemies/special_fixture.h"

namespace test_special_page5 {
namespace {

using namespace special;

constexpr uint16_t AUX = game::AuxObjectTable;
constexpr uint16_t ROOM = 0x6084;  // row 4, column 4 of name table 0
constexpr uint8_t KIND = 4;

uint16_t aux(int x, int off) { return static_cast<uint16_t>(AUX + x + off); }

// The caller of the pass, as the play-frame driver: notes whether the
// pass came back to it.
bool rest_ran;
void driver() {
    ROUTINE();
    if (jsr(0xCB51, func_FE1B)) return;
    rest_ran = true;
    return rts();
}

class Page5 : public Fixture {
protected:
    void SetUp() override {
        testsupport::InesBuilder image;
        // Removal: blocks 6, 7; kind 4 restores with 8, 9 from index 3.
        image.put(image.fixed_bank(), game::BlockSequenceTable, {0x06, 0x07, 0xFE, 0x08, 0x09, 0xFE});
        image.put(image.fixed_bank(), game::RestoreStartTable + KIND, {0x03});
        // Block n: 2 x 2 tiles $40 + 4n ... $43 + 4n.
        for (int n = 0; n < 10; ++n) {
            const uint16_t at = static_cast<uint16_t>(0x9900 + 8 * n);
            image.put(AREA_BANK, static_cast<uint16_t>(game::TileBlockPointers + 2 * n),
                      {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
            const uint8_t t = static_cast<uint8_t>(0x40 + 4 * n);
            image.put(AREA_BANK, at, {0x22, t, static_cast<uint8_t>(t + 1), static_cast<uint8_t>(t + 2),
                                      static_cast<uint8_t>(t + 3)});
        }
        start(image);
        for (int a = 0; a < 0xD0; ++a) poke(static_cast<uint16_t>(AUX + a), 0);
        for (int a : {0, 1, 0x20, 0x21}) poke(static_cast<uint16_t>(ROOM + a), 0);
        cart_ram.data[game::ItemBits - 0x6000] = 0;
        poke(game::FrameCounter, 0);
        rest_ran = false;
    }

    // The player, able to be hurt, at the pixel row and column, on name
    // table 0 with full energy and damage pending from an earlier hit.
    static void player_at(uint8_t row, uint8_t column) {
        poke(game::PlayerObject + 0x00, 0x01);  // status: may be hurt
        poke(game::PlayerObject + 0x01, 0x08);
        poke(game::PlayerObject + 0x02, 0x08);
        poke(game::PlayerObject + 0x0C, 0x00);
        poke(game::PlayerObject + 0x0D, row);
        poke(game::PlayerObject + 0x0E, column);
        poke(game::PlayerObject + 0x0A, 0x00);
        poke(game::PpuCtrlShadow, 0x00);
        poke(game::ScrollDirection, 0x00);
        poke(game::AreaCountdown + 1, 0xFF);
        poke(game::AreaEventStage, 0x00);
        poke(game::PlayerEnergy, 0x99);
        poke(game::PlayerEnergy + 1, 0x03);
        poke(game::HitFlags, 0xFF);
        poke(game::PendingDamage, 0x12);
        poke(game::PendingDamage + 1, 0x00);
    }
    static void take(int x, uint8_t status) {
        poke(aux(x, 0), status);
        poke(aux(x, 8), static_cast<uint8_t>(ROOM));
        poke(aux(x, 9), static_cast<uint8_t>(ROOM >> 8));
        poke(aux(x, 0x0A), KIND);
    }

    // One frame: the counter advances, the buffer was sent, the pointer
    // $00/$01 holds what the frame's other routines left there.
    static void frame() {
        poke(game::FrameCounter, static_cast<uint8_t>(ram(game::FrameCounter) + 1));
        poke(game::Pointer0, 0x3C);
        poke(game::Pointer0 + 1, 0x61);
        poke(game::PpuWriteBuffer, 0);
        rest_ran = false;
        run(driver);
    }

    // The block number whose tiles stand in room RAM (-1: none of them).
    static int block_shown() {
        const uint8_t t = ram(ROOM);
        if (t < 0x40) return -1;
        const int n = (t - 0x40) / 4;
        EXPECT_EQ(ram(ROOM + 1), t + 1);
        EXPECT_EQ(ram(ROOM + 0x20), t + 2);
        EXPECT_EQ(ram(ROOM + 0x21), t + 3);
        return n;
    }
};

TEST_F(Page5, LifeOfARecord) {
    take(0xC0, 1);
    // Frame by frame: (frame, status, block drawn in that frame or -1).
    struct Step {
        int frame;
        uint8_t status;
        int drawn;
    };
    std::vector<Step> seen;
    for (int f = 1; f <= 340 && seen.size() < 16; ++f) {
        const uint8_t before = ram(aux(0xC0, 0));
        const int shown = block_shown();
        frame();
        const int drawn = ram(game::PpuWriteBuffer) != 0 ? block_shown() : -1;
        if (drawn >= 0) {
            // Two buffer records, one per row, at the block's video address.
            const uint8_t t = static_cast<uint8_t>(0x40 + 4 * drawn);
            std::vector<uint8_t> buffer;
            for (int k = 0; k <= 10; ++k) buffer.push_back(ram(static_cast<uint16_t>(game::PpuWriteBuffer + 1 + k)));
            EXPECT_EQ(ram(game::PpuWriteBuffer), 10);
            EXPECT_EQ(buffer, (std::vector<uint8_t>{0x20, 0x84, 0x02, t, static_cast<uint8_t>(t + 1), 0x20, 0xA4,
                                                    0x02, static_cast<uint8_t>(t + 2), static_cast<uint8_t>(t + 3),
                                                    0x00}));
        }
        if (ram(aux(0xC0, 0)) != before || drawn >= 0) seen.push_back({f, ram(aux(0xC0, 0)), drawn});
        if (drawn >= 0) {
            EXPECT_NE(drawn, shown);
        }
        if (before == 5) break;
    }
    // Removal on frames 1 and 3, the end marker on 5 (status 3, wait $50
    // steps of four frames), restoring on 325 and 327, the marker on 329,
    // the check and the free on 330.
    const std::vector<std::pair<int, int>> expected = {{1, 6}, {3, 7}, {5, -1}, {324, -1}, {325, 8},
                                                       {327, 9}, {329, -1}, {330, -1}};
    std::vector<std::pair<int, int>> got;
    for (const Step& s : seen) got.emplace_back(s.frame, s.drawn);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_EQ(seen[2].status, 3);
    EXPECT_EQ(seen[3].status, 4);
    EXPECT_EQ(seen[6].status, 5);
    EXPECT_EQ(seen[7].status, 0);
    EXPECT_EQ(ram(aux(0xC0, 5)), 0x03);  // sequence start of the restoring
    EXPECT_EQ(block_shown(), 9);
}

TEST_F(Page5, FullBufferRetriesTheSameByte) {
    // The record's first frame with the buffer full: its set-up alone, the
    // room address left in $00/$01.
    take(0xC0, 1);
    poke(game::FrameCounter, 1);
    poke(game::PpuWriteBuffer, 0x1F);
    poke(game::Pointer0, 0x3C);
    poke(game::Pointer0 + 1, 0x61);
    poke(game::ObjectSlot, 0x77);
    const testsupport::RamSnapshot before;
    run(driver);
    EXPECT_EQ(before.changes(), before.differing({{aux(0xC0, 0), 2},
                                                  {aux(0xC0, 3), 6},  // the block tried
                                                  {aux(0xC0, 4), 2},
                                                  {aux(0xC0, 5), 0},
                                                  {aux(0xC0, 6), 0},
                                                  {aux(0xC0, 7), 0x50},
                                                  {game::Pointer0, ROOM & 0xFF},
                                                  {game::Pointer0 + 1, ROOM >> 8},
                                                  {game::ObjectSlot, 0x00},
                                                  {game::JumpSaveX, 0xC0},  // the status jump's saves
                                                  {game::JumpSaveY, 0x3B}}));
    TearDown();
    SetUp();
    take(0xC0, 1);
    frame();  // block 6 drawn, next step on frame 3
    frame();
    poke(game::FrameCounter, static_cast<uint8_t>(ram(game::FrameCounter) + 1));
    poke(game::PpuWriteBuffer, 0x1F);
    run(driver);
    EXPECT_EQ(ram(game::PpuWriteBuffer), 0x1F);
    EXPECT_EQ(block_shown(), 6);
    EXPECT_EQ(ram(aux(0xC0, 6)), 1);  // the same index again
    frame();
    EXPECT_EQ(block_shown(), 6);
    frame();
    EXPECT_EQ(block_shown(), 7);
    EXPECT_EQ(ram(aux(0xC0, 6)), 2);
}

TEST_F(Page5, SequenceEndLeavesThePassEarly) {
    struct Case {
        int ending;
        bool rest_runs;
    };
    for (const Case& k : {Case{0xC0, true}, Case{0x40, true}, Case{0x00, false}}) {
        SetUp();
        // Every other record counts something this frame unless the pass
        // ends before it: delays of 2 and waits of 5.
        for (int x = 0; x <= 0xC0; x += 0x10) {
            take(x, x % 0x20 ? 2 : 3);
            poke(aux(x, 4), 2);
            poke(aux(x, 6), 1);
            poke(aux(x, 7), 5);
        }
        poke(aux(k.ending, 0), 2);
        poke(aux(k.ending, 4), 0);
        poke(aux(k.ending, 6), 2);  // the end marker
        poke(game::FrameCounter, 3);  // the next frame counts the waits
        frame();
        EXPECT_EQ(rest_ran, k.rest_runs);
        EXPECT_EQ(bail_records(), 1);
        EXPECT_EQ(ram(aux(k.ending, 0)), 3);
        for (int x = 0; x <= 0xC0; x += 0x10) {
            if (x == k.ending) continue;
            const bool handled = x > k.ending;
            if (x % 0x20) {
                EXPECT_EQ(ram(aux(x, 4)), handled ? 1 : 2) << x;
            } else {
                EXPECT_EQ(ram(aux(x, 7)), handled ? 4 : 5) << x;
            }
        }
        TearDown();
    }
}

TEST_F(Page5, RestoredBlockHurtsAPlayerInside) {
    // The block's centre is pixel row and column $28; the box adds 4 to the
    // player's half sizes.
    struct Case {
        uint8_t row, column;
        bool hit;
    };
    for (const Case& k : {Case{0x28, 0x28, true}, Case{0x33, 0x28, true}, Case{0x34, 0x28, false},
                          Case{0x28, 0x1D, true}, Case{0x28, 0x1C, false}, Case{0x80, 0x80, false}}) {
        SetUp();
        take(0x30, 5);
        player_at(k.row, k.column);
        frame();
        EXPECT_EQ(ram(aux(0x30, 0)), 0) << int(k.row) << " " << int(k.column);
        EXPECT_EQ(ram(game::HitFlags), k.hit ? 0xE0 : 0xFF);
        EXPECT_EQ(ram(game::PlayerEnergy), k.hit ? 0x49 : 0x99);
        EXPECT_EQ(ram(game::PendingDamage), k.hit ? 0x00 : 0x12);
        EXPECT_TRUE(rest_ran);
        TearDown();
    }
}

// The restored block's contact test's later entries, as the room builder's
// computed jumps reach them: each entered with what the instructions before
// it leave for record $30 ends as the test from $FE83 does, the player
// inside the block (hurt) and apart from it: the same RAM outside the stack
// page and A/X/Y.
struct ContactEntry {
    uint16_t label;
    RoutineFn entry;
    bool inside;
};
const ContactEntry* contact_entry;

void contact_before() {
    const uint16_t stop = contact_entry->label;
#define UNTIL(label) \
    if (stop == label) return;
    lda_imm(0x00);
    UNTIL(0xFE85)
    sta_absx(AUX + 0x00);
    lda_absx(AUX + 0x08);
    clc();
    adc_imm(0x21);
    sta_zp(0x00);
    lda_absx(AUX + 0x09);
    sta_zp(0x01);
    EXPECT_FALSE(jsr(0xFE95, func_FF3C));
    lda_zp(0x02);
    UNTIL(0xFE9A)
    sta_zp(0x07);
    lda_zp(0x03);
    UNTIL(0xFE9E)
    sta_zp(0x09);
    lda_zp(0x01);
    lsr_a();
    lsr_a();
    and_imm(0x01);
    UNTIL(0xFEA6)
    sta_zp(0x0B);
    UNTIL(0xFEA8)
    ldy_imm(0x00);
    UNTIL(0xFEAA)
    EXPECT_FALSE(jsr(0xFEAA, func_F186));
    UNTIL(0xFEAD)
    lda_abs(0x0301);
    clc();
    adc_imm(0x04);
    sta_zp(0x04);
    lda_abs(0x0302);
    clc();
    adc_imm(0x04);
    sta_zp(0x05);
    UNTIL(0xFEBD)
    EXPECT_FALSE(jsr(0xFEBD, func_F1FA));
    EXPECT_FALSE(jsr(0xFEC2, func_F311));
    UNTIL(0xFEC5)
    lda_imm(0x50);
    sta_zp(0x6E);
    UNTIL(0xFEC9)
    ADD_FAILURE() << "no label " << stop;
#undef UNTIL
}

void enter_contact() {
    ROUTINE();
    contact_before();
    return jmp_to(contact_entry->entry);
}

TEST_F(Page5, ContactLaterEntriesEndAsTheTest) {
    const ContactEntry entries[] = {
        {0xFE85, func_FE85, true},  {0xFE9A, func_FE9A, true},  {0xFE9E, func_FE9E, true},
        {0xFEA6, func_FEA6, true},  {0xFEA8, func_FEA8, true},  {0xFEAA, func_FEAA, true},
        {0xFEAD, func_FEAD, true},  {0xFEBD, func_FEBD, true},  {0xFEBD, func_FEBD, false},
        {0xFEC5, func_FEC5, true},  {0xFEC9, func_FEC9, true},
    };
    for (const ContactEntry& e : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << e.label << (e.inside ? " inside" : " apart"));
        struct End {
            std::vector<uint8_t> ram;
            uint8_t a, x, y;
        };
        auto end_from = [&](RoutineFn routine) {
            TearDown();
            SetUp();
            take(0x30, 5);
            player_at(e.inside ? 0x28 : 0x34, 0x28);
            contact_entry = &e;
            cpu.x = 0x30;
            run(routine);
            End end{{}, cpu.a, cpu.x, cpu.y};
            for (uint32_t a = 0; a < 0x8000; ++a)
                if ((a < 0x100 || a >= 0x200 || a == game::HitFlags) && (a < 0x800 || a >= 0x6000))
                    end.ram.push_back(ram(static_cast<uint16_t>(a)));
            return end;
        };
        const End want = end_from(func_FE83);
        const End got = end_from(enter_contact);
        EXPECT_EQ(got.ram, want.ram);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(ram(game::HitFlags), e.inside ? 0xE0 : 0xFF);
    }
}

}  // namespace
}  // namespace test_special_page5
