#include "render/pitch_spiral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixed/fixed_point.h"
#include "render/display.h"
#include "render/widget_layers.h"

namespace qx {
namespace {

class PitchSpiralTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTables();
        spiral = PitchSpiral(&background.buf, &overlay.buf, &display);
        spiral.SetNoteRange(36, 96);
        spiral.startNote = 48;
        spiral.SetGeometry(120, 135);
    }
    void UsePreset(std::vector<int> list) {
        count = static_cast<int8_t>(list.size());
        for (size_t i = 0; i < list.size() && i < 6; ++i) notes[i] = static_cast<int8_t>(list[i]);
        spiral.SetPreset(&count, notes);
    }
    std::vector<int> PresetList() const { return std::vector<int>(notes, notes + count); }

    Layer background;
    Layer overlay;
    Display display;  // never initialised here: Draw's picture load does nothing
    PitchSpiral spiral;
    int8_t count = 0;
    int8_t notes[6] = {};
};

TEST_F(PitchSpiralTest, PositionPlacesSemitonesOnTheSpiralLine) {
    struct Case { float note; int offset; int x, y; };
    const Case cases[] = {
        {48, 0, 120, 97},   // inner C, one pixel short of radius 39
        {51, 0, 163, 135},  // a quarter turn clockwise
        {84, 0, 120, 31},   // outer C
        {47, 0, 101, 103},  // below the range: radius 37, 120 degrees back
        {48, 61, 120, 36},
    };
    for (const Case& c : cases) {
        const Point p = spiral.Position(c.note, c.offset);
        EXPECT_EQ(p.x, c.x) << c.note;
        EXPECT_EQ(p.y, c.y) << c.note;
    }
    // Every semitone near the ideal point, whatever the range: the table's
    // angle step and the flooring shift cost up to a pixel and a bit.
    for (int start : {36, 48, 72}) {
        spiral.startNote = static_cast<int8_t>(start);
        for (int s = 0; s < kSpiralSemitones; ++s) {
            const double r = 39 + 66 * s / 36;
            const double a = s * M_PI / 6;
            const Point p = spiral.Position(static_cast<float>(start + s), 0);
            EXPECT_NEAR(p.x, 120 + r * std::sin(a), 1.5) << start << "+" << s;
            EXPECT_NEAR(p.y, 135 - r * std::cos(a), 1.5) << start << "+" << s;
        }
    }
}

