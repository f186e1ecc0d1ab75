// Where notes land on the spiral, and that the spiral picture has its line
// exactly there.
#include "render/spiral_geometry.h"

#include <gtest/gtest.h>

#include "fixed/fixed_point.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

// True when (x, y) or one of its eight neighbours is not black.
bool LitNear(const BitmapResource& b, SpiralPixel p) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (BitmapPixel565(b, p.x + dx, p.y + dy) != 0) return true;
        }
    }
    return false;
}

class SpiralGeometry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
};

TEST_F(SpiralGeometry, PositionPutsNotesOnTheTurns) {
    struct Case {
        float note;
        int offset;
        int x, y;
    };
    // Centre (120, 135), inner C 48. Radii 39 + 66 s / 36 rounded down; the
    // Q31 tables make offsets towards the top and right one pixel short.
    const Case cases[] = {
        {48.0f, 0, 120, 97},    // inner C straight up, 38 above
        {51.0f, 0, 163, 135},   // quarter turn: radius 44, 43 to the right
        {54.0f, 0, 120, 185},   // half turn: radius 50 straight down, in full
        {57.0f, 0, 65, 135},    // three quarters: radius 55 to the left, in full
        {84.0f, 0, 120, 31},    // outer C: radius 105
        {47.0f, 0, 101, 103},   // below the range: radius 37
        {48.0f, 61, 120, 36},   // the marker hand's outer end
        {60.0f, 0, 120, 75},    // one octave up: radius 61
    };
    for (const Case& c : cases) {
        const SpiralPixel p = SpiralPosition(120, 135, 48, c.note, c.offset);
        EXPECT_EQ(p.x, c.x) << c.note << " +" << c.offset;
        EXPECT_EQ(p.y, c.y) << c.note << " +" << c.offset;
    }
}

TEST_F(SpiralGeometry, PositionDependsOnlyOnTheNoteAboveTheInnerC) {
    for (int s = 0; s <= 36; ++s) {
        const SpiralPixel a = SpiralPosition(120, 135, 36, 36.0f + s, 0);
        const SpiralPixel b = SpiralPosition(0, 0, 60, 60.0f + s, 0);
        EXPECT_EQ(a.x - 120, b.x) << s;
        EXPECT_EQ(a.y - 135, b.y) << s;
    }
}

// The widget loads the picture with its centre on the spiral's centre, so
// every semitone point must fall on the full-colour line.
TEST_F(SpiralGeometry, PictureHasTheLineOnEverySemitonePoint) {
    const BitmapResource* b = FindBitmap(kSpiralBitmap);
    ASSERT_NE(b, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(BitmapSize(*b, &w, &h));
    ASSERT_EQ(w, kSpiralBitmapWidth);
    ASSERT_EQ(h, kSpiralBitmapHeight);
    for (int s = 0; s <= 36; ++s) {
        const SpiralPixel p = SpiralPosition(kSpiralBitmapCentreX, kSpiralBitmapCentreY, 0, float(s), 0);
        EXPECT_EQ(BitmapPixel565(*b, p.x, p.y), 0xCB00) << "semitone " << s;
    }
}

// Between semitones Position truncates its radius and coordinates, so a
// marker point may stray up to about 1.5 pixels from the smooth line: it
// must still touch it.
TEST_F(SpiralGeometry, PictureHasTheLineNextToEveryFractionalNote) {
    const BitmapResource* b = FindBitmap(kSpiralBitmap);
    ASSERT_NE(b, nullptr);
    for (int k = 0; k <= 36 * 16; ++k) {
        const float note = k / 16.0f;
        const SpiralPixel p = SpiralPosition(kSpiralBitmapCentreX, kSpiralBitmapCentreY, 0, note, 0);
        EXPECT_TRUE(LitNear(*b, p)) << "note " << note;
    }
}

// A tick stands outward of each semitone, and the gap between the turns
// stays black beyond it.
TEST_F(SpiralGeometry, PictureHasATickOutwardOfEverySemitone) {
    const BitmapResource* b = FindBitmap(kSpiralBitmap);
    ASSERT_NE(b, nullptr);
    for (int s = 0; s <= 36; ++s) {
        const int cx = kSpiralBitmapCentreX, cy = kSpiralBitmapCentreY;
        EXPECT_TRUE(LitNear(*b, SpiralPosition(cx, cy, 0, float(s), 5))) << "semitone " << s;
        if (s < 24) {  // the outer turn has its labels out there
            EXPECT_FALSE(LitNear(*b, SpiralPosition(cx, cy, 0, float(s), 13))) << "semitone " << s;
        }
    }
}

}  // namespace
}  // namespace qx
