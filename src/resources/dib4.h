// Compile-time builder of 4-bit device-independent bitmaps, used by the
// hand-written resource pictures so they stay readable in source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

constexpr size_t kDibHeaderBytes = 40;   // BITMAPINFOHEADER
constexpr size_t kDibPaletteBytes = 64;  // 16 entries of blue, green, red, 0
constexpr size_t kDibPixelOffset = kDibHeaderBytes + kDibPaletteBytes;

// Bytes per stored row: two pixels a byte, padded to a multiple of 4.
constexpr size_t Dib4RowBytes(int width) { return (static_cast<size_t>(width) * 4 + 31) / 32 * 4; }
constexpr size_t Dib4Bytes(int width, int height) {
    return kDibPixelOffset + Dib4RowBytes(width) * static_cast<size_t>(height);
}

// The classic 16 colours as 0xRRGGBB, in their usual order.
constexpr uint32_t kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A W x H picture, all pixels palette index 0 until set. Set takes y counted
// from the top and stores the row bottom-up. No bounds checks: a constant
// expression that writes outside the picture fails to compile.
template <int W, int H>
struct Dib4 {
    uint8_t bytes[Dib4Bytes(W, H)] = {};

    constexpr explicit Dib4(const uint32_t (&palette)[16]) {
        Put32(0, kDibHeaderBytes);
        Put32(4, W);
        Put32(8, H);                     // positive: rows bottom-up
        Put16(12, 1);                    // planes
        Put16(14, 4);                    // bits per pixel
        Put32(16, 0);                    // uncompressed
        Put32(20, Dib4RowBytes(W) * H);  // image bytes
        Put32(32, 16);                   // palette entries used
        for (int i = 0; i < 16; ++i) {
            bytes[kDibHeaderBytes + 4 * i + 0] = static_cast<uint8_t>(palette[i]);
            bytes[kDibHeaderBytes + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
            bytes[kDibHeaderBytes + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);
        }
    }

    constexpr void Set(int x, int y, int index) {
        uint8_t& b = bytes[kDibPixelOffset + Dib4RowBytes(W) * static_cast<size_t>(H - 1 - y) + x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | index)
                    : static_cast<uint8_t>((b & 0x0F) | (index << 4));
    }

    // Every pixel of the inclusive box (x0..x1, y0..y1).
    constexpr void Fill(int x0, int x1, int y0, int y1, int index) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) Set(x, y, index);
        }
    }

private:
    constexpr void Put16(size_t at, size_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    constexpr void Put32(size_t at, size_t v) {
        Put16(at, v);
        Put16(at + 2, v >> 16);
    }
};

}  // namespace qx
