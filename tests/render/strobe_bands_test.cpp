// Strobe bands: the pattern moves the right way by the right amount, stands still, and stays in its area.
#include "render/strobe_bands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/widget_layers.h"

namespace qx {
namespace {

constexpr int kTop = 36, kHeight = 190, kWidth = 236;

// Where the first light stripe begins in a band's middle row, in pixels
// from the band's left edge, found to a fraction of a pixel from the
// blended edge column: the first column brighter than the dark stripe
// after a dark one.
double RisingEdge(const Layer& bg, const StrobeBands& bands, int band) {
    const int y = bands.BandTop(band) + bands.BandHeight() / 2;
    auto green = [&](int c) { return (bg.At(bands.Left() + c, y) >> 5) & 0x3F; };
    int darkest = 63, lightest = 0;
    for (int c = 0; c < StrobeBands::kPeriod; ++c) {
        darkest = std::min(darkest, static_cast<int>(green(c)));
        lightest = std::max(lightest, static_cast<int>(green(c)));
    }
    for (int c = 1; c < bands.Width(); ++c) {
        if (green(c - 1) == darkest && green(c) > darkest) {
            const double cover = static_cast<double>(green(c) - darkest) / (lightest - darkest);
            return c + 1.0 - cover;
        }
    }
    return -1.0;
}

TEST(StrobeBands, PatternMovesByTheOffsetInTheRightDirection) {
    struct Case {
        double cents;
        float seconds;
        double pixels;  // expected move, right positive
    };
    const Case cases[] = {
        {+1.0, 0.5f, +0.5 * 0.5 * StrobeBands::kPeriod},   // sharp: right
        {-1.0, 0.5f, -0.5 * 0.5 * StrobeBands::kPeriod},   // flat: left
        {+0.1, 1.0f, +0.1 * 0.5 * StrobeBands::kPeriod},   // a tenth of a cent shows
        {+0.019, 5.0f, 0.0},                                // still within +-0.02
        {-0.019, 5.0f, 0.0},
        {+50.0, 0.033f, 4.0 * 0.033 * StrobeBands::kPeriod},  // held at the fastest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        Layer overlay, background;
        StrobeBands bands(&background.buf, &overlay.buf);
        bands.Init(0, kTop, kWidth, kHeight);
        StrobeBands::Reading r[StrobeBands::kBands];
        for (StrobeBands::Reading& x : r) x = {true, c.cents};
        r[3] = {false, 0.0};
        // A first small step sets the pattern off an exact pixel boundary.
        bands.Advance(r, 0.2f / StrobeBands::kPeriod);
        bands.Draw();
        const double before = RisingEdge(background, bands, 0);
        const double stillBand = RisingEdge(background, bands, 3);
        bands.Advance(r, c.seconds);
        bands.Draw();
        double moved = RisingEdge(background, bands, 0) - before;
        if (moved > StrobeBands::kPeriod / 2.0) moved -= StrobeBands::kPeriod;
        if (moved < -StrobeBands::kPeriod / 2.0) moved += StrobeBands::kPeriod;
        EXPECT_NEAR(moved, c.pixels, 0.08);
        EXPECT_EQ(RisingEdge(background, bands, 3), stillBand);  // no reading: no motion
    }
}

TEST(StrobeBands, DrawingStaysInTheBandArea) {
    Layer overlay(0x1234), background(0x1234);
    StrobeBands bands(&background.buf, &overlay.buf);
    bands.Init(0, kTop, kWidth, kHeight);
    StrobeBands::Reading r[StrobeBands::kBands] = {{true, 3.0}, {true, -3.0}, {true, 0.0}, {false, 0.0}};
    bands.Advance(r, 0.1f);
    bands.Draw();
    bands.DrawFrame();
    EXPECT_EQ(background.CountOtherThan(0x1234), background.CountOtherThan(0x1234, 0, kTop, kWidth, kHeight));
    EXPECT_EQ(overlay.CountOtherThan(0x1234), overlay.CountOtherThan(0x1234, 0, kTop, kWidth, kHeight));
    EXPECT_EQ(background.CountOtherThan(0x1234, 0, 0, kPictureWidth, kTop), 0);
}

}  // namespace
}  // namespace qx
