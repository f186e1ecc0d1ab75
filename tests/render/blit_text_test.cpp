// Bitmap-font text: glyph pixels to colours, advance, wrap, backspace,
// line breaks and bytes without glyphs. Expectations are built from the
// glyph tables, so they hold for any artwork.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/blit_buf.h"
#include "render/blit_canvas.h"
#include "resources/fonts.h"

namespace qx {
namespace {

constexpr uint16_t kPaper = 0x2945;  // pre-filled, so "unchanged" is visible
constexpr uint16_t kInk = 0xFFE0;
constexpr uint16_t kShadow = 0x0F9F;

struct Font {
    const char* name;
    bool large;
    const uint32_t* glyphs;
    int rows, columns, advance;
};
const Font kSmall = {"small", false, SmallFont, kSmallFontRows, 7, 7};
const Font kLarge = {"large", true, LargeFont, kLargeFontRows, 8, 8};

void Draw(BlitBuf& b, const Font& f, const std::string& text, int x, int y) {
    if (f.large) b.drawTextLarge(text.c_str(), x, y, kInk, kShadow);
    else b.drawText(text.c_str(), x, y, kInk, kShadow);
}

Canvas Paper(int w, int h) {
    Canvas c(w, h);
    c.buf.fillRect(0, 0, w, h, kPaper);
    return c;
}

TEST(Text, GlyphPixelsMapToUnchangedShadowAndMainColour) {
    for (const Font& f : {kSmall, kLarge}) {
        for (int byte = 0x23; byte <= 0x80; ++byte) {
            Canvas c = Paper(20, 16);
            Draw(c.buf, f, std::string(1, static_cast<char>(byte)), 3, 2);
            const uint32_t* glyph = f.glyphs + (byte - 0x23) * f.rows;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 20; ++x) {
                    uint16_t expected = kPaper;
                    const int col = x - 3, row = y - 2;
                    if (col >= 0 && col < f.columns && row >= 0 && row < f.rows) {
                        const uint32_t v = (glyph[row] >> (28 - 4 * col)) & 0xF;
                        expected = v == 0 ? kPaper : v == 1 ? kShadow : kInk;
                    }
                    ASSERT_EQ(c.buf.getPixel(x, y), expected)
                        << f.name << " byte 0x" << std::hex << byte << std::dec << " at " << x
                        << "," << y;
                }
            }
        }
    }
}

// A glyph cell the string should produce, in drawing order.
struct Cell { char ch; int x, y; };

struct LayoutCase {
    const char* what;
    const Font* font;
    std::string text;
    int w, h, x, y;
    std::vector<Cell> cells;
};

// Draws the expected cells one character at a time, the whole string on a
// second canvas, and compares every pixel.
void ExpectLayout(const LayoutCase& c) {
    Canvas expected = Paper(c.w, c.h);
    for (const Cell& cell : c.cells) Draw(expected.buf, *c.font, std::string(1, cell.ch), cell.x, cell.y);
    Canvas got = Paper(c.w, c.h);
    Draw(got.buf, *c.font, c.text, c.x, c.y);
    EXPECT_EQ(got.Diff(expected), "") << c.what;
}

TEST(Text, AdvanceWrapAndLineStep) {
    const LayoutCase cases[] = {
        {"small advance", &kSmall, "AB", 40, 20, 0, 0, {{'A', 0, 0}, {'B', 7, 0}}},
        {"small wrap past width - 8", &kSmall, "ABCDE", 35, 30, 0, 0,
         {{'A', 0, 0}, {'B', 7, 0}, {'C', 14, 0}, {'D', 21, 0}, {'E', 0, 11}}},
        {"small stays on the last line", &kSmall, "ABCDEFGHI", 30, 20, 0, 0,
         {{'A', 0, 0}, {'B', 7, 0}, {'C', 14, 0}, {'D', 21, 0}, {'E', 0, 11}, {'F', 7, 11},
          {'G', 14, 11}, {'H', 21, 11}, {'I', 0, 11}}},
        {"space advances and wraps", &kSmall, "ABC  D", 30, 30, 0, 0,
         {{'A', 0, 0}, {'B', 7, 0}, {'C', 14, 0}, {'D', 7, 11}}},
        {"large wrap past width - 9", &kLarge, "ABCDE", 40, 40, 0, 0,
         {{'A', 0, 0}, {'B', 8, 0}, {'C', 16, 0}, {'D', 24, 0}, {'E', 0, 14}}},
        {"large stays on the last line", &kLarge, "ABCDEFGHI", 40, 26, 0, 0,
         {{'A', 0, 0}, {'B', 8, 0}, {'C', 16, 0}, {'D', 24, 0}, {'E', 0, 14}, {'F', 8, 14},
          {'G', 16, 14}, {'H', 24, 14}, {'I', 0, 14}}},
        {"line feed and return go to x 0 on the same row", &kSmall, "AB\nC\rD", 40, 20, 0, 5,
         {{'A', 0, 5}, {'B', 7, 5}, {'C', 0, 5}, {'D', 0, 5}}},
    };
    for (const LayoutCase& c : cases) ExpectLayout(c);
}