TEST_F(PitchSpiralTest, HitTestFindsTheNearestSemitoneWithin17Pixels) {
    const Point p53 = spiral.notePositions[5];
    struct Case { int x, y, expected; };
    const Case cases[] = {
        {120, 135, -1},                // centre: every point is 38+ pixels away
        {130, 99, 48},                 // as near to 48 as to 49: the lower wins
        {p53.x, p53.y, 53},
        {120, 31, 84},
        {120, 31 - 16, 84},            // 16 pixels out: still caught
        {120, 31 - 17, -1},            // 17 pixels: outside the capture radius
        {0, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(spiral.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The table does not move with the range: the same point is a new note.
    spiral.startNote = 60;
    EXPECT_EQ(spiral.HitTest(p53.x, p53.y), 65);
}

TEST_F(PitchSpiralTest, UpdateRangeMovesByWholeOctavesOnlyWhenTheNoteLeaves) {
    struct Case { float note; int start; };
    const Case cases[] = {
        {47.6f, 48},  // within half a semitone of the range
        {47.4f, 36},  // below: the C of the note's own octave
        {84.4f, 48},
        {85.0f, 60},  // above: the note lands in the top octave
        {96.6f, 48},  // beyond the instrument's limit
        {35.4f, 48},
        {NAN, 48},
    };
    for (const Case& c : cases) {
        spiral.startNote = 48;
        spiral.UpdateRange(c.note);
        EXPECT_EQ(spiral.startNote, c.start) << c.note;
    }
    int low = 0, high = 0;
    spiral.Octaves(&low, &high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 7);
}

TEST_F(PitchSpiralTest, DrawMarkerOutsideTheRangeDrawsOnlyAnEdgeArrowhead) {
    struct Case { float note; int tipX, tipY, columnFrom, columnTo; };
    const Case cases[] = {
        {45.0f, 108, 94, 108, 112},   // left of the inner end, pointing left
        {47.4f, 108, 94, 108, 112},
        {85.0f, 132, 28, 128, 132},   // right of the outer end, pointing right
    };
    for (const Case& c : cases) {
        Layer bg;
        spiral.background = &bg.buf;
        EXPECT_FALSE(spiral.DrawMarker(c.note, true)) << c.note;
        EXPECT_EQ(bg.At(c.tipX, c.tipY), colours::kLightGreen) << c.note;
        const int lit = bg.CountOtherThan(0);
        EXPECT_EQ(lit, bg.CountOtherThan(0, c.columnFrom, c.tipY - 4, 5, 9)) << c.note;
        EXPECT_EQ(lit, 25) << c.note;  // columns of 1, 3, 5, 7 and 9 rows
    }
}

TEST_F(PitchSpiralTest, DrawMarkerDrawsDiscRingAndAShadedHand) {
    spiral.SetNoteRangeFrom(36);
    EXPECT_TRUE(spiral.DrawMarker(69.03f, true));
    const Point m = spiral.Position(69.03f, 0);
    EXPECT_EQ(background.At(m.x, m.y), colours::kLightGreen);
    EXPECT_EQ(background.At(m.x + 8, m.y), colours::kLightGreen);
    EXPECT_EQ(background.At(m.x + 13, m.y), colours::kMarkerRing);
    // The hand runs almost level here (A is at nine o'clock): in a column
    // away from the marker it is three rows, dark, light, dark.
    std::vector<uint16_t> column;
    for (int y = 0; y < kPictureHeight; ++y) {
        if (background.At(60, y) != 0) column.push_back(background.At(60, y));
    }
    EXPECT_EQ(column, (std::vector<uint16_t>{colours::kDarkGreen, colours::kLightGreen,
                                             colours::kDarkGreen}));
    EXPECT_EQ(background.buf.colour, colours::kMarkerRing);

    Layer plain;
    spiral.background = &plain.buf;
    EXPECT_TRUE(spiral.DrawMarker(36.0f, false));  // no ring: the band stays clear
    const Point c = spiral.Position(36.0f, 0);
    EXPECT_EQ(plain.At(c.x - 13, c.y), 0);
}

TEST_F(PitchSpiralTest, DrawShowsArrowsDigitsPresetRingsAndSlots) {
    struct Case { int low, high; bool lowerArrow, upperArrow; };
    const Case cases[] = {
        {36, 108, true, true}, {48, 108, false, true}, {36, 84, true, false}, {48, 84, false, false},
    };
    for (const Case& c : cases) {
        Layer ov;
        spiral.overlay = &ov.buf;
        spiral.lowNote = static_cast<int8_t>(c.low);
        spiral.highNote = static_cast<int8_t>(c.high);
        spiral.Draw(false);
        EXPECT_EQ(ov.At(107, 94) == colours::kOrange, c.lowerArrow) << c.low << ".." << c.high;
        EXPECT_EQ(ov.At(133, 28) == colours::kOrange, c.upperArrow) << c.low << ".." << c.high;
        // Octave digits beside the inner and outer C: 3 and 6 for a range from C3.
        EXPECT_GT(ov.CountOtherThan(0, 120, 105, 7, 9), 0);
        EXPECT_GT(ov.CountOtherThan(0, 120, 12, 7, 9), 0);
    }

    UsePreset({40, 50, 84, 85});  // 40 and 85 lie outside 48..84
    spiral.overlay = &overlay.buf;
    spiral.Draw(true);
    for (int note : {50, 84}) {
        const Point p = spiral.Position(static_cast<float>(note), 0);
        EXPECT_EQ(overlay.At(p.x + 6, p.y), colours::kOrange) << note;
        EXPECT_EQ(overlay.At(p.x, p.y), 0) << note;  // the hole the marker shows through
    }
    const Point below = spiral.Position(40.0f, 0);
    EXPECT_EQ(overlay.At(below.x + 6, below.y), 0);
    // Two free slots of six, orange first, then grey.
    const uint16_t expected[6] = {colours::kOrange, colours::kOrange, colours::kGrey,
                                  colours::kGrey,   colours::kGrey,   colours::kGrey};
    const Point dots[6] = {{12, 24}, {24, 24}, {36, 24}, {12, 36}, {24, 36}, {12, 48}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(overlay.At(dots[k].x + 4, dots[k].y), expected[k]) << k;
        EXPECT_EQ(overlay.At(dots[k].x, dots[k].y), 0) << k;
    }
}

TEST_F(PitchSpiralTest, DrawnPictureCarriesTheSpiralLineUnderEverySemitone) {
    Display shown;
    ASSERT_EQ(shown.Init(kPictureWidth, kPictureHeight), 0);
    spiral.display = &shown;
    spiral.Draw(false);
    for (int s = 0; s < kSpiralSemitones; ++s) {
        const Point p = spiral.Position(static_cast<float>(48 + s), 0);
        EXPECT_GT(overlay.CountOtherThan(0, p.x - 1, p.y - 1, 3, 3), 0) << s;
    }
    EXPECT_EQ(overlay.CountOtherThan(0, 100, 115, 40, 40), 0);  // the inner disc is clear
    EXPECT_EQ(overlay.CountOtherThan(0, 217, 0, 23, kPictureHeight), 0);
}

TEST_F(PitchSpiralTest, ArrowTapsMoveTheRangeOrFlashThatTheyCannot) {
    struct Case { int low, high, x, y; bool hit, changed; int start; uint16_t flash; };
    const Case cases[] = {
        {40, 96, 110, 94, true, false, 48, colours::kGreyGreen},  // live, but 36 < 40
        {36, 96, 110, 94, true, true, 36, colours::kWhite},
        {36, 96, 115, 99, true, true, 36, colours::kWhite},       // zone edge, 5 off
        {36, 96, 130, 28, true, true, 60, colours::kWhite},       // 48 + 48 <= 96
        {36, 90, 130, 28, true, false, 48, colours::kGreyGreen},
    };
    for (const Case& c : cases) {
        Layer bg;
        spiral.background = &bg.buf;
        spiral.lowNote = static_cast<int8_t>(c.low);
        spiral.highNote = static_cast<int8_t>(c.high);
        spiral.startNote = 48;
        bool changed = true;
        EXPECT_EQ(spiral.Tap(c.x, c.y, false, &changed), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
        EXPECT_EQ(spiral.startNote, c.start) << c.x << "," << c.y;
        const int tipX = c.x < 120 ? 108 : 132;
        const int tipY = c.x < 120 ? 94 : 28;
        EXPECT_EQ(bg.At(tipX, tipY), c.flash) << c.x << "," << c.y;
    }
}

TEST_F(PitchSpiralTest, ArrowZonesWithoutAnArrowPassTapsToTheNotes) {
    // At the range's limits neither arrow is drawn: the inner C and the outer
    // C stay tappable right beside the arrow points.
    spiral.SetNoteRange(48, 84);
    bool changed = true;
    EXPECT_TRUE(spiral.Tap(110, 94, false, &changed));
    EXPECT_EQ(spiral.selectedNote, 48);
    EXPECT_TRUE(spiral.Tap(126, 30, false, &changed));
    EXPECT_EQ(spiral.selectedNote, 84);
    EXPECT_FALSE(changed);
    EXPECT_EQ(spiral.startNote, 48);
}

TEST_F(PitchSpiralTest, NoteTapsSelectHighlightAndEditThePreset) {
    struct Case { std::vector<int> before; int note; bool edit; std::vector<int> after; bool changed; };
    const Case cases[] = {
        {{40, 45, 50, 55, 59, 64}, 50, true, {40, 45, 64, 55, 59}, true},  // last fills the gap
        {{40, 45, 50, 55, 59, 64}, 64, true, {40, 45, 50, 55, 59}, true},
        {{40, 45, 50, 55, 59, 64}, 52, true, {40, 45, 50, 55, 59, 64}, false},  // a 7th: refused
        {{50}, 52, true, {50, 52}, true},
        {{}, 52, true, {52}, true},
        {{50}, 50, false, {50}, false},
    };
    for (const Case& c : cases) {
        Layer bg;
        spiral.background = &bg.buf;
        UsePreset(c.before);
        const Point p = spiral.notePositions[c.note - 48];
        bool changed = !c.changed;
        EXPECT_TRUE(spiral.Tap(p.x + 2, p.y - 1, c.edit, &changed)) << c.note;
        EXPECT_EQ(PresetList(), c.after) << c.note;
        EXPECT_EQ(changed, c.changed) << c.note;
        int8_t selected = 0;
        EXPECT_TRUE(spiral.GetSelected(&selected));
        EXPECT_EQ(selected, c.note);
        EXPECT_EQ(bg.At(p.x + 11, p.y), colours::kCyan) << c.note;
        EXPECT_EQ(bg.At(p.x, p.y), 0) << c.note;
    }

    // A miss clears the selection and draws nothing.
    Layer bg;
    spiral.background = &bg.buf;
    bool changed = true;
    EXPECT_FALSE(spiral.Tap(120, 135, true, &changed));
    EXPECT_FALSE(changed);
    int8_t selected = 0;
    EXPECT_FALSE(spiral.GetSelected(&selected));
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(bg.CountOtherThan(0), 0);
}

TEST_F(PitchSpiralTest, EditingAnUncheckedNegativeCountStartsAFreshList) {
    UsePreset({});
    count = -3;
    const Point p = spiral.notePositions[4];
    bool changed = false;
    EXPECT_TRUE(spiral.Tap(p.x, p.y, true, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(notes[0], 52);
}

TEST_F(PitchSpiralTest, HighlightIgnoresNotesOutsideTheRange) {
    spiral.Highlight(47);
    spiral.Highlight(85);
    EXPECT_EQ(background.CountOtherThan(0), 0);
    spiral.Highlight(84);
    EXPECT_GT(background.CountOtherThan(0), 0);
}

TEST_F(PitchSpiralTest, SelfTestExercisesWithoutTouchingTheUsersPreset) {
    UsePreset({40, 45, 50});
    spiral.SetNoteRange(36, 108);
    spiral.SelfTest();
    EXPECT_EQ(PresetList(), (std::vector<int>{40, 45, 50}));
    EXPECT_EQ(spiral.preset.count, &count);
    EXPECT_EQ(spiral.cx, 120);
    EXPECT_EQ(spiral.cy, 130);
    EXPECT_EQ(spiral.startNote, 36);  // up to 48 by the first move, back by the second
    EXPECT_EQ(spiral.selectedNote, 43);
}

}  // namespace
}  // namespace qx
