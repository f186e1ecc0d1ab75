#include "render/cent_meter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/display.h"
#include "render/widget_layers.h"

namespace qx {
namespace {

// Rows [first, last] holding any lit pixel; {-1, -1} when nothing is lit.
std::pair<int, int> LitRows(const Layer& layer) {
    int first = -1, last = -1;
    for (int y = 0; y < layer.buf.height; ++y) {
        if (layer.CountOtherThan(0, 0, y, layer.buf.width, 1) == 0) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

TEST(CentMeter, InitCentresTheScaleOnTheBandAndZeroOnTheSpiralCentre) {
    for (int band : {241, 207, 100}) {
        CentMeter meter;
        meter.Init(218, 135 - band / 2, band, 0.5f, 0.05f);
        EXPECT_EQ(meter.top, 32) << band;
        EXPECT_EQ(meter.width, 17);
        EXPECT_EQ(meter.height, 207);
    }
}

TEST(CentMeter, NeedleRowColourAndArrowheads) {
    enum Kind { kNeedle, kUp, kDown, kNothing };
    struct Case { float deviation; float halfRange; Kind kind; int row; uint16_t colour; };
    const Case cases[] = {
        {0.0f, 0.5f, kNeedle, 135, colours::kWhite},
        {0.04f, 0.5f, kNeedle, 127, colours::kWhite},   // 8.28 rows up
        {0.05f, 0.5f, kNeedle, 125, colours::kGreen},   // the tolerance test is strict
        {-0.05f, 0.5f, kNeedle, 145, colours::kGreen},
        {0.5f, 0.5f, kNeedle, 32, colours::kGreen},     // p = 103: the top row of the scale
        {-0.5f, 0.5f, kNeedle, 238, colours::kGreen},
        {0.5f, 1.0f, kNeedle, 84, colours::kGreen},     // half the rows per semitone
        {0.51f, 0.5f, kUp, 0, colours::kGreen},         // p = 105
        {-0.51f, 0.5f, kDown, 0, colours::kGreen},
        {1e30f, 0.5f, kUp, 0, colours::kGreen},
        {-INFINITY, 0.5f, kDown, 0, colours::kGreen},
        {NAN, 0.5f, kNothing, 0, 0},
    };
    for (const Case& c : cases) {
        Layer bg;
        CentMeter meter(&bg.buf);
        meter.Init(218, 15, 241, c.halfRange, 0.05f);
        meter.DrawNeedle(c.deviation);
        const auto rows = LitRows(bg);
        switch (c.kind) {
        case kNeedle:
            // Two rows from two columns left of the scale, ending in a disc
            // of radius 5 centred three columns inside its right edge.
            EXPECT_EQ(rows, std::make_pair(c.row - 5, c.row + 5)) << c.deviation;
            EXPECT_EQ(bg.At(216, c.row), c.colour) << c.deviation;
            EXPECT_EQ(bg.At(216, c.row + 1), c.colour) << c.deviation;
            EXPECT_EQ(bg.At(216, c.row - 1), 0) << c.deviation;
            EXPECT_EQ(bg.At(215, c.row), 0) << c.deviation;
            EXPECT_EQ(bg.At(232, c.row - 5), c.colour) << c.deviation;
            break;
        case kUp:
            EXPECT_EQ(rows, std::make_pair(24, 28)) << c.deviation;
            EXPECT_EQ(bg.At(222, 24), c.colour) << c.deviation;
            EXPECT_EQ(bg.At(226, 28), c.colour) << c.deviation;
            break;
        case kDown:
            EXPECT_EQ(rows, std::make_pair(243, 247)) << c.deviation;
            EXPECT_EQ(bg.At(222, 247), c.colour) << c.deviation;
            EXPECT_EQ(bg.At(218, 243), c.colour) << c.deviation;
            break;
        case kNothing:
            EXPECT_EQ(rows, std::make_pair(-1, -1)) << c.deviation;
            break;
        }
    }
}

TEST(CentMeter, LoadScaleCopiesOnlyTheScalesNonBlackPixels) {
    Display display;
    ASSERT_EQ(display.Init(kPictureWidth, kPictureHeight), 0);
    const uint16_t kOld = 0x1234;
    Layer overlay(kOld);
    CentMeter meter;
    meter.Init(218, 15, 241, 0.5f, 0.05f);
    meter.LoadScale(&display, &overlay.buf);
    EXPECT_EQ(overlay.At(218 + 13, 32 + 3), colours::kWhite);    // the bar
    EXPECT_EQ(overlay.At(218 + 15, 32 + 100), 0x8410);           // its grey shadow
    EXPECT_EQ(overlay.At(218 + 5, 32 + 103), colours::kWhite);   // the long centre tick
    EXPECT_EQ(overlay.At(218 + 10, 32 + 13), colours::kWhite);   // a short tick
    EXPECT_EQ(overlay.At(218, 32 + 50), kOld);                   // black: keyed out
    EXPECT_EQ(overlay.At(218 + 9, 32 + 13), kOld);
    // Left of the scale only its numbers, within 15 columns of it.
    EXPECT_EQ(overlay.CountOtherThan(kOld, 0, 0, 203, kPictureHeight), 0);
    EXPECT_GT(overlay.CountOtherThan(kOld, 203, 0, 15, kPictureHeight), 0);
    EXPECT_EQ(overlay.CountOtherThan(kOld, 218, 0, 22, 32), 0);
    EXPECT_EQ(overlay.CountOtherThan(kOld, 218, 239, 22, 29), 0);
}

TEST(CentMeter, SelfTestDrawsAtTheOriginAndLeavesTheMeterThere) {
    Layer bg;
    CentMeter meter(&bg.buf);
    meter.Init(218, 15, 241, 0.5f, 0.05f);
    meter.SelfTest();
    EXPECT_EQ(meter.x, 0);
    EXPECT_EQ(meter.top, 0);
    EXPECT_EQ(bg.At(0, 50), 0x081F);               // the blue frame
    EXPECT_EQ(bg.At(14, 103), colours::kWhite);    // the disc at zero
    EXPECT_EQ(bg.At(4, 215), colours::kGreen);     // the lower arrowhead's tip
}

}  // namespace
}  // namespace qx
