// The compiled-in 4-bit bitmaps: format, palette conversion, and the
// pictures whose pixels are fixed (cent scale, pause button) or bounded
// (spiral palette, its empty inner disc).
#include "resources/bitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx {
namespace {

constexpr size_t kPixelOffset = 40 + 64;

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Palette index of (x, y), y from the top, read straight from the stored rows.
int RawIndex(const BitmapResource& b, int x, int y) {
    const uint32_t w = Le32(b.data + 4), h = Le32(b.data + 8);
    const size_t rowBytes = (w * 4 + 31) / 32 * 4;
    const uint8_t pair = b.data[kPixelOffset + rowBytes * (h - 1 - y) + x / 2];
    return (x & 1) ? pair & 0x0F : pair >> 4;
}

const BitmapResource& Get(int id) {
    const BitmapResource* b = FindBitmap(id);
    EXPECT_NE(b, nullptr) << id;
    static const BitmapResource kNone = {nullptr, 0};
    return b ? *b : kNone;
}

TEST(Bitmaps, EachResourceHasTheStatedFormatAndSize) {
    struct Case {
        int id;
        int width;
        int height;
    };
    const Case cases[] = {{109, 218, 232}, {110, 17, 207}, {114, 64, 16}};
    for (const Case& c : cases) {
        const BitmapResource& b = Get(c.id);
        ASSERT_NE(b.data, nullptr);
        int w = 0, h = 0;
        ASSERT_TRUE(BitmapSize(b, &w, &h)) << c.id;
        EXPECT_EQ(w, c.width) << c.id;
        EXPECT_EQ(h, c.height) << c.id;
        const size_t rowBytes = (c.width * 4 + 31) / 32 * 4;
        EXPECT_EQ(b.size, kPixelOffset + rowBytes * c.height) << c.id;
        EXPECT_EQ(Le32(b.data), 40u) << c.id;                       // information header
        EXPECT_EQ(b.data[12] | b.data[13] << 8, 1) << c.id;         // planes
        EXPECT_EQ(b.data[14] | b.data[15] << 8, 4) << c.id;         // bits per pixel
        EXPECT_EQ(Le32(b.data + 16), 0u) << c.id;                   // uncompressed
        for (int i = 0; i < 16; ++i) EXPECT_EQ(b.data[40 + 4 * i + 3], 0) << c.id;
    }
    EXPECT_EQ(FindBitmap(111), nullptr);
    EXPECT_EQ(FindBitmap(0), nullptr);
}

// A 3 x 2 bitmap written byte by byte: rows bottom-up, the high nibble is
// the left pixel, each row padded to 4 bytes.
std::vector<uint8_t> SmallBitmap() {
    std::vector<uint8_t> d(kPixelOffset + 2 * 4, 0);
    const uint8_t header[16] = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 0};
    std::memcpy(d.data(), header, sizeof header);
    const uint32_t palette[6] = {0x000000, 0xFFFFFF, 0x808080, 0xCE6300, 0x070307, 0xF8FCF8};
    for (int i = 0; i < 6; ++i) {
        d[40 + 4 * i] = static_cast<uint8_t>(palette[i]);            // blue
        d[40 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);   // green
        d[40 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);  // red
    }
    d[kPixelOffset + 0] = 0x45;  // bottom row: indices 4, 5, 0
    d[kPixelOffset + 1] = 0x00;
    d[kPixelOffset + 4] = 0x12;  // top row: indices 1, 2, 3
    d[kPixelOffset + 5] = 0x30;
    return d;
}

TEST(Bitmaps, PixelsKeepTheTopBitsOfEachPaletteChannel) {
    const std::vector<uint8_t> d = SmallBitmap();
    const BitmapResource b = {d.data(), d.size()};
    int w = 0, h = 0;
    ASSERT_TRUE(BitmapSize(b, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    struct Case {
        int x, y;
        uint16_t rgb565;
    };
    const Case cases[] = {
        {0, 0, 0xFFFF},  // 0xFFFFFF
        {1, 0, 0x8410},  // 0x808080
        {2, 0, 0xCB00},  // 0xCE6300
        {0, 1, 0x0000},  // 0x070307: every channel below its first kept bit
        {1, 1, 0xFFFF},  // 0xF8FCF8: exactly the kept bits
        {2, 1, 0x0000},  // black
    };
    for (const Case& c : cases) EXPECT_EQ(BitmapPixel565(b, c.x, c.y), c.rgb565) << c.x << "," << c.y;
}

TEST(Bitmaps, SizeRejectsHeadersItCannotRead) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t size;  // 0: the full size
    };
    const Case cases[] = {
        {"header of another size", 0, 12, 0},
        {"8 bits per pixel", 14, 8, 0},
        {"run-length compressed", 16, 2, 0},
        {"two planes", 12, 2, 0},
        {"top-down rows (negative height)", 11, 0xFF, 0},
        {"zero width", 4, 0, 0},
        {"height beyond the data", 8, 3, 0},
        {"height that overflows 32 bits", 11, 0x7F, 0},
        {"256-colour palette", 33, 1, 0},
        {"truncated pixels", 0, 40, kPixelOffset + 5},
        {"no room for the palette", 0, 40, 60},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = SmallBitmap();
        d[c.offset] = c.value;
        const BitmapResource b = {d.data(), c.size ? c.size : d.size()};
        int w = -1, h = -1;
        EXPECT_FALSE(BitmapSize(b, &w, &h)) << c.what;
        EXPECT_EQ(w, -1) << c.what;
    }
    EXPECT_FALSE(BitmapSize(BitmapResource{nullptr, 0}, nullptr, nullptr));
}

