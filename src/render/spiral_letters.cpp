// The spiral's letters from the glyph strip: width, drawing and clearing.
#include "render/spiral_letters.h"

#include <algorithm>
#include <cstdint>

#include "render/blit_buf.h"
#include "render/spiral_geometry.h"
#include "resources/bitmaps.h"
#include "resources/spiral_glyphs.h"

namespace qx {
namespace {

constexpr int kRows = kSpiralLetterHeight + 2 * kSpiralGlyphRim;
constexpr int kMaxColumns = 64;  // the longest name, "Sol#", takes 20

const SpiralGlyph* GlyphOf(char c) {
    for (const SpiralGlyph& g : kSpiralGlyphs) {
        if (g.letter == c) return &g;
    }
    return nullptr;
}

// How much of a pixel the strokes cover, from its palette index: 1 is full,
// 2 .. 9 the edge from strongest to faintest, 0 nothing.
int Strength(int index) { return index == 1 ? 9 : index == 0 ? 0 : 11 - index; }

}  // namespace

int SpiralTextWidth(const char* text) {
    int width = -1;
    for (const char* c = text; *c != '\0'; ++c) {
        const SpiralGlyph* g = GlyphOf(*c);
        if (g == nullptr) return -1;
        width += g->width + 1;
    }
    return std::max(width, 0);
}

void DrawSpiralText(BlitBuf& layer, const char* text, int left, int top) {
    const BitmapResource* strip = FindBitmap(kSpiralGlyphBitmap);
    if (strip == nullptr) return;
    // The letters' indices side by side first, so that two soft edges on
    // one pixel keep the stronger rather than the later.
    uint8_t cells[kRows][kMaxColumns] = {};
    int x = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const SpiralGlyph* g = GlyphOf(*c);
        if (g == nullptr) continue;
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < g->width + 2 * kSpiralGlyphRim && x + col < kMaxColumns; ++col) {
                const int index = BitmapIndex(*strip, g->x - kSpiralGlyphRim + col, row);
                uint8_t& cell = cells[row][x + col];
                if (Strength(index) > Strength(cell)) cell = static_cast<uint8_t>(index);
            }
        }
        x += g->width + 1;
    }
    const int x0 = left - kSpiralGlyphRim, y0 = top - kSpiralGlyphRim;
    for (int row = 0; row < kRows; ++row) {
        const int y = y0 + row;
        if (y < 0 || y >= layer.height) continue;
        for (int col = 0; col < kMaxColumns; ++col) {
            const int px = x0 + col;
            if (cells[row][col] == 0 || px < 0 || px >= layer.width) continue;
            layer.plot(px, y, BitmapPalette565(*strip, cells[row][col]));
        }
    }
}

void ClearSpiralLetter(BlitBuf& layer, int left, int top, int width) {
    const int x0 = std::max(left - kSpiralGlyphRim, 0), x1 = std::min(left + width + kSpiralGlyphRim, layer.width);
    const int y0 = std::max(top - kSpiralGlyphRim, 0), y1 = std::min(top + kRows - kSpiralGlyphRim, layer.height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) layer.plot(x, y, 0);
    }
}

}  // namespace qx
