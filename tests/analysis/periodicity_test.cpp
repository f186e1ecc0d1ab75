// Periodicity: the time-domain difference at a lag, and which lags are periods.
#include "analysis/periodicity.h"
#include "analysis/own_period.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qx {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// 1024 samples of partials h with amplitudes a[h - 1] of a tone of `period` samples.
std::vector<int16_t> Tone(double period, const std::vector<double>& a) {
    std::vector<int16_t> x(Periodicity::kMaxLen);
    for (size_t i = 0; i < x.size(); ++i) {
        double v = 0.0;
        for (size_t h = 1; h <= a.size(); ++h) v += a[h - 1] * std::sin(kTwoPi * h * i / period + h);
        x[i] = static_cast<int16_t>(std::lrint(8000.0 * v));
    }
    return x;
}

TEST(PeriodicityTest, DifferenceAtPeriodsAndFractions) {
    // A period of 100.4 samples (109.8 Hz at 11025 Hz): not a whole lag.
    const std::vector<int16_t> x = Tone(100.4, {1.0, 0.5, 0.3});
    Periodicity p;
    p.Load(x.data(), static_cast<int>(x.size()));
    struct Case {
        float lag;
        float low, high;
    } cases[] = {
        {100.4f, 0.0f, 0.002f},  // its period, between two whole lags
        {200.8f, 0.0f, 0.002f},  // twice it
        {50.2f, 1.0f, 2.0f},     // half of it: the fundamental and third partial invert
        {75.0f, 0.3f, 2.0f},     // no relation
    };
    for (const Case& c : cases) {
        const float d = p.Difference(c.lag, 0.02f);
        EXPECT_GE(d, c.low) << c.lag;
        EXPECT_LE(d, c.high) << c.lag;
    }
}

TEST(PeriodicityTest, FinestFindsANarrowDipsFloorBetweenWholeLags) {
    // A period of 31.5 samples (350 Hz) with partials to 2.8 kHz: its dip
    // is about a sample wide, and its floor lies half way between two
    // whole lags, where their parabola misses it by a wide margin. Twice
    // the period falls on a whole lag, so the parabola finds that floor:
    // judged by Difference, twice the period seems to repeat better.
    const std::vector<int16_t> x = Tone(31.5, {0.6, 0.6, 0.6, 0.5, 0.5, 0.4, 0.4, 0.3});
    Periodicity p;
    p.Load(x.data(), static_cast<int>(x.size()));
    const float coarse = p.Difference(31.5f, 0.02f), twice = p.Difference(63.0f, 0.02f);
    const float fine = p.Finest(31.5f, 0.02f);
    EXPECT_GT(coarse, twice + 0.01f);
    EXPECT_LT(fine, 0.002f);
    EXPECT_GE(fine, 0.0f);
    EXPECT_LT(p.Finest(63.0f, 0.02f), 0.002f);
    // Fractions of the period stay far from repeating, and a lag too long
    // to compare tells nothing, as with Difference.
    EXPECT_GT(p.Finest(15.75f, 0.02f), 0.5f);
    EXPECT_EQ(p.Finest(900.0f, 0.02f), 2.0f);
}

TEST(PeriodicityTest, ASlopeIsNoDip) {
    // A sine compared three quarters and a quarter of its period later:
    // d falls or rises straight through the range tried, and the floor of
    // a parabola through the lowest end is no repeat at all.
    const std::vector<int16_t> x = Tone(100.0, {1.0});
    Periodicity p;
    p.Load(x.data(), static_cast<int>(x.size()));
    for (const float lag : {75.0f, 25.0f, 70.0f}) {
        const float d = p.Difference(lag, 0.02f);
        EXPECT_GT(d, 0.5f) << lag;
        EXPECT_LT(d, 1.6f) << lag;
    }
}

TEST(PeriodicityTest, APeriodIsOnlyAPeriodWhenItsOwnHalfDoesNotRepeat) {
    Periodicity p;
    // Strong octave, weak fundamental and third partial: 100 samples is
    // the period, 50 is not.
    const std::vector<int16_t> weak = Tone(100.0, {0.15, 1.0, 0.15, 0.6});
    p.Load(weak.data(), static_cast<int>(weak.size()));
    EXPECT_TRUE(RepeatsInOwnRight(p, 100.0f));
    EXPECT_FALSE(RepeatsInOwnRight(p, 50.0f));
    // Fainter odd partials: the half passes the loose test, not the strict
    // one a settled note is held to; the period passes both.
    const std::vector<int16_t> faint = Tone(100.0, {0.11, 1.0, 0.11, 0.6});
    p.Load(faint.data(), static_cast<int>(faint.size()));
    EXPECT_TRUE(RepeatsInOwnRight(p, 50.0f));
    EXPECT_FALSE(RepeatsAsWellAsTwice(p, 50.0f, 0.02f));
    EXPECT_TRUE(RepeatsAsWellAsTwice(p, 100.0f, 0.02f));
    // Even partials only: the period is 50 samples after all.
    const std::vector<int16_t> even = Tone(100.0, {0.0, 1.0, 0.0, 0.6});
    p.Load(even.data(), static_cast<int>(even.size()));
    EXPECT_TRUE(RepeatsInOwnRight(p, 50.0f));
    EXPECT_TRUE(RepeatsAsWellAsTwice(p, 50.0f, 0.02f));
}

TEST(PeriodicityTest, DeepestFindsThePeriodInsideARangeOrNothing) {
    // A B0 of 355.3 samples (31.03 Hz), its fundamental faint.
    const std::vector<int16_t> x = Tone(355.3, {0.2, 1.0, 0.8, 0.5, 0.3});
    Periodicity p;
    p.Load(x.data(), static_cast<int>(x.size()));
    float depth = -1.0f;
    EXPECT_NEAR(p.Deepest(296.0f, 426.0f, &depth), 355.3f, 0.05f);
    EXPECT_LT(depth, 0.01f);
    struct Case {
        float lo, hi;
        const char* why;
    } none[] = {
        {200.0f, 300.0f, "the period lies beyond: the lowest d at the range's end"},
        {360.0f, 420.0f, "the dip's floor lies just below the range"},
        {780.0f, 900.0f, "too few samples left to compare"},
        {355.0f, 356.0f, "no lag inside the range"},
    };
    for (const Case& c : none) {
        depth = -1.0f;
        EXPECT_EQ(p.Deepest(c.lo, c.hi, &depth), 0.0f) << c.why;
        EXPECT_EQ(depth, 2.0f) << c.why;
    }
}

TEST(PeriodicityTest, NoEvidenceFromSilenceOrTooLongALag) {
    std::vector<int16_t> silence(Periodicity::kMaxLen, 0);
    Periodicity p;
    p.Load(silence.data(), static_cast<int>(silence.size()));
    EXPECT_EQ(p.Difference(100.0f, 0.02f), 2.0f);
    EXPECT_FALSE(RepeatsInOwnRight(p, 100.0f));
    float depth = -1.0f;
    EXPECT_EQ(p.Deepest(80.0f, 120.0f, &depth), 0.0f);

    const std::vector<int16_t> x = Tone(400.0, {1.0});
    p.Load(x.data(), static_cast<int>(x.size()));
    EXPECT_EQ(p.At(Periodicity::kMaxLen - Periodicity::kMinOverlap + 1), 2.0f);
    EXPECT_FALSE(RepeatsInOwnRight(p, 400.0f));  // twice 400 leaves too little to compare
    EXPECT_FALSE(RepeatsAsWellAsTwice(p, 400.0f, 1.0f));
}

}  // namespace
}  // namespace qx
