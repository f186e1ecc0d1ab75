// MeasureNote on reading sequences whose answers are known.
#include "analysis/note_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using qx::MeasureNote;
using qx::NoteFigures;

constexpr double kPi = 3.14159265358979323846;
using qx::kReportSeconds;

// What the analyzer reads of a vibrato: its extent scaled by the window's
// response at its rate.
double WindowResponse(double hz) {
    const double x = 2.0 * kPi * hz * qx::kReadingSpreadSeconds;
    return std::exp(-0.5 * x * x);
}

NoteFigures Measure(double seconds, const std::function<double(double)>& cents) {
    std::vector<double> t;
    std::vector<float> c;
    for (double s = 0.0; s < seconds; s += kReportSeconds) {
        t.push_back(s);
        c.push_back(static_cast<float>(cents(s)));
    }
    return MeasureNote(t.data(), c.data(), static_cast<int>(t.size()));
}

TEST(MeasureNote, SteadyToneHasItsOffsetNoSpreadAndNoVibrato) {
    // A hundredth of a cent of jitter, as a steady tone reads.
    int k = 0;
    const NoteFigures f = Measure(2.0, [&](double) { return 7.0 + ((k++ % 2) ? 0.01 : -0.01); });
    EXPECT_NEAR(f.meanCents, 7.0, 0.1);
    EXPECT_LE(f.spreadCents, 0.1);
    EXPECT_EQ(f.settleMs, 0.0f);
    EXPECT_FALSE(f.HasVibrato());
    EXPECT_TRUE(std::isnan(f.vibratoCents));
    EXPECT_FALSE(f.vibratoCentred);
}

TEST(MeasureNote, VibratoRateExtentAndCentre) {
    struct Case {
        double hz, extent, centre;
        bool centred;
    };
    for (const Case& c : {Case{5.5, 30.0, 0.0, true}, Case{4.0, 12.0, 1.5, true}, Case{7.0, 20.0, 14.0, false}}) {
        SCOPED_TRACE(c.hz);
        const double read = c.extent * WindowResponse(c.hz);
        const NoteFigures f = Measure(3.0, [&](double t) { return c.centre + read * std::sin(2.0 * kPi * c.hz * t); });
        ASSERT_TRUE(f.HasVibrato());
        EXPECT_NEAR(f.vibratoHz, c.hz, 0.1);
        EXPECT_NEAR(f.vibratoCents, c.extent, 2.0);
        EXPECT_NEAR(f.meanCents, c.centre, 0.5);
        EXPECT_LT(f.spreadCents, 0.5);  // the vibrato is taken out
        EXPECT_EQ(f.vibratoCentred, c.centred);
        EXPECT_EQ(f.settleMs, 0.0f);  // about its centre, a vibrato is settled
    }
}

TEST(MeasureNote, ReadingsHeldBackMidSwingDoNotShrinkTheVibrato) {
    // Every third reading lags halfway back to the one before, as the
    // estimator's averaging leaves some of a vibrato's readings.
    const double read = 30.0 * WindowResponse(5.5);
    double previous = 0.0;
    int k = 0;
    const NoteFigures f = Measure(3.0, [&](double t) {
        const double v = read * std::sin(2.0 * kPi * 5.5 * t);
        const double r = (k++ % 3 == 2) ? 0.5 * (v + previous) : v;
        previous = r;
        return r;
    });
    ASSERT_TRUE(f.HasVibrato());
    EXPECT_NEAR(f.vibratoHz, 5.5, 0.1);
    EXPECT_NEAR(f.vibratoCents, 30.0, 2.0);
}

TEST(MeasureNote, ArrivingSharpSettlesWhenItStaysWithinTheBand) {
    // 20 cents sharp, within 5 cents of its pitch from 300 ms on.
    const NoteFigures f = Measure(2.0, [](double t) { return 20.0 * std::exp(-t * std::log(4.0) / 0.3) - 1.0; });
    EXPECT_NEAR(f.settleMs, 300.0, 50.0);
    EXPECT_NEAR(f.meanCents, -0.5, 1.0);  // of the settled readings
    EXPECT_FALSE(f.HasVibrato());
}

TEST(MeasureNote, AGlideThatNeverStopsNeverSettles) {
    const NoteFigures f = Measure(2.0, [](double t) { return -60.0 + 60.0 * t; });
    EXPECT_TRUE(std::isnan(f.settleMs));
    EXPECT_FALSE(f.HasVibrato());
    EXPECT_NEAR(f.meanCents, 0.0, 2.0);  // all readings, when none settled
}

TEST(MeasureNote, OneReadingAndNone) {
    const double t = 1.0;
    const float c = -3.5f;
    const NoteFigures one = MeasureNote(&t, &c, 1);
    EXPECT_EQ(one.meanCents, -3.5f);
    EXPECT_EQ(one.spreadCents, 0.0f);
    EXPECT_EQ(one.settleMs, 0.0f);
    EXPECT_FALSE(one.HasVibrato());
    EXPECT_TRUE(std::isnan(MeasureNote(&t, &c, 0).meanCents));
}

TEST(MeasureNote, ShortNoteHasNoVibrato) {
    // Under two cycles of a swing cannot be told from a bend.
    const NoteFigures f = Measure(0.4, [](double t) { return 25.0 * std::sin(2.0 * kPi * 4.0 * t); });
    EXPECT_FALSE(f.HasVibrato());
}

}  // namespace
