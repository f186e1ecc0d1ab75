// PitchTrace: where readings land, the band, gaps, names, fading and the frame.
#include "render/pitch_trace.h"

#include <gtest/gtest.h>

#include "render/widget_layers.h"

namespace qx {
namespace {

constexpr double kStep = 512.0 / 11025.0;

class PitchTraceTest : public ::testing::Test {
protected:
    PitchTraceTest() : trace(&bg.buf, &ov.buf) { trace.Init(0, 34, 236, 178); }
    // Readings of `cents` from t0 to t1; the first names a new note when given.
    double Hold(double t0, double t1, float cents, const char* name = nullptr) {
        double t = t0;
        for (bool first = true; t < t1; t += kStep, first = false) trace.Add(t, cents, first ? name : nullptr);
        return t;
    }
    // The line's pixel in column x: the one that is neither black, band nor grid.
    int LineRow(int x) const {
        for (int y = trace.Top(); y < trace.Top() + trace.Height(); ++y) {
            const uint16_t p = bg.At(x, y);
            if (p != 0 && p != colours::kTraceBand && p != colours::kTraceGrid) return y;
        }
        return -1;
    }
    Layer bg, ov;
    PitchTrace trace;
};

TEST_F(PitchTraceTest, ReadingsScrollCentredWithBandGapAndNames) {
    Hold(0.0, 4.0, 0.0f, "A4");
    Hold(5.0, 8.0, 30.0f, "B4");  // a second of silence between
    const double now = 8.0;
    trace.Draw(now);
    // The band: +-5 cents, shaded across the plot where no line is.
    const int gapColumn = trace.ColumnOf(4.5, now);
    EXPECT_EQ(bg.At(gapColumn, trace.RowOf(4.0f)), colours::kTraceBand);
    EXPECT_EQ(bg.At(gapColumn, trace.RowOf(-4.0f)), colours::kTraceBand);
    EXPECT_EQ(bg.At(gapColumn, trace.RowOf(8.0f)), 0);
    EXPECT_EQ(bg.At(gapColumn, trace.RowOf(0.0f)), colours::kTraceGrid);  // the centre line
    // The gap: nothing joins the two notes.
    EXPECT_EQ(LineRow(gapColumn), -1);
    // The readings where they belong: in tune green, 30 cents sharp orange, fresh.
    EXPECT_EQ(LineRow(trace.ColumnOf(7.0, now)), trace.RowOf(30.0f));
    EXPECT_EQ(bg.At(trace.ColumnOf(7.0, now), trace.RowOf(30.0f)), colours::kTraceOff);
    EXPECT_EQ(LineRow(trace.ColumnOf(2.0, now)), trace.RowOf(0.0f));
    // The older line has faded: at six seconds, dimmer than fresh green.
    const uint16_t old = bg.At(trace.ColumnOf(2.0, now), trace.RowOf(0.0f));
    EXPECT_NE(old, colours::kLightGreen);
    EXPECT_NE(old, 0);
    EXPECT_LT(old >> 5 & 0x3F, colours::kLightGreen >> 5 & 0x3F);
    // Each note's name in cyan near its first reading.
    int cyan = 0;
    const int x = trace.ColumnOf(5.0, now);
    for (int y = trace.Top(); y < trace.Top() + trace.Height(); ++y) {
        for (int c = x; c < x + 14; ++c) cyan += bg.At(c, y) == colours::kCyan;
    }
    EXPECT_GT(cyan, 5);
}

TEST_F(PitchTraceTest, OldReadingsLeaveAndFarOnesStayAtTheEdge) {
    Hold(0.0, 1.0, 0.0f, "C4");
    Hold(1.0, 2.0, 90.0f, "C#4");
    Hold(2.0, 3.0, -90.0f);
    const double now = 10.8;  // the first readings are older than the span
    trace.Draw(now);
    EXPECT_LT(trace.ColumnOf(0.5, now), trace.Left());
    EXPECT_EQ(LineRow(trace.ColumnOf(2.5, now)), trace.RowOf(-50.0f));
    EXPECT_EQ(trace.RowOf(-90.0f), trace.RowOf(-50.0f));
    EXPECT_EQ(trace.RowOf(90.0f), trace.Top());
    EXPECT_EQ(LineRow(trace.ColumnOf(1.5, now)), trace.Top());
    // Nothing is drawn outside the plot's rectangle.
    EXPECT_EQ(bg.CountOtherThan(0, 0, 0, 240, 34), 0);
    EXPECT_EQ(bg.CountOtherThan(0, 0, 212, 240, 56), 0);
}

TEST_F(PitchTraceTest, TheBandIsTheOneTheViewUses) {
    trace.bandCents = 2.0f;  // In tune within 2 cents
    Hold(0.0, 2.0, 3.0f, "A4");
    trace.Draw(2.0);
    const int x = trace.ColumnOf(1.0, 2.0);
    EXPECT_EQ(bg.At(x - 1, trace.RowOf(1.5f)), colours::kTraceBand);
    EXPECT_EQ(bg.At(x - 1, trace.RowOf(-4.0f)), 0);
    EXPECT_EQ(bg.At(x, trace.RowOf(3.0f)), colours::kTraceOff);  // out of a 2-cent band
}

TEST_F(PitchTraceTest, TheRingKeepsTheNewestReadings) {
    for (int i = 0; i < kTracePoints + 40; ++i) trace.Add(i * kStep, i < 40 ? 40.0f : 0.0f, i == 0 ? "A4" : nullptr);
    const double now = (kTracePoints + 39) * kStep;
    trace.Draw(now);
    // The 40 sharp readings were overwritten: none is drawn at +40 cents.
    EXPECT_EQ(bg.CountOtherThan(0, trace.Left(), trace.RowOf(40.0f), trace.Width(), 1), 0);
    EXPECT_EQ(LineRow(trace.ColumnOf(now - 1.0, now)), trace.RowOf(0.0f));
}

TEST_F(PitchTraceTest, TheFrameHasLabelsAndDottedLines) {
    trace.DrawFrame();
    EXPECT_GT(ov.CountOtherThan(0, 0, trace.RowOf(25.0f) - 4, 24, 9), 5);   // "25"
    EXPECT_GT(ov.CountOtherThan(0, 0, trace.RowOf(-25.0f) - 4, 24, 9), 5);  // "-25"
    const int dots = ov.CountOtherThan(0, trace.Left(), trace.RowOf(25.0f), trace.Width(), 1);
    EXPECT_GT(dots, trace.Width() / 4);
    EXPECT_LT(dots, trace.Width() / 2);  // dotted: the line shows through
    EXPECT_EQ(ov.CountOtherThan(0, trace.Left(), trace.RowOf(10.0f), trace.Width(), 1), 0);
}

}  // namespace
}  // namespace qx
