// Checks both glyph tables against the rules the text routines and the artwork rely on.
#include "resources/fonts.h"

#include "resources/glyph_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qx {
namespace {

static_assert(sizeof(SmallFont) == 3384, "94 glyphs of 9 rows");
static_assert(sizeof(LargeFont) == 4512, "94 glyphs of 12 rows");
static_assert(PackGlyphRow("#+.....") == 0x21000000u, "leftmost pixel in the top nibble");
static_assert(PackGlyphRow("......+#") == 0x00000012u, "eighth pixel in nibble 0");

struct Font {
    const char* name;
    const uint32_t* words;
    int rows;
    int columns;    // drawn columns
    int baseline;   // bottom row of digits and capitals
    int xHeightTop; // top row of small letters without ascenders
    bool shadowOnlySharp;  // 0x80 in the shadow colour (else in the main colour)

    const uint32_t* Glyph(int byte) const { return words + (byte - kFirstGlyph) * rows; }
    int Pixel(int byte, int x, int y) const {
        if (x < 0 || y < 0 || x >= columns || y >= rows) return 0;
        return GlyphPixel(Glyph(byte)[y], x);
    }
    int Count(int byte, int value) const {
        int n = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) n += Pixel(byte, x, y) == value;
        return n;
    }
    // Top and bottom rows holding main-colour pixels, -1 when there are none.
    int InkRow(int byte, bool bottom) const {
        int found = -1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (Pixel(byte, x, y) == 2 && (bottom || found < 0)) found = y;
        return found;
    }
};

const Font kFonts[] = {
    {"small", SmallFont, kSmallFontRows, 7, 6, 2, true},
    {"large", LargeFont, kLargeFontRows, 8, 9, 3, false},
};

bool CastsShadow(int byte) { return byte != 0x23 && byte != 0x80 && byte != 0x7F; }

std::string Art(const Font& f, int byte, int y) {
    std::string s;
    for (int x = 0; x < f.columns; ++x) s += ".+#?"[f.Pixel(byte, x, y) > 2 ? 3 : f.Pixel(byte, x, y)];
    return s;
}

TEST(Fonts, SmallFontLeavesNibbleZeroEmpty) {
    for (int i = 0; i < kGlyphCount * kSmallFontRows; ++i) {
        EXPECT_EQ(SmallFont[i] & 0xFu, 0u) << "glyph 0x" << std::hex << kFirstGlyph + i / kSmallFontRows;
    }
}

TEST(Fonts, PixelsAreTransparentShadowOrMain) {
    for (const Font& f : kFonts) {
        for (int i = 0; i < kGlyphCount * f.rows; ++i) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_LE(GlyphPixel(f.words[i], x), 2) << f.name << " word " << i << " column " << x;
            }
        }
    }
}

TEST(Fonts, DollarToHyphenShareOneVisiblePlaceholder) {
    for (const Font& f : kFonts) {
        EXPECT_GT(f.Count(0x24, 2), 0) << f.name;
        // The small font draws the cent meter's "+25" and "-50": those two have art.
        const bool small = std::string(f.name) == "small";
        for (int byte = 0x25; byte <= 0x2D; ++byte) {
            if (small && (byte == '+' || byte == '-')) {
                EXPECT_NE(std::memcmp(f.Glyph(byte), f.Glyph(0x24), f.rows * sizeof(uint32_t)), 0);
                continue;
            }
            EXPECT_EQ(std::memcmp(f.Glyph(byte), f.Glyph(0x24), f.rows * sizeof(uint32_t)), 0)
                << f.name << " 0x" << std::hex << byte;
        }
        for (int byte = 0x2E; byte <= 0x80; ++byte) {
            EXPECT_NE(std::memcmp(f.Glyph(byte), f.Glyph(0x24), f.rows * sizeof(uint32_t)), 0)
                << f.name << " 0x" << std::hex << byte << " looks like the placeholder";
        }
    }
}

TEST(Fonts, DeleteIsBlank) {
    for (const Font& f : kFonts) {
        for (int y = 0; y < f.rows; ++y) EXPECT_EQ(f.Glyph(0x7F)[y], 0u) << f.name << " row " << y;
    }
}

TEST(Fonts, SharpSignsUseOneColourEach) {
    for (const Font& f : kFonts) {
        // The slanted sharp that note names use: main colour only.
        EXPECT_GT(f.Count(0x23, 2), 0) << f.name;
        EXPECT_EQ(f.Count(0x23, 1), 0) << f.name;
        // The upright sharp: shadow colour in the small font, main in the large.
        EXPECT_GT(f.Count(0x80, f.shadowOnlySharp ? 1 : 2), 0) << f.name;
        EXPECT_EQ(f.Count(0x80, f.shadowOnlySharp ? 2 : 1), 0) << f.name;
    }
}

