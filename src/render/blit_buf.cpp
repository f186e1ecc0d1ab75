// Drawing primitives and the fade step of the RGB565 frame buffer; the two
// bitmap-font routines live in blit_text.cpp.
#include "render/blit_buf.h"

#include <cstring>

#include "resources/rgb565.h"

namespace qx {

namespace {

constexpr int kFadeUnit = 100;  // accumulator units per decay step

int Sign(int v) { return (v > 0) - (v < 0); }
int Abs(int v) { return v < 0 ? -v : v; }

// FadeStep on four pixels packed in 64 bits. The masks keep only bits that
// stay inside their own channel after each shift, so nothing crosses into
// the neighbouring pixel either, and no channel borrows.
constexpr uint64_t kLanes = 0x0001000100010001ull;
constexpr uint64_t FadeStep4(uint64_t p) {
    return p - (((p | p >> 1 | p >> 2) & (0x0821 * kLanes)) + ((p >> 3) & (0x18E3 * kLanes)) +
                ((p >> 2) & (0x2104 * kLanes)));
}
static_assert(FadeStep4(0xFFFF00015FEB0000ull) ==
                  (uint64_t{FadeStep(0xFFFF)} << 48 | uint64_t{FadeStep(0x0001)} << 32 |
                   uint64_t{FadeStep(0x5FEB)} << 16),
              "packed step equals the single step in every lane");

// One decay step over n pixels, four at a time: each pixel is read once
// (in its group of four), a black group is skipped, and only the non-zero
// pixels are written back.
void FadeRun(uint16_t* p, int n) {
    constexpr uint64_t kLow15 = 0x7FFF * kLanes;
    constexpr uint64_t kAllLit = 0x8000 * kLanes;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (w == 0) continue;
        const uint64_t faded = FadeStep4(w);
        const uint64_t lit = (((w & kLow15) + kLow15) | w) & kAllLit;  // top bit per non-zero pixel
        if (lit == kAllLit) {
            std::memcpy(p + i, &faded, sizeof faded);
            continue;
        }
        uint16_t before[4];
        uint16_t after[4];
        std::memcpy(before, &w, sizeof before);
        std::memcpy(after, &faded, sizeof after);
        for (int k = 0; k < 4; ++k) {
            if (before[k] != 0) p[i + k] = after[k];
        }
    }
    for (; i < n; ++i) {
        if (p[i] != 0) p[i] = FadeStep(p[i]);
    }
}

}  // namespace

int BlitBuf::init(int w, int h, uint16_t* p) {
    width = w;
    height = h;
    pixels = p;
    count = w * h;
    return 0;
}

void BlitBuf::hLine(int x, int y, int length, uint16_t c) {
    uint16_t* p = pixels + y * width + x;
    for (int i = 0; i < length; ++i) p[i] = c;
}

void BlitBuf::vLine(int x, int y, int length, uint16_t c) {
    uint16_t* p = pixels + y * width + x;
    for (int i = 0; i < length; ++i, p += width) *p = c;
}

void BlitBuf::rect(int x, int y, int w, int h, uint16_t c) {
    hLine(x, y, w, c);
    vLine(x, y, h, c);
    hLine(x, y + h - 1, w, c);
    vLine(x + w - 1, y, h, c);
}

void BlitBuf::fillRect(int x, int y, int w, int h, uint16_t c) {
    for (int row = y; row < y + h; ++row) hLine(x, row, w, c);
}

// Bresenham with the error started at half a step, so the line's one
// change of row or column falls in its middle: (0,0)-(10,1) plots x 0..4 on
// row 0 and x 5..10 on row 1.
void BlitBuf::line(int x0, int y0, int x1, int y1, uint16_t c) {
    if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0) return;
    if (x0 >= width || x1 >= width || y0 >= height || y1 >= height) return;
    const int sx = Sign(x1 - x0);
    const int sy = Sign(y1 - y0);
    const int adx = Abs(x1 - x0);
    const int ady = Abs(y1 - y0);
    plot(x0, y0, c);
    if (adx >= ady) {
        int e = ady - (adx >> 1);
        while (x0 != x1) {
            if (e >= 0) {
                y0 += sy;
                e -= adx;
            }
            x0 += sx;
            e += ady;
            plot(x0, y0, c);
        }
    } else {
        int e = adx - (ady >> 1);
        while (y0 != y1) {
            if (e >= 0) {
                x0 += sx;
                e -= ady;
            }
            y0 += sy;
            e += adx;
            plot(x0, y0, c);
        }
    }
}