// The cent scale, pixel for pixel: bar x 13-14 and its grey shadow x 15 over
// rows 3-204; long marks x 5-12 on rows 3-4, 103-104, 203-204; short marks
// x 10-12 every 10 rows from 13 to 93 and from 113 to 193.
uint16_t CentScaleExpected(int x, int y) {
    const bool barRows = y >= 3 && y <= 204;
    if (barRows && (x == 13 || x == 14)) return 0xFFFF;
    if (barRows && x == 15) return 0x8410;
    const bool longMark = y == 3 || y == 4 || y == 103 || y == 104 || y == 203 || y == 204;
    if (longMark && x >= 5 && x <= 12) return 0xFFFF;
    const bool shortMark = y % 10 == 3 && ((y >= 13 && y <= 93) || (y >= 113 && y <= 193));
    if (shortMark && x >= 10 && x <= 12) return 0xFFFF;
    return 0;
}

TEST(Bitmaps, CentScaleMatchesItsTableEverywhere) {
    const BitmapResource& b = Get(kCentScaleBitmap);
    for (int y = 0; y < 207; ++y) {
        for (int x = 0; x < 17; ++x) {
            ASSERT_EQ(BitmapPixel565(b, x, y), CentScaleExpected(x, y)) << x << "," << y;
        }
    }
}

TEST(Bitmaps, ToolbarPauseIsTwoTealBarsAndCloseAWhiteCross) {
    const BitmapResource& b = Get(kToolbarBitmap);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool bar = y >= 2 && y <= 13 && ((x >= 2 && x <= 5) || (x >= 10 && x <= 13));
            ASSERT_EQ(BitmapPixel565(b, x, y), bar ? 0x0410 : 0) << x << "," << y;
            // The cross: white or black only, rows 5-11, mirror-symmetric,
            // two pixels of each stroke in every row off the crossing.
            const uint16_t p = BitmapPixel565(b, 16 + x, y);
            ASSERT_TRUE(p == 0 || p == 0xFFFF) << x << "," << y;
            if (y < 5 || y > 11) {
                EXPECT_EQ(p, 0) << x << "," << y;
            }
            EXPECT_EQ(p, BitmapPixel565(b, 16 + 15 - x, y)) << x << "," << y;
        }
    }
    for (int y = 5; y <= 11; ++y) {
        int white = 0;
        for (int x = 0; x < 16; ++x) white += BitmapPixel565(b, 16 + x, y) == 0xFFFF;
        EXPECT_EQ(white, y == 8 ? 2 : 4) << y;
    }
}

TEST(Bitmaps, ToolbarToneOffAndDecibelUseTheirColours) {
    const BitmapResource& b = Get(kToolbarBitmap);
    auto count = [&](int image, int x0, int x1, int y0, int y1, uint16_t colour) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) n += BitmapPixel565(b, 16 * image + x, y) == colour;
        }
        return n;
    };
    EXPECT_GT(count(2, 0, 15, 0, 15, 0xF800), 40);  // red circle and slash
    EXPECT_GT(count(2, 0, 15, 0, 15, 0x07E0), 10);  // green waves
    EXPECT_GT(count(3, 0, 7, 0, 7, 0xFFE0), 10);    // yellow dB, top left
    EXPECT_EQ(count(3, 8, 15, 8, 15, 0xFFE0), 0);
    EXPECT_GT(count(3, 7, 15, 7, 15, 0xF800), 15);  // red A, bottom right
    EXPECT_EQ(count(3, 0, 6, 0, 6, 0xF800), 0);
}

TEST(Bitmaps, SpiralUsesBlackOrangeAndEightDarkerOranges) {
    const BitmapResource& b = Get(kSpiralBitmap);
    const uint8_t* palette = b.data + 40;  // blue, green, red, 0
    EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
    EXPECT_EQ(palette[4], 0x00);
    EXPECT_EQ(palette[5], 0x63);
    EXPECT_EQ(palette[6], 0xCE);
    for (int i = 2; i <= 9; ++i) {
        const uint8_t* c = palette + 4 * i;
        const uint8_t* brighter = c - 4;
        EXPECT_LT(c[2], brighter[2]) << i;  // red falls from 1 to 9
        EXPECT_LE(c[1], brighter[1]) << i;
        EXPECT_GT(c[2], c[1]) << i;         // and stays orange: red over green over blue
        EXPECT_GE(c[1], c[0]) << i;
    }
    int used[16] = {};
    for (int y = 0; y < 232; ++y) {
        for (int x = 0; x < 218; ++x) ++used[RawIndex(b, x, y)];
    }
    for (int i = 0; i <= 9; ++i) EXPECT_GT(used[i], 0) << i;
    for (int i = 10; i < 16; ++i) EXPECT_EQ(used[i], 0) << i;
}

TEST(Bitmaps, SpiralInnerDiscIsBlackButForTheInnerCLabel) {
    const BitmapResource& b = Get(kSpiralBitmap);
    const int cx = 121, cy = 128;
    int label = 0;
    for (int y = cy - 36; y <= cy + 36; ++y) {
        for (int x = cx - 36; x <= cx + 36; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 > 36 * 36 || RawIndex(b, x, y) == 0) continue;
            // Only the C left of and below the inner start, where the widget
            // writes the octave digit at (cx, cy - 39 + 9) beside it.
            EXPECT_GE(d2, 20 * 20) << x << "," << y;
            EXPECT_TRUE(x < cx && y >= cy - 39 + 6 && y < cy - 39 + 20) << x << "," << y;
            ++label;
        }
    }
    EXPECT_GT(label, 10);
}

}  // namespace
}  // namespace qx
