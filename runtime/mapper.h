// Cartridge mappers 0, 1 (MMC1), 4 (MMC3) and 66 (GxROM).
#pragma once

#include <cstdint>
#include <cstdio>

struct ChrSwitchRecord {
    uint64_t frame;
    uint8_t chr_regs[6];
    uint8_t select;
    const char* routine;
};

struct MirroringWriteRecord {
    uint64_t frame;
    uint8_t value;
    const char* routine;
};

using ChrHook = void (*)(uint8_t* pattern, int size, void* user, const ChrSwitchRecord* record);

struct MapperState {
    int32_t mapper;
    const uint8_t* prg;
    int32_t prg_banks16;
    int32_t prg_banks8;
    int32_t current_bank;
    int32_t mirroring;  // 0 one-screen A, 1 one-screen B, 2 vertical, 3 horizontal
    uint8_t mmc1_shift;
    int32_t mmc1_writes;
    uint8_t mmc1_control;
    uint8_t mmc1_chr0, mmc1_chr1, mmc1_prg;
    uint8_t mmc3_select;
    uint8_t mmc3_regs[8];
    uint8_t irq_latch, irq_counter;
    int32_t irq_reload, irq_enabled;
    uint8_t window_8000[16384];
    uint8_t window_c000[16384];
    int32_t gxrom_chr_bank;
    const uint8_t* chr;
    int32_t chr_banks8;
    ChrHook chr_hook;
    void* chr_hook_data;
    FILE* trace_file;
    int32_t mirroring_writes;
    uint8_t last_mirroring_value;
    uint64_t last_mirroring_frame;
    MirroringWriteRecord mirroring_log[64];
    int32_t mirroring_log_index, mirroring_log_count;
    ChrSwitchRecord chr_log[256];
    int32_t chr_log_index, chr_log_count;
};

// Rows that "C:/temp/mapper_trace.csv" takes per run, after its header.
constexpr int MAPPER_TRACE_LIMIT = 50000;

// Save-state form, 44 bytes little-endian (see mapper_save).
struct MapperSnapshot {
    uint8_t bytes[44];
};

extern MapperState mapper_state;

void mapper_init(const uint8_t* prg, int prg_banks16, int mapper, int vertical_mirroring);
// The image alone (PRG, CHR and the mapper number), with no set-up, no
// trace and no line: what a save state is checked against before the run
// starts. mapper_init and mapper_init_chr set the same.
void mapper_set_image(const uint8_t* prg, int prg_banks16, int mapper, const uint8_t* chr, int chr_banks8);
void mapper_init_chr(const uint8_t* chr, int chr_banks8);
void mapper_write(uint16_t addr, uint8_t value);
const uint8_t* mapper_prg_8000();
const uint8_t* mapper_prg_c000();
uint8_t mapper_peek_prg(uint16_t addr);
int mapper_mirroring();
int mapper_clock_scanline();
void mapper_save(MapperSnapshot* out);
void mapper_load(const MapperSnapshot* in);
void mapper_set_chr_hook(ChrHook hook, void* user);

inline int mapper_current_bank() { return mapper_state.current_bank; }

// Debug accessors.
int mapper_number();
void mapper_set_current_bank(int bank);
void mapper_mmc3_regs(uint8_t* regs6, uint8_t* select);
void mapper_mirroring_stats(int32_t* writes, uint8_t* last_value, uint64_t* last_frame);
void mapper_mirroring_log_info(int32_t* count, int32_t* index);
void mapper_chr_log_info(int32_t* count, int32_t* index);
const MirroringWriteRecord* mapper_mirroring_log();
const ChrSwitchRecord* mapper_chr_log();

// Test support: back to the state before mapper_init (closes the trace).
void mapper_reset_for_tests();
