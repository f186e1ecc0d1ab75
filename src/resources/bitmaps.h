// The 4-bit bitmap resources compiled into the program, found by number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

enum BitmapId : int {
    kSpiralBitmap = 109,     // 218 x 232, the pitch spiral
    kCentScaleBitmap = 110,  // 17 x 207, the cent scale
    kToolbarBitmap = 114,    // 64 x 16, four 16 x 16 button images
    kSpiralGlyphBitmap = 115,  // the spiral's letters for every note name (spiral_glyphs.h)
};

// A device-independent bitmap as stored: 40-byte information header,
// 16-entry palette (4 bytes each: blue, green, red, 0), then 4 bits per pixel,
// uncompressed, rows bottom-up, each row padded to a multiple of 4 bytes.
struct BitmapResource {
    const uint8_t* data;
    size_t size;
};

// The resource with that number, or nullptr when there is none.
const BitmapResource* FindBitmap(int id);

// Width and height from the header; false when the data is not a 4-bit
// uncompressed bitmap that fits in its size.
bool BitmapSize(const BitmapResource& bitmap, int* width, int* height);

// Pixel (x, y), y counted from the top, as RGB565: each palette colour keeps
// its top 5, 6 and 5 bits of red, green and blue (black stays 0). The caller
// keeps x and y inside the bitmap.
uint16_t BitmapPixel565(const BitmapResource& bitmap, int x, int y);
// The palette index of pixel (x, y), and a palette entry as RGB565, for a
// picture whose indices say more than its colours (how much of the pixel a
// stroke covers). Same contract as BitmapPixel565; index 0..15.
int BitmapIndex(const BitmapResource& bitmap, int x, int y);
uint16_t BitmapPalette565(const BitmapResource& bitmap, int index);

}  // namespace qx
