// The two bitmap-font text routines of the frame buffer.
#include "render/blit_buf.h"
#include "resources/fonts.h"

namespace qx {

namespace {

// What distinguishes the two fonts; the walk over the string is shared.
struct FontMetrics {
    const uint32_t* glyphs;
    int rows;           // words per glyph
    int columns;        // nibbles drawn per row, from the most significant
    int advance;        // x step per character
    int wrapMargin;     // wrap when x > width - wrapMargin
    int bottomMargin;   // move down only while y < height - bottomMargin
    int lineStep;       // y step of a wrap
    bool endAtUnknown;  // a byte without a glyph ends the string (else skipped)
};

constexpr FontMetrics kSmall = {SmallFont, kSmallFontRows, 7, 7, 8, 9, 11, false};
constexpr FontMetrics kLarge = {LargeFont, kLargeFontRows, 8, 8, 9, 12, 14, true};

constexpr unsigned kBackspace = 0x08;
constexpr unsigned kLineFeed = 0x0A;
constexpr unsigned kReturn = 0x0D;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kLastGlyph = kFirstGlyph + kGlyphCount - 1;  // 0x80
static_assert(kLastGlyph == 0x80, "glyphs cover 0x23..0x80");

// Nibble 7 (bits 31..28) is the leftmost pixel: 0 keeps the buffer, 1 is
// the shadow, anything higher the main colour.
void DrawGlyph(BlitBuf& b, const FontMetrics& f, unsigned byte, int x, int y, uint16_t c,
               uint16_t shadow) {
    const uint32_t* glyph = f.glyphs + (byte - kFirstGlyph) * f.rows;
    for (int r = 0; r < f.rows; ++r) {
        const uint32_t word = glyph[r];
        uint16_t* p = b.pixels + (y + r) * b.width + x;
        for (int col = 0; col < f.columns; ++col) {
            const uint32_t v = (word >> (28 - 4 * col)) & 0xF;
            if (v == 1) {
                p[col] = shadow;
            } else if (v > 1) {
                p[col] = c;
            }
        }
    }
}

void DrawString(BlitBuf& b, const FontMetrics& f, const char* text, int x, int y, uint16_t c,
                uint16_t shadow) {
    for (; *text != '\0'; ++text) {
        const unsigned byte = static_cast<unsigned char>(*text);
        if (byte == kBackspace) {
            if (x >= f.advance) x -= f.advance;
        } else if (byte == kLineFeed || byte == kReturn) {
            x = 0;
        } else if (byte == kSpace) {
            x += f.advance;
        } else if (byte >= kFirstGlyph && byte <= kLastGlyph) {
            DrawGlyph(b, f, byte, x, y, c, shadow);
            x += f.advance;
        } else if (f.endAtUnknown) {
            return;
        } else {
            continue;  // skipped: no advance and no wrap test
        }
        if (x > b.width - f.wrapMargin) {
            x = 0;
            if (y < b.height - f.bottomMargin) y += f.lineStep;
        }
    }
}

}  // namespace

void BlitBuf::drawText(const char* text, int x, int y, uint16_t c, uint16_t shadow) {
    DrawString(*this, kSmall, text, x, y, c, shadow);
}

void BlitBuf::drawTextLarge(const char* text, int x, int y, uint16_t c, uint16_t shadow) {
    DrawString(*this, kLarge, text, x, y, c, shadow);
}

}  // namespace qx
