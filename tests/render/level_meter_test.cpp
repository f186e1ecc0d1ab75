// The level meter's pixels: how far the bar reaches, its colours, the clip
// mark, and rectangles the band cannot hold.
#include "render/level_meter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/rgb565.h"

namespace qx {
namespace {

constexpr uint16_t kGreen = PackRgb565(0x30, 0xC0, 0x40);
constexpr uint16_t kYellow = PackRgb565(0xE0, 0xD0, 0x30);
constexpr uint16_t kRed = PackRgb565(0xF0, 0x30, 0x20);
constexpr uint16_t kUntouched = 0x1234;

// A band of exactly its size (AddressSanitizer sees any write outside).
struct Band {
    int width, height;
    std::vector<uint16_t> pixels;
    Band(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kUntouched) {}
    SurfaceView View() { return SurfaceView{pixels.data(), width, height}; }
    int Count(uint16_t colour, int row) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += pixels[static_cast<size_t>(row) * width + x] == colour;
        return n;
    }
};

TEST(LevelMeter, TheBarReachesAsFarAsTheLevelInItsTwoColours) {
    // The meter's 26 inner pixels: -60 dBFS none, the knee at -12 dBFS at
    // 21 pixels, 0 dBFS all.
    struct Case { float db; int green, yellow; };
    const Case cases[] = {{-100.0f, 0, 0}, {-60.0f, 0, 0}, {-30.0f, 13, 0}, {-12.0f, 21, 0},
                          {-6.0f, 21, 2}, {0.0f, 21, 5}, {3.0f, 21, 5}};
    for (const Case& c : cases) {
        Band band(kLevelMeterWidth, 12);
        PaintLevelMeter(band.View(), 0, 0, kLevelMeterWidth, 12, c.db, false);
        EXPECT_EQ(band.Count(kGreen, 6), c.green) << c.db;
        EXPECT_EQ(band.Count(kYellow, 6), c.yellow) << c.db;
        EXPECT_EQ(band.Count(kGreen, 2) + band.Count(kYellow, 2), 0) << "the bar keeps off the frame's inside edge";
        EXPECT_EQ(band.Count(kUntouched, 6), 0);
    }
}

TEST(LevelMeter, TheClipMarkIsRedAtTheRightEnd) {
    Band band(kLevelMeterWidth, 12);
    PaintLevelMeter(band.View(), 0, 0, kLevelMeterWidth, 12, -30.0f, true);
    EXPECT_EQ(band.Count(kRed, 1), 4);
    EXPECT_EQ(band.pixels[1 * kLevelMeterWidth + kLevelMeterWidth - 2], kRed);
    EXPECT_EQ(band.Count(kRed, 0), 0) << "the frame stays";
}

// A rectangle running past the band is cut to it; one too small or
// starting outside the band is left alone.
TEST(LevelMeter, RectanglesTheBandCannotHold) {
    Band cut(40, 12);
    PaintLevelMeter(cut.View(), 20, 0, kLevelMeterWidth, 20, 0.0f, true);
    EXPECT_EQ(cut.Count(kUntouched, 6), 20);
    EXPECT_EQ(cut.pixels[6 * 40 + 39], PackRgb565(0x58, 0x5C, 0x60)) << "the frame at the band's edge";

    struct Case { int x, y, w, h; };
    for (const Case& c : {Case{0, 0, 3, 12}, Case{0, 0, 28, 3}, Case{-1, 0, 28, 12}, Case{0, -1, 28, 12},
                          Case{37, 0, 28, 12}, Case{40, 0, 28, 12}}) {
        Band band(40, 12);
        PaintLevelMeter(band.View(), c.x, c.y, c.w, c.h, 0.0f, true);
        EXPECT_EQ(band.Count(kUntouched, 6), 40) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    PaintLevelMeter(SurfaceView{nullptr, 40, 12}, 0, 0, 28, 12, 0.0f, true);  // no surface: nothing happens
}

}  // namespace
}  // namespace qx