TEST(Text, BackspaceOverprintsThePreviousCell) {
    const LayoutCase cases[] = {
        {"p over s", &kSmall, "backs\bpace", 80, 20, 0, 0,
         {{'b', 0, 0}, {'a', 7, 0}, {'c', 14, 0}, {'k', 21, 0}, {'s', 28, 0}, {'p', 28, 0},
          {'a', 35, 0}, {'c', 42, 0}, {'e', 49, 0}}},
        {"large p over s", &kLarge, "s\bp", 40, 20, 0, 0, {{'s', 0, 0}, {'p', 0, 0}}},
        {"no backspace before the first cell", &kSmall, "\bA\b\b\bB", 40, 20, 3, 0,
         {{'A', 3, 0}, {'B', 3, 0}}},
    };
    for (const LayoutCase& c : cases) ExpectLayout(c);

    // Where p is transparent and s is not, s stays visible.
    Canvas got = Paper(20, 12);
    Draw(got.buf, kSmall, "s\bp", 0, 0);
    Canvas s = Paper(20, 12);
    Draw(s.buf, kSmall, "s", 0, 0);
    Canvas p = Paper(20, 12);
    Draw(p.buf, kSmall, "p", 0, 0);
    for (size_t i = 0; i < got.store.size(); ++i) {
        EXPECT_EQ(got.store[i], p.store[i] != kPaper ? p.store[i] : s.store[i]) << i;
    }
}

TEST(Text, BytesWithoutGlyphsAreSkippedInSmallAndEndTheLargeString) {
    const std::string noGlyph = "!\"\x01\x07\x09\x0B\x0C\x0E\x1F\x81\xC0\xFF";
    for (char ch : noGlyph) {
        const unsigned code = static_cast<unsigned char>(ch);
        const LayoutCase small = {"small skips", &kSmall, std::string("A") + ch + "B", 40, 20, 0, 0,
                                  {{'A', 0, 0}, {'B', 7, 0}}};
        const LayoutCase large = {"large ends", &kLarge, std::string("A") + ch + "B", 40, 20, 0, 0,
                                  {{'A', 0, 0}}};
        SCOPED_TRACE(code);
        ExpectLayout(small);
        ExpectLayout(large);
    }
    // A lone exclamation mark draws nothing and leaves the position alone;
    // a skipped byte is not followed by the wrap test either.
    ExpectLayout({"lone !", &kSmall, "!", 40, 20, 0, 0, {}});
    ExpectLayout({"no wrap test after a skip", &kSmall, "!A", 40, 30, 33, 0, {{'A', 33, 0}}});
}

TEST(Text, ColourlessFormsUseTheCurrentColourAndItsHalfBrightShadow) {
    for (const Font& f : {kSmall, kLarge}) {
        for (uint16_t colour : {uint16_t{0xF79F}, uint16_t{0x5FEB}, uint16_t{0xFFFF}}) {
            Canvas got = Paper(60, 20);
            got.buf.colour = colour;
            if (f.large) got.buf.drawTextLarge("Ag#~", 1, 2);
            else got.buf.drawText("Ag#~", 1, 2);
            Canvas expected = Paper(60, 20);
            if (f.large) expected.buf.drawTextLarge("Ag#~", 1, 2, colour, HalfBright(colour));
            else expected.buf.drawText("Ag#~", 1, 2, colour, HalfBright(colour));
            EXPECT_EQ(got.Diff(expected), "") << f.name << " " << std::hex << colour;
        }
    }
}

}  // namespace
}  // namespace qx
