// The PNG writer and screenshots of the running game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// PNG writer: 8-bit RGB, one IDAT of stored deflate blocks. The writers
// return 1 when the file was written, 0 otherwise (nothing is left behind).
constexpr int PNG_MAX_PIXELS = 512 * 240;
// A newly allocated zlib stream of stored blocks (free() it), or null.
uint8_t* zlib_store(const uint8_t* data, size_t length, size_t* out_length);
int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length);
int png_write_ihdr(FILE* file, const uint8_t* ihdr);
int png_write_iend(FILE* file);
// With a tag the writer names a failure; without one the caller does.
int png_write_rgb(const char* path, int width, int height, const uint8_t* rgb_rows, int stride,
                  const char* tag = nullptr);
int png_write_screen(const char* path, int width, const uint8_t* rgb_rows, int stride, const char* tag = nullptr);
// Pixels are 32-bit alpha, red, green, blue from the top byte down.
int argb_to_png(const char* path, const uint32_t* pixels, int width, int height);
// The picture of the running game: the host hands over its framebuffer,
// FRAME_HEIGHT rows of *width pixels, when it starts; its screenshots are
// written with framebuffer_to_png.
void screenshot_set_framebuffer(const uint32_t* pixels, const int* width);
int framebuffer_to_png(const char* path, const char* tag = nullptr);
