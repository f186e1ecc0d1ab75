// The spiral's letters for every note name: where each lies in bitmap 115.
#pragma once

namespace qx {

// One letter of the glyph strip (bitmap 115, 11 rows, the spiral picture's
// palette): its inked columns start at `x` and are `width` wide, 9 rows
// from row kSpiralGlyphRim; the anti-aliased edge reaches one pixel
// further all round. Set side by side, letters stand one column apart.
struct SpiralGlyph {
    char letter;
    int x;
    int width;
};

constexpr int kSpiralGlyphRim = 1;
constexpr int kSpiralGlyphCount = 20;  // A-H, L, M, R, S, a b e i l o s and #
extern const SpiralGlyph kSpiralGlyphs[kSpiralGlyphCount];

}  // namespace qx
