// Turns one row of ASCII-art glyph pixels into a packed font word at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// One glyph row, leftmost pixel first: '.' transparent (0), '+' shadow (1),
// '#' main colour (2). Pixel i lands in nibble 7 - i, so the leftmost pixel
// is the most significant nibble and unused nibbles on the right stay 0
// (a 7-pixel row leaves nibble 0 empty). Any other character, or more than
// eight pixels, is not a constant expression: in a constexpr table it stops
// the compilation instead of producing a wrong glyph.
template <std::size_t N>
constexpr uint32_t PackGlyphRow(const char (&art)[N]) {
    static_assert(N >= 2 && N <= 9, "a glyph row holds 1 to 8 pixels");
    uint32_t word = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const char c = art[i];
        const uint32_t value = c == '.' ? 0u
                             : c == '+' ? 1u
                             : c == '#' ? 2u
                             : throw "glyph art uses only '.', '+' and '#'";
        word |= value << (28 - 4 * i);
    }
    return art[N - 1] == '\0' ? word : throw "glyph art row is not a string literal";
}

// Pixel value of column `column` (0 = leftmost) in a packed glyph row.
constexpr int GlyphPixel(uint32_t word, int column) {
    return static_cast<int>((word >> (28 - 4 * column)) & 0xFu);
}

}  // namespace qx
