// Writes an RGB565 picture to a PNG file, with no image library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// Writes `width` x `height` RGB565 pixels (rows top first, no gaps) as an
// 8-bit RGB PNG. Each channel is widened by repeating its top bits, so 0x1F
// becomes 0xFF and white stays white. The data goes into stored (not
// compressed) deflate blocks: a 240 x 268 picture makes a file of about
// 190 KB. The file appears whole or not at all: it is written next to
// `path` under a temporary name and renamed over it. Returns false when the
// size is not positive or the file cannot be written; a failed write leaves
// an existing file at `path` as it was.
bool WritePng(const char* path, const uint16_t* pixels, int width, int height);

// The checks that a PNG reader runs, exposed for tests: CRC-32 (the
// polynomial 0xEDB88320, as PNG chunks use it) and Adler-32 (as zlib streams
// end with it).
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t length, uint32_t adler = 1);

}  // namespace qx