// A pixel at distance sqrt(d) belongs to the ring when
// r_in * (r_in - 1) <= d <= r_out * (r_out + 1), i.e. roughly when
// r_in - 0.5 <= sqrt(d) <= r_out + 0.5, with integers only.
void BlitBuf::ring(int cx, int cy, int innerRadius, int outerRadius, uint16_t c) {
    if (outerRadius < 0) return;
    if (cx - outerRadius < 0 || cx + outerRadius > width - 1) return;
    if (cy - outerRadius < 1 || cy + outerRadius > height - 1) return;
    const int dMin = innerRadius * (innerRadius - 1);
    const int dMax = outerRadius * (outerRadius + 1);
    for (int j = 0; j <= outerRadius; ++j) {
        for (int i = 0; i <= outerRadius; ++i) {
            const int d = i * i + j * j;
            if (d < dMin || d > dMax) continue;
            plot(cx + i, cy + j, c);
            plot(cx - i, cy + j, c);
            plot(cx + i, cy - j, c);
            plot(cx - i, cy - j, c);
        }
    }
}

// Column by column from the middle outwards: one side shrinks by a row at
// each end per column (towards the tip), the other grows (the base).
void BlitBuf::triangle(int x, int y, int n, uint16_t c) {
    if (n == 0) return;
    const int m = Abs(n);
    const int toTip = n > 0 ? 1 : -1;
    for (int i = 0; i < m; ++i) {
        vLine(x + toTip * i, y - m + i + 1, 2 * m - 2 * i - 1, c);
        vLine(x - toTip * i, y - m - i + 1, 2 * m + 2 * i - 1, c);
    }
}

void BlitBuf::triangleOutline(int x, int y, int s, uint16_t c) {
    const int t = s >= 0 ? s - 1 : s + 1;
    line(x + t, y, x - t, y - 2 * t, c);
    line(x + t, y, x - t, y + 2 * t, c);
    line(x - t, y + 2 * t, x - t, y - 2 * t, c);
}

// Clips at every edge: right and bottom as callers rely on, left and top so
// that a negative position can never write before the pixel array.
void BlitBuf::drawImage(const uint8_t* rgb, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int stride = 3 * w;
    int col0 = 0;
    int row0 = 0;
    if (x < 0) col0 = -x;
    if (y < 0) row0 = -y;
    const int cols = (x + w > width ? width - x : w);
    const int rows = (y + h > height ? height - y : h);
    for (int r = row0; r < rows; ++r) {
        const uint8_t* src = rgb + r * stride + 3 * col0;
        uint16_t* dst = pixels + (y + r) * width + x + col0;
        for (int i = col0; i < cols; ++i, src += 3) {
            *dst++ = PackRgb565(src[0], src[1], src[2]);
        }
    }
}

// The accumulator counts hundredths of a step: rate 60 steps on the 2nd,
// 4th and 5th of every five calls. Black pixels, usually most of the
// picture, are read but never written.
void BlitBuf::fade() {
    fadeAccumulator += fadeRate;
    if (fadeAccumulator < kFadeUnit) return;
    fadeAccumulator -= kFadeUnit;
    FadeRun(pixels, count);
}

void BlitBuf::fadeRect(int x, int y, int w, int h) {
    fadeAccumulator += fadeRate;
    if (fadeAccumulator < kFadeUnit) return;
    fadeAccumulator -= kFadeUnit;
    for (int row = y; row < y + h; ++row) FadeRun(pixels + row * width + x, w);
}

}  // namespace qx
