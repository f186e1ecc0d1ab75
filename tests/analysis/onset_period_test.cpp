// OnsetPeriod: a note begun late in a window read from its newest samples, and nothing where no note begins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/onset_period.h"

namespace qx {
namespace {

constexpr float kRate = 11025.0f;
constexpr int kWindow = 1024;
constexpr double kTwoPi = 6.283185307179586;

enum class Shape { kHarmonic, kPluck, kMissingFundamental };

// A window of near silence (a faint hiss) in which a tone of `hz` starts
// `sounding` samples before its end, at about -6 dBFS.
std::vector<int16_t> Window(double hz, int sounding, Shape shape, double hissRms = 3.0) {
    std::vector<int16_t> w(kWindow);
    unsigned seed = 7;
    for (int i = 0; i < kWindow; ++i) {
        seed = seed * 1103515245u + 12345u;
        double v = hissRms * 1.7 * (static_cast<double>((seed >> 16) & 0x7FFF) / 32768.0 - 0.5);
        const int t = i - (kWindow - sounding);
        if (t >= 0) {
            double tone = 0.0;
            for (int h = 1; h <= 8 && h * hz < kRate / 2; ++h) {
                if (shape == Shape::kMissingFundamental && h == 1) continue;
                // A pluck: bright at first, its upper partials dying fastest.
                const double decay = shape == Shape::kPluck ? std::exp(-h * 12.0 * t / kRate) : 1.0;
                tone += decay / h * std::sin(kTwoPi * hz * h * t / kRate + h);
            }
            v += 9000.0 * tone;
        }
        w[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(v));
    }
    return w;
}

double CentsOff(float got, double hz) { return 1200.0 * std::log2(got / hz); }

struct ToneCase {
    double hz;
    int sounding;  // samples of the note at the window's end
    Shape shape;
};

// From 20 ms of a note on, across the range the first reading serves, the
// period is timed to a few cents and in its octave, with the spectrum's
// proposal and without one.
TEST(OnsetPeriod, ReadsANoteBegunLateInTheWindow) {
    const ToneCase cases[] = {
        {110.0, 260, Shape::kHarmonic},  {220.0, 220, Shape::kHarmonic},
        {440.0, 220, Shape::kHarmonic},  {880.0, 260, Shape::kHarmonic},
        {164.8, 300, Shape::kPluck},     {659.3, 260, Shape::kPluck},
        {196.0, 300, Shape::kMissingFundamental},
    };
    for (const ToneCase& c : cases) {
        const std::vector<int16_t> w = Window(c.hz, c.sounding, c.shape);
        OnsetPeriod onset;
        const float alone = onset.FirstReading(w.data(), kWindow, kRate, 0.0f);
        EXPECT_NEAR(CentsOff(alone, c.hz), 0.0, 5.0) << c.hz << " Hz, " << c.sounding << " samples: " << alone;
        EXPECT_LE(onset.Span(), c.sounding) << c.hz;
        EXPECT_GT(onset.Span(), c.sounding - 8) << c.hz;
        const float backed = onset.FirstReading(w.data(), kWindow, kRate, static_cast<float>(c.hz * 1.01));
        EXPECT_NEAR(CentsOff(backed, c.hz), 0.0, 5.0) << c.hz;
    }
}

// What must give no reading: a note already sounding through the window, a
// note too new to time (10 ms), a note whose window held a loud sound
// before it, a hiss alone, and a reading that contradicts the spectrum's
// proposal by more than a quarter tone.
TEST(OnsetPeriod, StaysSilentWhereNoNewNoteCanBeTimed) {
    OnsetPeriod onset;
    const std::vector<int16_t> held = Window(220.0, kWindow, Shape::kHarmonic);
    EXPECT_EQ(onset.FirstReading(held.data(), kWindow, kRate, 0.0f), 0.0f);
    EXPECT_EQ(onset.Span(), 0);

    const std::vector<int16_t> tooNew = Window(220.0, 110, Shape::kHarmonic);
    EXPECT_EQ(onset.FirstReading(tooNew.data(), kWindow, kRate, 0.0f), 0.0f);

    std::vector<int16_t> afterAnother = Window(220.0, 300, Shape::kHarmonic);
    const std::vector<int16_t> other = Window(330.0, kWindow, Shape::kHarmonic);
    for (int i = 0; i < 200; ++i) afterAnother[static_cast<size_t>(i)] = other[static_cast<size_t>(i)];
    EXPECT_EQ(onset.FirstReading(afterAnother.data(), kWindow, kRate, 0.0f), 0.0f);

    const std::vector<int16_t> hiss = Window(220.0, 0, Shape::kHarmonic, 3000.0);
    EXPECT_EQ(onset.FirstReading(hiss.data(), kWindow, kRate, 0.0f), 0.0f);

    const std::vector<int16_t> note = Window(220.0, 300, Shape::kHarmonic);
    EXPECT_GT(onset.FirstReading(note.data(), kWindow, kRate, 220.0f * 1.02f), 0.0f);
    EXPECT_EQ(onset.FirstReading(note.data(), kWindow, kRate, 220.0f * 1.04f), 0.0f);
    EXPECT_EQ(onset.FirstReading(note.data(), kWindow, kRate, 440.0f), 0.0f);
}

// Without the spectrum's word, a note above kAloneBelow is left to the
// spectrum: its period spans too few samples to tell from its multiples.
TEST(OnsetPeriod, AHighNoteNeedsTheSpectrumsProposal) {
    const std::vector<int16_t> w = Window(1318.5, 300, Shape::kHarmonic);
    OnsetPeriod onset;
    EXPECT_EQ(onset.FirstReading(w.data(), kWindow, kRate, 0.0f), 0.0f);
    EXPECT_NEAR(CentsOff(onset.FirstReading(w.data(), kWindow, kRate, 1318.5f), 1318.5), 0.0, 5.0);
}

}  // namespace
}  // namespace qx