TEST(Fonts, EveryDesignedGlyphHasStrokesAndShadow) {
    for (const Font& f : kFonts) {
        for (int byte = 0x2E; byte <= 0x7E; ++byte) {
            EXPECT_GT(f.Count(byte, 2), 0) << f.name << " '" << char(byte) << "'";
            EXPECT_GT(f.Count(byte, 1), 0) << f.name << " '" << char(byte) << "'";
        }
    }
}

// The shadow is exactly the drop shadow of the strokes (light from the top
// left), and no stroke touches the right edge where its shadow would be lost.
TEST(Fonts, ShadowIsTheDropShadowOfTheStrokes) {
    for (const Font& f : kFonts) {
        for (int byte = kFirstGlyph; byte < kFirstGlyph + kGlyphCount; ++byte) {
            if (!CastsShadow(byte)) continue;
            for (int y = 0; y < f.rows; ++y) {
                std::string expected;
                for (int x = 0; x < f.columns; ++x) {
                    const bool lit = f.Pixel(byte, x - 1, y) == 2 || f.Pixel(byte, x, y - 1) == 2 ||
                                     f.Pixel(byte, x - 1, y - 1) == 2;
                    expected += f.Pixel(byte, x, y) == 2 ? '#' : lit ? '+' : '.';
                }
                EXPECT_EQ(Art(f, byte, y), expected) << f.name << " 0x" << std::hex << byte << " row " << y;
                EXPECT_NE(f.Pixel(byte, f.columns - 1, y), 2) << f.name << " 0x" << std::hex << byte;
            }
        }
    }
}

// Digits and capitals share one baseline and cap height, small letters one
// x-height, and only g j p q y (and the comma-like tail of ;) go below.
TEST(Fonts, LettersAndDigitsStandOnOneBaseline) {
    const std::string caps = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string xHeight = "acemnorsuvwxz";
    const std::string ascenders = "bdfhkl";
    const std::string descenders = "gjpqy";
    for (const Font& f : kFonts) {
        for (char c : caps + xHeight + ascenders) {
            EXPECT_EQ(f.InkRow(c, true), f.baseline) << f.name << " '" << c << "'";
        }
        for (char c : caps + ascenders) EXPECT_EQ(f.InkRow(c, false), 0) << f.name << " '" << c << "'";
        for (char c : xHeight + "gpqy") {
            EXPECT_EQ(f.InkRow(c, false), f.xHeightTop) << f.name << " '" << c << "'";
        }
        for (char c : descenders) {
            EXPECT_GT(f.InkRow(c, true), f.baseline) << f.name << " '" << c << "'";
            EXPECT_LT(f.InkRow(c, true), f.rows) << f.name << " '" << c << "'";
        }
        EXPECT_GT(f.InkRow(';', true), f.baseline) << f.name;
        EXPECT_EQ(f.InkRow('.', true), f.baseline) << f.name;
    }
}

// A few rows read back against the art in small_font.cpp and large_font.cpp.
TEST(Fonts, RowsMatchTheirArt) {
    struct Case { int font; char byte; int row; const char* art; };
    const Case cases[] = {
        {0, '#', 1, ".#..##."}, {0, '$', 0, "#+#+#+."}, {0, '0', 0, ".###+.."},
        {0, '0', 3, "#+#+#+."}, {0, '4', 4, "#####+."}, {0, 'A', 3, "#####+."},
        {0, 'g', 8, ".###++."}, {0, '~', 3, "#+#+#+."}, {0, 0x7F, 4, "......."},
        {0, char(0x80), 2, "++++++."},
        {1, '#', 3, "..#####."}, {1, '0', 4, "##+###+."}, {1, '8', 4, "+####++."},
        {1, 'A', 0, "..##+..."}, {1, 'M', 2, "#######+"}, {1, 'y', 11, ".####++."},
        {1, char(0x80), 2, "########"},
    };
    for (const Case& c : cases) {
        const Font& f = kFonts[c.font];
        EXPECT_EQ(Art(f, static_cast<unsigned char>(c.byte), c.row), c.art)
            << f.name << " '" << c.byte << "' row " << c.row;
    }
}

}  // namespace
}  // namespace qx
