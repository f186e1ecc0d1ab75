// Finds the compiled-in bitmap resources and reads their header and pixels.
#include "resources/bitmaps.h"

#include "resources/bitmap_data.h"
#include "resources/dib4.h"
#include "resources/rgb565.h"

namespace qx {
namespace {

struct Entry {
    int id;
    const BitmapResource* bitmap;
};

const Entry kBitmaps[] = {
    {kSpiralBitmap, &SpiralBitmap},
    {kCentScaleBitmap, &CentScaleBitmap},
    {kToolbarBitmap, &ToolbarBitmap},
    {kSpiralGlyphBitmap, &SpiralGlyphBitmap},
};

uint32_t Read16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Read32(const uint8_t* p) { return Read16(p) | Read16(p + 2) << 16; }
int32_t ReadInt32(const uint8_t* p) { return static_cast<int32_t>(Read32(p)); }

}  // namespace

const BitmapResource* FindBitmap(int id) {
    for (const Entry& e : kBitmaps) {
        if (e.id == id) return e.bitmap;
    }
    return nullptr;
}

bool BitmapSize(const BitmapResource& bitmap, int* width, int* height) {
    const uint8_t* d = bitmap.data;
    if (d == nullptr || bitmap.size < kDibPixelOffset) return false;
    const int32_t w = ReadInt32(d + 4);
    const int32_t h = ReadInt32(d + 8);  // negative would mean top-down rows
    const uint32_t paletteUsed = Read32(d + 32);
    if (Read32(d) != kDibHeaderBytes || Read16(d + 12) != 1 || Read16(d + 14) != 4 ||
        Read32(d + 16) != 0 || (paletteUsed != 0 && paletteUsed != 16) || w <= 0 || h <= 0) {
        return false;
    }
    // 64-bit product: a corrupt header cannot wrap the size check.
    const uint64_t pixelBytes = static_cast<uint64_t>(Dib4RowBytes(w)) * static_cast<uint64_t>(h);
    if (pixelBytes > bitmap.size - kDibPixelOffset) return false;
    *width = w;
    *height = h;
    return true;
}

int BitmapIndex(const BitmapResource& bitmap, int x, int y) {
    const uint8_t* d = bitmap.data;
    const int32_t w = ReadInt32(d + 4);
    const int32_t h = ReadInt32(d + 8);
    const uint8_t pair = d[kDibPixelOffset + Dib4RowBytes(w) * static_cast<size_t>(h - 1 - y) + x / 2];
    return (x & 1) ? (pair & 0x0F) : (pair >> 4);
}

uint16_t BitmapPalette565(const BitmapResource& bitmap, int index) {
    const uint8_t* bgr = bitmap.data + kDibHeaderBytes + 4 * index;
    return PackRgb565(bgr[2], bgr[1], bgr[0]);
}

uint16_t BitmapPixel565(const BitmapResource& bitmap, int x, int y) {
    return BitmapPalette565(bitmap, BitmapIndex(bitmap, x, y));
}

}  // namespace qx
