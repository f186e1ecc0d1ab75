// The view under a tuning: the needle and its in-tune colour follow the
// tempered target, the header shows what is not the default, and a
// reference beyond the slider shows the slider at its end with the true
// value in the text.
#include <gtest/gtest.h>

#include <vector>

#include "resources/command_table.h"
#include "support/counting_allocator.h"
#include "tuner/view_fixture.h"

namespace qx {
namespace {

std::vector<uint16_t> Region(const Layer& layer, int x, int y, int w, int h) {
    std::vector<uint16_t> pixels;
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c) pixels.push_back(layer.At(c, r));
    }
    return pixels;
}

int CountColour(const Layer& layer, uint16_t colour, int x, int y, int w, int h) {
    int n = 0;
    for (uint16_t p : Region(layer, x, y, w, h)) n += p == colour;
    return n;
}

TuningChoice Choice(Temperament t, int key, int transpose = 0) {
    TuningChoice c;
    c.temperament = t;
    c.key = key;
    c.transpose = transpose;
    return c;
}

// Just intonation on A puts C# 13.686 cents below the equal-tempered one:
// an equal-tempered C#5 is then sharp by that much (green, needle 28 rows
// up) and the just one in tune (white, at zero); with equal temperament it
// is the other way round.
TEST_F(ViewTest, NeedleAndInTuneColourFollowTheTarget) {
    struct Case { bool just; float note; int row; uint16_t colour; };
    const Case cases[] = {
        {false, 73.0f, 135, colours::kWhite},
        {true, 73.0f, 135 - 28, colours::kGreen},
        {true, 73.0f - 0.13686f, 135, colours::kWhite},
        {false, 73.0f - 0.13686f, 135 + 28, colours::kGreen},
    };
    for (const Case& c : cases) {
        Start(440.0f, commands::kGeneral);
        view.spiral.startNote = 60;  // C4..C7: C#5 on show
        view.ApplyTuning(c.just ? Choice(Temperament::Just, 9) : TuningChoice{});
        background.buf.fillRect(0, 0, kPictureWidth, kPictureHeight, 0);
        view.OnFrequency(FrequencyFromNote(c.note, 440.0f));
        EXPECT_EQ(background.At(216, c.row), c.colour) << c.just << " " << c.note;
    }
}

// One picture per header state, at the tuning line under the title (rows
// 10..18, 105 pixels): nothing by default, cyan text for a temperament or a
// transposition, and nothing again once back at the default.
TEST_F(ViewTest, HeaderShowsTheTuningWhenNotDefault) {
    Start(440.0f, commands::kGuitar);
    const std::vector<uint16_t> plain = Region(overlay, 0, 10, 105, 9);
    EXPECT_EQ(CountColour(overlay, colours::kCyan, 0, 10, 105, 9), 0);

    view.ApplyTuning(Choice(Temperament::Werckmeister3, 0));
    const std::vector<uint16_t> werckmeister = Region(overlay, 0, 10, 105, 9);
    EXPECT_GT(CountColour(overlay, colours::kCyan, 0, 10, 105, 9), 40);

    view.ApplyTuning(Choice(Temperament::Equal, 0, -2));
    const std::vector<uint16_t> bflat = Region(overlay, 0, 10, 105, 9);
    EXPECT_GT(CountColour(overlay, colours::kCyan, 0, 10, 105, 9), 10);
    EXPECT_NE(bflat, werckmeister);

    view.ApplyTuning(TuningChoice{});  // the old line must not stay behind
    EXPECT_EQ(Region(overlay, 0, 10, 105, 9), plain);
}

// A lock under a temperament measures from the locked note as tempered,
// and the header shows the tuning's line with the lock below it; unlocking
// clears the lock and leaves the tuning's line whole.
TEST_F(ViewTest, ALockedNoteIsTemperedAndShownBelowTheTuning) {
    Start(440.0f, commands::kGeneral);
    view.ApplyTuning(Choice(Temperament::Werckmeister3, 0));
    view.OnFrequency(FrequencyFromNote(64.0f, 440.0f));  // an equal-tempered E4
    ASSERT_TRUE(view.ToggleLock());
    EXPECT_EQ(view.lockedNote, 64);
    EXPECT_NEAR(view.MeasuredTarget().cents, -1.955f, 0.01f);
    view.OnFrequency(FrequencyFromNote(65.0f, 440.0f));  // an equal-tempered F4: still on E4
    EXPECT_EQ(view.TargetNote(), 64);
    EXPECT_NEAR(view.MeasuredTarget().cents, 100.0f - 1.955f, 0.02f);
    const std::vector<uint16_t> tuningLine = Region(overlay, 0, 10, 105, 9);
    EXPECT_GT(CountColour(overlay, colours::kCyan, 0, 10, 105, 9), 40);
    EXPECT_GT(CountColour(overlay, colours::kCyan, 0, 21, 63, 9), 20);
    EXPECT_FALSE(view.ToggleLock());
    EXPECT_EQ(CountColour(overlay, colours::kCyan, 0, 21, 63, 9), 0);
    EXPECT_EQ(Region(overlay, 0, 10, 105, 9), tuningLine);
}

