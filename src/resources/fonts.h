// The two bitmap fonts compiled into the program.
#pragma once

#include <cstdint>

namespace qx {

// 94 glyphs for the bytes 0x23..0x80 in order (index = byte - 0x23). A glyph
// is one 32-bit word per pixel row, top row first; each word holds eight
// 4-bit pixels, the most significant nibble leftmost. Pixel values: 0
// transparent, 1 shadow colour, 2 main colour.
constexpr int kFirstGlyph = 0x23;
constexpr int kGlyphCount = 94;
constexpr int kSmallFontRows = 9;   // 7 columns drawn: nibbles 7..1; nibble 0 always 0
constexpr int kLargeFontRows = 12;  // 8 columns drawn: nibbles 7..0

extern const uint32_t SmallFont[kGlyphCount * kSmallFontRows];
extern const uint32_t LargeFont[kGlyphCount * kLargeFontRows];

}  // namespace qx
