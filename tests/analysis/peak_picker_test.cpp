// Peak picker: peak tests, harmonic grouping, interval rules and the series cap.
#include "analysis/peak_picker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qx {
namespace {

constexpr float kBinWidth = 11025.0f / 1024.0f;

// A float spectrum of n bins (plus the two the picker reads past n).
struct Spectrum {
    explicit Spectrum(int bins = 512) : n(bins), v(static_cast<size_t>(bins + 2), 0.0f) {}
    // A peak of Gaussian shape centred at `hz`, height `a`.
    Spectrum& Peak(float hz, float a) {
        const double c = hz / kBinWidth;
        for (int b = static_cast<int>(c) - 3; b <= static_cast<int>(c) + 4; ++b) {
            if (b >= 0 && b < n + 2) v[static_cast<size_t>(b)] += static_cast<float>(a * std::exp(-(b - c) * (b - c)));
        }
        return *this;
    }
    Spectrum& Bin(int b, float a) {
        v[static_cast<size_t>(b)] = a;
        return *this;
    }
    int n;
    std::vector<float> v;
};

TEST(PeakPicker, RejectsWhatIsNotAPeak) {
    struct Case { const char* what; Spectrum s; };
    const Case cases[] = {
        {"empty", Spectrum()},
        {"flat", [] { Spectrum s; for (auto& x : s.v) x = 1e-3f; return s; }()},
        {"below 2*mean + 2e-6", Spectrum().Bin(40, 1.9e-6f)},
        {"two equal top bins", Spectrum().Bin(40, 1e-3f).Bin(41, 1e-3f)},
        {"not above the bins two away", Spectrum().Bin(40, 1e-3f).Bin(38, 6e-4f).Bin(42, 6e-4f)},
        {"at or below 30 Hz", Spectrum().Bin(2, 1e-3f)},
        {"energy not above 2e-5", Spectrum().Bin(40, 1.5e-5f)},
    };
    for (const Case& c : cases) {
        PeakPicker picker;
        std::vector<float> v = c.s.v;
        const SeriesPick pick = picker.Pick(v.data(), c.s.n, kBinWidth);
        EXPECT_EQ(pick.frequency, 0.0f) << c.what;
        EXPECT_EQ(pick.energy, 0.0f) << c.what;
    }
}

TEST(PeakPicker, ClearsTheFirstTwoBinsAndLocatesAPeakBetweenBins) {
    Spectrum s;
    s.Bin(0, 5.0f).Bin(1, 5.0f).Peak(440.0f, 1e-3f);
    PeakPicker picker;
    const SeriesPick pick = picker.Pick(s.v.data(), s.n, kBinWidth);
    EXPECT_EQ(s.v[0], 0.0f);
    EXPECT_EQ(s.v[1], 0.0f);
    EXPECT_NEAR(pick.frequency, 440.0f, 0.5f);
    ASSERT_EQ(picker.SeriesCount(), 1);
    // Energy is the sum of the five bins around the top one (bin 40 or 41).
    const int top = s.v[40] > s.v[41] ? 40 : 41;
    float e = 0.0f;
    for (int b = top - 2; b <= top + 2; ++b) e += s.v[static_cast<size_t>(b)];
    EXPECT_NEAR(pick.energy, e, 1e-9f);
}

// Peaks join the first series whose next harmonic, or the one after, is
// within 3 %.
TEST(PeakPicker, GroupsHarmonics) {
    struct Case { std::vector<float> multiples; float harmonicSum; int nextHarmonic; };
    const Case cases[] = {
        {{1, 2, 3}, 6.0f, 4},
        {{1, 2, 4}, 7.0f, 5},       // one missing harmonic is tolerated
        {{1, 3}, 4.0f, 4},          // the 2nd missing
        {{1, 2.02f, 2.98f}, 6.0f, 4},
    };
    for (const Case& c : cases) {
        Spectrum s;
        for (float m : c.multiples) s.Peak(110.0f * m, 1e-3f);
        PeakPicker picker;
        const SeriesPick pick = picker.Pick(s.v.data(), s.n, kBinWidth);
        ASSERT_EQ(picker.SeriesCount(), 1) << c.multiples.size();
        EXPECT_FLOAT_EQ(picker.Series(0).harmonicSum, c.harmonicSum);
        EXPECT_EQ(picker.Series(0).nextHarmonic, c.nextHarmonic);
        EXPECT_NEAR(pick.frequency, 110.0f, 1.5f);
    }
    // Two missing harmonics found a new series.
    Spectrum s;
    s.Peak(110.0f, 1e-3f).Peak(440.0f, 1e-3f);
    PeakPicker picker;
    picker.Pick(s.v.data(), s.n, kBinWidth);
    EXPECT_EQ(picker.SeriesCount(), 2);
}

// A fifth or a fourth between the two lowest series gives their common
// fundamental with the summed energy, even against a stronger third series.
TEST(PeakPicker, IntervalRulesOverrideTheEnergyChoice) {
    struct Case { float low, high, expected; };
    const Case cases[] = {{100.0f, 150.0f, 50.0f}, {150.0f, 200.0f, 50.0f}, {220.0f, 330.0f, 110.0f}};
    for (const Case& c : cases) {
        Spectrum s;
        s.Peak(c.low, 1e-3f).Peak(c.high, 1e-3f).Peak(1733.0f, 5e-3f);
        PeakPicker picker;
        const SeriesPick pick = picker.Pick(s.v.data(), s.n, kBinWidth);
        ASSERT_EQ(picker.SeriesCount(), 3) << c.low;
        EXPECT_NEAR(pick.frequency, c.expected, 0.5f) << c.low;
        EXPECT_FLOAT_EQ(pick.energy, picker.Series(1).energy + picker.Series(0).energy);
    }
}

// A one-peak series meeting a peak a fifth above, with energy at a third of
// that peak's position, becomes the fundamental an octave below itself.
TEST(PeakPicker, FifthRuleRereadsASeriesAsItsSecondHarmonic) {
    Spectrum s;
    s.Peak(200.0f, 1e-4f).Peak(300.0f, 1e-4f);
    const int third = static_cast<int>(300.0f / kBinWidth / 3.0f + 0.5f);
    s.Bin(third, 1e-6f);  // above the mean, below the threshold
    PeakPicker picker;
    const SeriesPick pick = picker.Pick(s.v.data(), s.n, kBinWidth);
    ASSERT_GT(s.v[static_cast<size_t>(third)], picker.Mean());
    ASSERT_EQ(picker.SeriesCount(), 1);
    EXPECT_FLOAT_EQ(picker.Series(0).harmonicSum, 5.0f);
    EXPECT_EQ(picker.Series(0).nextHarmonic, 4);
    EXPECT_NEAR(pick.frequency, 100.0f, 0.5f);

    // Without energy at that bin the two stay apart, and the fifth between
    // them gives 100 Hz through the interval rule instead.
    Spectrum t;
    t.Peak(200.0f, 1e-4f).Peak(300.0f, 1e-4f);
    PeakPicker other;
    EXPECT_NEAR(other.Pick(t.v.data(), t.n, kBinWidth).frequency, 100.0f, 0.5f);
    EXPECT_EQ(other.SeriesCount(), 2);
}

TEST(PeakPicker, EqualEnergiesGoToTheFirstSeries) {
    Spectrum s;
    s.Bin(40, 1e-3f).Bin(100, 1e-3f);
    PeakPicker picker;
    EXPECT_FLOAT_EQ(picker.Pick(s.v.data(), s.n, kBinWidth).frequency, 40 * kBinWidth);
}

// Beyond 99 series, founders go to a spare record that is never chosen.
TEST(PeakPicker, CountsAtMostMaxSeries) {
    Spectrum s(1000);
    int peaks = 0;
    for (int b = 330; b < 640; b += 3, ++peaks) {
        s.Bin(b, peaks < MaxSeries ? 1e-3f + peaks * 1e-6f : 2e-3f);  // uncounted ones loudest
    }
    ASSERT_GT(peaks, MaxSeries + 1);
    PeakPicker picker;
    const SeriesPick pick = picker.Pick(s.v.data(), s.n, 1.0f);
    EXPECT_EQ(picker.SeriesCount(), MaxSeries);
    EXPECT_FLOAT_EQ(pick.frequency, 330.0f + 3.0f * (MaxSeries - 1));
}

}  // namespace
}  // namespace qx