// The spiral's letters name the written pitch: on a B-flat instrument the
// picture's A (semitone 33) becomes a B, its C digits the written octaves;
// back at concert pitch the picture's own letters return.
TEST_F(ViewTest, SpiralLettersShowTheWrittenNames) {
    Start(440.0f, commands::kGuitar);
    const SpiralBox a = SpiralLetterBox(view.spiral.cx, view.spiral.cy, 33, 7);
    const SpiralBox c = SpiralOuterCBox(view.spiral.cx, view.spiral.cy, 6);
    const std::vector<uint16_t> plainA = Region(overlay, a.left - 7, a.top, a.width + 14, a.height);
    const std::vector<uint16_t> plainC = Region(overlay, c.left, c.top, c.width + 14, c.height);
    EXPECT_GT(CountColour(overlay, colours::kOrange, a.left, a.top, a.width, a.height), 0);

    view.ApplyTuning(Choice(Temperament::Equal, 0, -2));
    EXPECT_NE(Region(overlay, a.left - 7, a.top, a.width + 14, a.height), plainA);
    EXPECT_GT(CountColour(overlay, colours::kOrange, a.left - 7, a.top, a.width + 14, a.height), 8);
    EXPECT_NE(Region(overlay, c.left, c.top, c.width + 14, c.height), plainC);  // "D5"
    // Nothing of the scale at the right is touched.
    EXPECT_EQ(CountColour(overlay, colours::kOrange, kPictureWidth - 22, 0, 22, kPictureHeight), 0);

    view.ApplyTuning(TuningChoice{});
    EXPECT_EQ(Region(overlay, a.left - 7, a.top, a.width + 14, a.height), plainA);
    EXPECT_EQ(Region(overlay, c.left, c.top, c.width + 14, c.height), plainC);
}

// 415 Hz: the slider is drawn exactly as at 430 Hz (its left end), the A4
// text differs, and the record is written with 430 Hz.
TEST_F(ViewTest, ReferenceOutsideTheSliderShowsTheSliderAtItsEnd) {
    Start(430.0f, commands::kGuitar);
    const std::vector<uint16_t> slider430 = Region(overlay, 132, 5, 85, 15);
    const std::vector<uint16_t> text430 = Region(overlay, 120, 20, 100, 9);
    view.SetReference(415.0f);
    EXPECT_EQ(view.slider.value, 0);
    EXPECT_EQ(Region(overlay, 132, 5, 85, 15), slider430);
    EXPECT_NE(Region(overlay, 120, 20, 100, 9), text430);
    Settings s{};
    view.StoreSettings(s);
    EXPECT_EQ(s.A4(), 430.0f);
    view.SetReference(466.0f);
    EXPECT_EQ(view.slider.value, view.slider.maxValue);
    view.StoreSettings(s);
    EXPECT_EQ(s.A4(), 450.0f);
    // The reference itself stays: a report of 415 Hz is A4 in tune.
    view.SetReference(415.0f);
    view.OnFrequency(415.0f);
    EXPECT_EQ(view.tracker.nearestNote, 69);
    EXPECT_NEAR(view.tuning.TargetFor(view.tracker.note).cents, 0.0f, 0.01f);
}

// A tapped note plays at the tuning's target: the synthesizer's reference is
// shifted by the note's offset, and left exactly as it is without one.
TEST_F(ViewTest, ToneReferenceShiftsByTheOffset) {
    Start(440.0f, commands::kGuitar);
    EXPECT_EQ(view.ToneReference(64), 440.0f);
    view.ApplyTuning(Choice(Temperament::Werckmeister3, 0));
    EXPECT_EQ(view.ToneReference(69), 440.0f);
    EXPECT_NEAR(FrequencyFromNote(64.0f, view.ToneReference(64)),
                FrequencyFromNote(64.0f + 0.01955f, 440.0f), 0.01f);
}

// Every report under a tuning, twelve-note or not, allocates nothing.
TEST_F(ViewTest, ReportsUnderATuningAllocateNothing) {
    Start(440.0f, commands::kGeneral);
    TuningChoice scale;
    scale.hasScale = true;
    for (int i = 1; i <= 13; ++i) scale.scale.cents.push_back(i * 1901.955 / 13.0);
    TuningChoice transposed = Choice(Temperament::Vallotti, 7, -9);
    transposed.names = NameStyle::Solfege;
    for (const TuningChoice& c : {transposed, scale}) {
        view.ApplyTuning(c);
        const long before = gAllocations.load();
        for (float hz = 200.0f; hz < 800.0f; hz *= 1.003f) view.OnFrequency(hz);
        EXPECT_EQ(gAllocations.load(), before);
    }
}

}  // namespace
}  // namespace qx
