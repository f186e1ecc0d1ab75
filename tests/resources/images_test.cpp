// Embedded 24-bit images: header, the calibrate icon against its table, the
// banner's colours.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "resources/images.h"

namespace qx {
namespace {

using Rgb = std::tuple<int, int, int>;

Rgb PixelAt(const uint8_t* image, int x, int y) {
    const uint8_t* p = ImagePixels(image) + 3 * (y * ImageWidth(image) + x);
    return {p[0], p[1], p[2]};
}

TEST(Images, HeadersHoldSizeAndThreeBytesPerPixel) {
    struct Case { const uint8_t* image; size_t bytes; int w, h; };
    const Case cases[] = {
        {BannerImage, sizeof(BannerImage), 229, 47},
        {CalibrateIcon, sizeof(CalibrateIcon), 16, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageWidth(c.image), c.w);
        EXPECT_EQ(ImageHeight(c.image), c.h);
        const std::vector<uint8_t> header(c.image, c.image + 12);
        const std::vector<uint8_t> expected = {
            uint8_t(c.w), uint8_t(c.w >> 8), 0, 0, uint8_t(c.h), uint8_t(c.h >> 8), 0, 0, 3, 0, 0, 0};
        EXPECT_EQ(header, expected);
        EXPECT_EQ(c.bytes, 12u + 3u * c.w * c.h);
        EXPECT_EQ(ImagePixels(c.image), c.image + 12);
    }
}

TEST(Images, CalibrateIconIsTheTabulatedArrow) {
    struct Run { int first, last; };
    const std::vector<Run> rows[15] = {
        {}, {}, {{6, 6}}, {{5, 6}}, {{4, 6}}, {{3, 8}}, {{2, 10}}, {{3, 10}},
        {{4, 6}, {9, 11}}, {{5, 6}, {10, 11}}, {{6, 6}, {11, 11}},
        {{11, 11}}, {{11, 11}}, {{11, 11}}, {},
    };
    const Rgb yellow{0xFE, 0xFE, 0x4F};
    const Rgb black{0, 0, 0};
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool lit = false;
            for (const Run& r : rows[y]) lit = lit || (x >= r.first && x <= r.last);
            EXPECT_EQ(PixelAt(CalibrateIcon, x, y), lit ? yellow : black) << x << "," << y;
        }
    }
}

// Oranges have red > green > blue, greys equal channels, blue-greens a
// green above red and a blue above red.
TEST(Images, BannerHas42ColoursFromItsThreeFamiliesOnBlack) {
    std::set<Rgb> colours;
    int oranges = 0, greys = 0, blueGreens = 0;
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 0; x < kBannerWidth; ++x) colours.insert(PixelAt(BannerImage, x, y));
    }
    EXPECT_EQ(colours.size(), 42u);
    for (const Rgb& c : colours) {
        const int r = std::get<0>(c), g = std::get<1>(c), b = std::get<2>(c);
        if (r == 0 && g == 0 && b == 0) continue;
        if (r > g && g > b) ++oranges;
        else if (r == g && g == b) ++greys;
        else if (g > r && b > r) ++blueGreens;
        else ADD_FAILURE() << "colour outside the families: " << r << "," << g << "," << b;
    }
    EXPECT_GT(oranges, 0);
    EXPECT_GT(greys, 0);
    EXPECT_GT(blueGreens, 0);
    EXPECT_EQ(oranges + greys + blueGreens, 41);

    // The picture stands on black: its corners are background.
    const Rgb black{0, 0, 0};
    for (int x : {0, kBannerWidth - 1}) {
        for (int y : {0, kBannerHeight - 1}) EXPECT_EQ(PixelAt(BannerImage, x, y), black);
    }
}

}  // namespace
}  // namespace qx
