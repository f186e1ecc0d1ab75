// The tuner view: placement, the per-report update with range following,
// and the taps on the spiral, the slider and the calibrate icon.
#include "tuner/tuner_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/a4_reference.h"
#include "resources/command_table.h"
#include "tuner/view_fixture.h"

namespace qx {
namespace {

TEST_F(ViewTest, SetupPlacesTheWidgets) {
    Start(440.0f, commands::kGuitar);
    const SpiralPixel c = view.ScopeCentre();
    EXPECT_EQ(c.x, 120);
    EXPECT_EQ(c.y, kScopeCentreY);
    EXPECT_EQ(view.spiral.cx, 120);
    EXPECT_EQ(view.spiral.cy, 135);
    EXPECT_EQ(view.meter.x, 218);
    EXPECT_EQ(view.meter.top, 32);
    EXPECT_EQ(view.readout.stripHeight, 36);
    EXPECT_EQ(view.slider.x, 132);
    EXPECT_EQ(view.slider.width, 84);
    EXPECT_EQ(view.slider.maxValue, kA4SliderMax);
    EXPECT_EQ(view.slider.value, 20);
    EXPECT_FALSE(view.frozen);
    // The first picture: slider mark, calibrate icon, the cent scale.
    EXPECT_EQ(overlay.At(172, 8), colours::kRed);
    EXPECT_NE(overlay.CountOtherThan(0, 221, 5, 16, 15), 0);
    EXPECT_NE(overlay.CountOtherThan(0, 218, 32, 17, 207), 0);
    EXPECT_EQ(background.CountOtherThan(0), 0);
}

TEST_F(ViewTest, ReportsAtOrBelowZeroChangeNothing) {
    Start(440.0f, commands::kGeneral);
    view.OnFrequency(440.0f);
    const PitchTracker before = view.tracker;
    const std::vector<uint16_t> bg = background.store, ov = overlay.store;
    for (float f : {0.0f, -440.0f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        view.OnFrequency(f);
    }
    EXPECT_EQ(std::memcmp(&before, &view.tracker, sizeof before), 0);
    EXPECT_EQ(bg, background.store);
    EXPECT_EQ(ov, overlay.store);
}

TEST_F(ViewTest, InRangeReportMovesMarkerAndNeedle) {
    Start(440.0f, commands::kGuitar);
    view.OnFrequency(FrequencyFromNote(40.0f, 440.0f));  // E2
    const SpiralPixel m = view.spiral.Position(40.0f, 0);
    EXPECT_EQ(background.At(m.x, m.y), colours::kLightGreen);
    EXPECT_EQ(background.At(216, 135), colours::kWhite);  // in tune: white needle at zero
}

TEST_F(ViewTest, ReportOutsideAFixedRangeShowsOnlyTheEdgeArrow) {
    Start(440.0f, commands::kGuitar);
    view.OnFrequency(1000.0f);
    view.OnFrequency(1000.0f);
    EXPECT_EQ(view.spiral.startNote, 36);  // a preset with strings never follows
    const int ax = 120 + 10, ay = 135 - 105 - 2;
    EXPECT_EQ(background.At(ax, ay), colours::kLightGreen);
    EXPECT_EQ(background.CountOtherThan(0, 200, 0, 40, kPictureHeight), 0);  // no needle
    EXPECT_EQ(background.CountOtherThan(0, 0, 140, 200, 128), 0);            // no marker, no frame
}

TEST_F(ViewTest, GeneralRangeFollowsContinuousNotesByOctaves) {
    Start(440.0f, commands::kGeneral);
    ASSERT_EQ(view.spiral.startNote, 36);
    struct Step { float first, second; int start; };
    const Step steps[] = {
        {1000.0f, 1020.0f, 60},  // 83.56: above the window, continuous
        {4000.0f, 4100.0f, 84},  // 107.64
        {70.0f, 71.0f, 36},      // 37.42: back down to its own C
        {60.0f, 61.0f, 24},      // 34.79: down to C1, where a bass's E1 is shown
        {27.5f, 27.6f, 12},      // 21.06: a piano's A0, from C0
        {300.0f, 301.0f, 36},    // 62.4: above C0 .. C3
        {15.0f, 15.1f, 36},      // 10.6: below C0, ignored
    };
    for (const Step& s : steps) {
        const int8_t before = view.spiral.startNote;
        view.OnFrequency(s.first);  // a jump is never continuous
        EXPECT_EQ(view.spiral.startNote, before) << s.first;
        view.OnFrequency(s.second);
        EXPECT_EQ(view.spiral.startNote, s.start) << s.second;
    }
}

TEST_F(ViewTest, SingingFollowsButNotAcrossAJump) {
    Start(440.0f, commands::kSinging);
    view.OnFrequency(440.0f);
    view.OnFrequency(900.0f);  // ratio over 1.04
    EXPECT_FALSE(view.tracker.continuous);
    EXPECT_EQ(view.spiral.startNote, 36);
    view.OnFrequency(905.0f);
    EXPECT_EQ(view.spiral.startNote, 48);  // note 81.2 lies in the top octave of 48..84
}

TEST_F(ViewTest, CalibrateTakesAPlausibleLastPitchAsA4) {
    Start(440.0f, commands::kGeneral);
    view.OnFrequency(441.3f);
    EXPECT_TRUE(view.HandleTap(230, 10));
    EXPECT_EQ(view.tracker.a4, 441.3f);
    EXPECT_EQ(view.slider.value, 23);
    EXPECT_EQ(background.At(221, 5), colours::kWhite);  // the white frame
    EXPECT_EQ(background.At(228, 12), 0);
    // The header shows the new value: drawing it again changes nothing.
    Layer expected(0);
    expected.store = overlay.store;
    const int x = 180 - 10 * 7 / 2;
    expected.buf.drawText("A4=441.3Hz", x, 20, colours::kYellow, 0);
    EXPECT_EQ(expected.store, overlay.store);
}

TEST_F(ViewTest, CalibrateRefusesPitchesOutsideTheA4Range) {
    for (float last : {450.0f, 430.0f, 0.0f}) {
        Start(440.0f, commands::kGeneral);
        if (last > 0.0f) view.OnFrequency(last);
        const std::vector<uint16_t> ov = overlay.store;
        EXPECT_TRUE(view.HandleTap(221, 5));
        EXPECT_EQ(view.tracker.a4, 440.0f) << last;
        EXPECT_EQ(view.slider.value, 20) << last;
        EXPECT_EQ(background.At(221, 5), colours::kGreyGreen) << last;
        EXPECT_EQ(background.At(228, 12), colours::kGreyGreen) << last;
        EXPECT_EQ(ov, overlay.store) << last;
    }
}

TEST_F(ViewTest, SliderTapsSetA4) {
    Start(450.0f, commands::kGuitar);
    ASSERT_EQ(view.slider.value, 40);
    EXPECT_TRUE(view.HandleTap(216, 12));  // right arrow at the top end
    EXPECT_EQ(view.tracker.a4, 450.0f);
    EXPECT_TRUE(view.HandleTap(132, 12));  // left arrow
    EXPECT_EQ(view.tracker.a4, 449.5f);
    const int x0 = view.slider.TrackLeft();
    EXPECT_TRUE(view.HandleTap(x0 + 32, 12));  // the middle of the track
    EXPECT_EQ(view.slider.value, 21);
    EXPECT_EQ(view.tracker.a4, 430.0f + 21 * 0.5f);
    // The Info text now measures against the new A4.
    char text[kPresetInfoSize];
    view.PresetInfo(text);
    EXPECT_NE(std::strstr(text, "( 82.50 Hz )"), nullptr) << text;
}

TEST_F(ViewTest, TapOnANoteSelectsIt) {
    Start(440.0f, commands::kGuitar);
    EXPECT_TRUE(TapNote(45));
    int8_t note = 0;
    ASSERT_TRUE(view.spiral.GetSelected(&note));
    EXPECT_EQ(note, 45);
    const SpiralPixel p = view.spiral.Position(45.0f, 0);
    EXPECT_EQ(background.At(p.x + 11, p.y), colours::kCyan);
}

TEST_F(ViewTest, TapOnNothingReturnsFalseAndDrawsNothing) {
    Start(440.0f, commands::kCustom1);
    const std::vector<uint16_t> bg = background.store, ov = overlay.store;
    for (const SpiralPixel p : {SpiralPixel{120, 135}, SpiralPixel{5, 260}, SpiralPixel{239, 100}}) {
        EXPECT_FALSE(view.HandleTap(p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_EQ(bg, background.store);
    EXPECT_EQ(ov, overlay.store);
    EXPECT_EQ(view.current.noteCount, 0);
}

TEST_F(ViewTest, SwitchPresetRedrawsSpiralAndTitle) {
    Start(440.0f, commands::kGuitar);
    const SpiralPixel e2 = view.spiral.Position(40.0f, 0);
    EXPECT_EQ(overlay.At(e2.x + 7, e2.y), colours::kOrange);  // Guitar's E2 ring
    view.SwitchPreset(commands::kViolin);
    EXPECT_EQ(view.spiral.startNote, 48);
    const SpiralPixel g3 = view.spiral.Position(55.0f, 0);
    EXPECT_EQ(overlay.At(g3.x + 7, g3.y), colours::kOrange);
    // The title box holds exactly "Violin".
    Layer title(0);
    title.buf.drawText("Violin", 0, 0, colours::kYellow, 0);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 84; ++x) ASSERT_EQ(overlay.At(x, y), title.At(x, y)) << x << "," << y;
    }
}

// In the strobe view a preset changes the header and nothing else: no
// spiral is drawn over the bands, the picture is the strobe's own.
TEST_F(ViewTest, SwitchPresetInTheStrobeViewKeepsTheBands) {
    Start(440.0f, commands::kGuitar);
    view.SetMode(ViewMode::Strobe);
    view.SwitchPreset(commands::kViolin);
    const std::vector<uint16_t> bg = background.store, ov = overlay.store;
    view.RepaintAll();
    EXPECT_EQ(ov, overlay.store);
    EXPECT_EQ(bg, background.store);
    const SpiralPixel g3 = view.spiral.Position(55.0f, 0);
    EXPECT_NE(overlay.At(g3.x + 7, g3.y), colours::kOrange) << "no violin ring";
}

// In the trace view, a preset or a new A4 during a note changes the header
// and the readout, never draws the spiral, its marker or the needle over the
// trace: the picture is the one the trace view itself would paint.
TEST_F(ViewTest, SwitchPresetOrA4InTheTraceViewKeepsTheTrace) {
    Start(440.0f, commands::kGuitar);
    view.SetMode(ViewMode::Trace);
    view.OnFrequency(FrequencyFromNote(55.0f, 440.0f));  // G3
    view.SwitchPreset(commands::kViolin);
    view.SetReference(441.0f);
    const std::vector<uint16_t> ov = overlay.store;
    const SpiralPixel g3 = view.spiral.Position(55.0f, 0);
    EXPECT_NE(overlay.At(g3.x + 7, g3.y), colours::kOrange) << "no violin ring";
    EXPECT_NE(background.At(g3.x, g3.y), colours::kLightGreen) << "no spiral marker";
    view.RepaintAll();
    view.RedrawReading();
    EXPECT_EQ(ov, overlay.store);
}

// The diagnostics reset: tracker back to its start, the widgets' self-tests,
// and the test figures at the top left.
// The diagnostic restarts the tracker's pitch but keeps the user's A4 and
// preset (a reset to 440 would show one A4 and save another).
TEST_F(ViewTest, ResetViewRestartsTheTrackerAndDrawsTheTestFigures) {
    Start(445.0f, commands::kCustom2);
    TapNote(50);
    view.ResetView();
    EXPECT_EQ(view.tracker.a4, 445.0f);
    EXPECT_TRUE(view.tracker.fixedNotes);
    EXPECT_NEAR(view.tracker.note, 68.97f, 1e-4f);
    EXPECT_EQ(view.tracker.nearestNote, 69);
    EXPECT_EQ(overlay.At(10, 10), 0);
    EXPECT_EQ(overlay.At(12, 10), colours::kWhite);
    EXPECT_EQ(CurrentNotes(), std::vector<int>{50});  // the self-test edits its own preset
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The header shows a lock under the title and clears it again; readouts
// measure from the locked note while within 600 cents of it.
TEST_F(ViewTest, LockShowsInTheHeaderAndHoldsTheTarget) {
    Start(440.0f, commands::kGeneral);
    const std::vector<uint16_t> unlocked = overlay.store;
    view.OnFrequency(440.0f);
    ASSERT_TRUE(view.ToggleLock());
    EXPECT_EQ(view.lockedNote, 69);
    EXPECT_GT(overlay.CountOtherThan(0, 0, 11, 63, 9), 20);
    struct Case { float hz; int target; };
    const Case cases[] = {{466.16f, 69}, {311.2f, 69}, {621.5f, 69}, {300.0f, 62}, {640.0f, 75}};
    for (const Case& c : cases) {
        view.OnFrequency(c.hz);
        EXPECT_EQ(view.TargetNote(), c.target) << c.hz;
    }
    EXPECT_FALSE(view.ToggleLock());
    EXPECT_EQ(overlay.CountOtherThan(0, 0, 11, 63, 9), 0);
    view.RepaintAll();
    EXPECT_EQ(overlay.store, unlocked);
}

}  // namespace
}  // namespace qx
