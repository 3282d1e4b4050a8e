// Save state files: writing, reading, checking and loading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Save states: a 5-byte header ("KVTX", version 1) and a 14,696-byte record,
// then the cartridge RAM chunk (the tag "CRAM" and its 8,192 bytes) and the
// image chunk (the tag "IMAG" and the CRC-32 of the image's PRG and CHR,
// little-endian), in either order, each at most once. A file without the
// chunks (14,701 bytes) loads and leaves cartridge RAM as it is; one whose
// image chunk names another image is refused, and so is one with a chunk
// twice ("Invalid data") or with bytes after the last whole chunk that begin
// a known tag, or part of one ("Truncated data"). Other bytes after the
// chunks are never read.
constexpr char SAVESTATE_MAGIC[5] = "KVTX";
constexpr size_t SAVESTATE_HEADER_BYTES = 5;
constexpr size_t SAVESTATE_RECORD_BYTES = 14696;
constexpr size_t SAVESTATE_FILE_BYTES = SAVESTATE_HEADER_BYTES + SAVESTATE_RECORD_BYTES;
constexpr char SAVESTATE_CART_RAM_TAG[5] = "CRAM";
constexpr size_t SAVESTATE_CART_RAM_CHUNK_BYTES = 4 + 8192;
constexpr char SAVESTATE_IMAGE_TAG[5] = "IMAG";
constexpr size_t SAVESTATE_IMAGE_CHUNK_BYTES = 4 + 4;
constexpr size_t SAVESTATE_FILE_BYTES_WITH_CHUNKS =
    SAVESTATE_FILE_BYTES + SAVESTATE_CART_RAM_CHUNK_BYTES + SAVESTATE_IMAGE_CHUNK_BYTES;
// Frames a state holds: below 2^31 (over a year of play), so a loaded frame
// count and everything run after it stay within what the tools count.
constexpr uint64_t SAVESTATE_FRAME_LIMIT = 0x80000000u;
// 1 when the file was written and has replaced the path, 0 otherwise (also
// for a frame counter at or past the limit).
int savestate_write(const char* path);
// Reads a state file once, whole, into data and checks it (savestate_check);
// 0 after a message (nothing counted) when it cannot be opened or read or is
// no state the runtime can take. Every reader of state files goes through
// here.
int savestate_read(const char* path, std::vector<uint8_t>* data);
// 1 when the bytes are a state the runtime can take; 0 after a message
// ("Bad magic", "Version mismatch", "Truncated data", "... was saved on
// another image", or "Invalid data"). Nothing is counted here: the load
// that is not done is (see state_wait.h).
int savestate_check(const uint8_t* data, size_t size, const char* name);
// Loads checked bytes into the live state; prints "Loaded from".
void savestate_apply(const uint8_t* data, size_t size, const char* name);
// savestate_check, then savestate_apply: 1 when the state was loaded; 0
// with nothing live changed otherwise.
int savestate_load_bytes(const uint8_t* data, size_t size, const char* name);
// savestate_read, then savestate_apply.
int savestate_load(const char* path);
// The S register and the stack page ($0100-$01FF) of checked state bytes.
void savestate_stack(const uint8_t* data, uint8_t* s, uint8_t* stack_page);
