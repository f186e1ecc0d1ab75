/*
 * Drives a slider widget over two off-screen layers and checks single pixels of what it paints. A
 * tap or a new value updates the stored step and repaints the overlay, while the flash that
 * answers a tap goes to the background. The overlay starts filled with a marker colour, so
 * untouched, cleared and painted pixels can be told apart. The expected columns follow from the
 * geometry that the fixture hands to Init before each test.
 */
#include "render/a4_slider.h"

#include <gtest/gtest.h>

#include "render/widget_layers.h"

namespace qx {
namespace {

// The tuner's slider on a 240-wide picture: box 132..215 x 5..18, track
// 142..205 (length 64), 40 steps of half a hertz.
class A4SliderTest : public ::testing::Test {
protected:
    A4SliderTest() : overlay(kOld), slider(&background.buf, &overlay.buf) {
        slider.Init(132, 5, 84, 14, 40, 20, colours::kGold, colours::kGold, colours::kRed,
                    colours::kWhite);
    }
    // Differs from 0, the colour of the cleared box, so a pixel still holding it was not written.
    static constexpr uint16_t kOld = 0x1111;
    Layer background;
    Layer overlay;
    A4Slider slider;
};

TEST_F(A4SliderTest, InitDerivesTheTrack) {
    EXPECT_EQ(slider.trackLength, 64);
    EXPECT_EQ(slider.thumbWidth, 4);
    EXPECT_EQ(slider.TrackLeft(), 142);
    A4Slider clamped;
    clamped.Init(132, 5, 84, 14, 40, 99, 0, 0, 0, 0);
    EXPECT_EQ(clamped.value, 40);
    clamped.Init(132, 5, 84, 14, 40, -5, 0, 0, 0, 0);
    EXPECT_EQ(clamped.value, 0);
}

TEST_F(A4SliderTest, DrawClearsTheBoxAndDrawsArrowsTrackThumbAndMark) {
    // At 0 the thumb covers columns 140 to 143, away from the mark. At 20 it would share the
    // mark's columns, as 142 + 20 * 64 / 40 - 2 = 172.
    slider.value = 0;
    slider.Draw();
    struct Case { int x, y; uint16_t colour; };
    const Case cases[] = {
        {131, 5, kOld}, {216, 5, kOld}, {132, 4, kOld}, {132, 19, kOld},  // outside the box
        {132, 5, 0}, {215, 18, 0}, {150, 7, 0}, {150, 15, 0},             // cleared
        {133, 12, colours::kGold}, {137, 8, colours::kGold},              // left arrow
        {215, 12, colours::kGold}, {211, 16, colours::kGold},             // right arrow
        {150, 8, colours::kGold}, {150, 14, colours::kGold},              // track rows 8..14
        {140, 5, colours::kGold}, {143, 17, colours::kGold}, {141, 6, 0}, // thumb at 0
        {172, 8, colours::kRed}, {175, 13, colours::kRed},                // 440 Hz mark
        {173, 10, colours::kGold},
    };
    for (const Case& c : cases) EXPECT_EQ(overlay.At(c.x, c.y), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(background.CountOtherThan(0), 0);
}

TEST_F(A4SliderTest, TapsStepAtTheEndsAndJumpOnTheTrack) {
    struct Case { int before, tx, ty; bool hit; int after; int flashX, flashY; };
    // The touch area reaches one column and one row past the drawn box: 216,19 counts, 217 and 20
    // do not. Column 138 still acts as the left arrow and 139 as the track; 209 is track and 210
    // the right arrow.
    const Case cases[] = {
        {20, 131, 10, false, 20, -1, -1},
        {20, 217, 10, false, 20, -1, -1},
        {20, 150, 4, false, 20, -1, -1},
        {20, 150, 20, false, 20, -1, -1},
        {20, 216, 19, true, 21, 214, 12},  // the far corner is inside: right arrow
        {20, 132, 5, true, 19, 134, 12},   // left arrow
        {0, 138, 12, true, 0, 134, 12},    // at 0: still a flash and a redraw
        {40, 210, 12, true, 40, 214, 12},
        {20, 174, 12, true, 21, 175, 5},   // middle of the track: (32 + 3) * 40 / 64
        {20, 139, 12, true, 0, 141, 18},   // the zero point, left of the drawn track
        {20, 209, 12, true, 40, 205, 10},  // 43 clamped to 40
    };
    // Fresh layers for each case keep one tap's flash from satisfying the next check.
    for (const Case& c : cases) {
        Layer bg, ov(kOld);
        slider.background = &bg.buf;
        slider.overlay = &ov.buf;
        slider.value = c.before;
        EXPECT_EQ(slider.Tap(c.tx, c.ty), c.hit) << c.tx << "," << c.ty;
        EXPECT_EQ(slider.value, c.after) << c.tx << "," << c.ty;
        if (c.hit) {
            EXPECT_EQ(bg.At(c.flashX, c.flashY), colours::kWhite) << c.tx << "," << c.ty;
            EXPECT_EQ(ov.At(132, 5), 0) << c.tx << "," << c.ty;  // redrawn
        } else {
            EXPECT_EQ(bg.CountOtherThan(0), 0) << c.tx << "," << c.ty;
            EXPECT_EQ(ov.CountOtherThan(kOld), 0) << c.tx << "," << c.ty;
        }
    }
}

TEST_F(A4SliderTest, SetValueRedrawsOnlyForANewValue) {
    slider.SetValue(20);
    EXPECT_EQ(overlay.CountOtherThan(kOld), 0);
    // 23 * 64 / 40 truncates to 36, so the thumb's left edge lands on column 176.
    slider.SetValue(23);
    EXPECT_EQ(slider.value, 23);
    EXPECT_EQ(overlay.At(142 + 23 * 64 / 40 - 2, 5), colours::kGold);
    slider.SetValue(99);
    EXPECT_EQ(slider.value, 40);
}

}  // namespace
}  // namespace qx
