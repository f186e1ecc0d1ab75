// Octave chain: lowered fundamentals, stretched partials, noise, and bit-exact passes.
#include "analysis/octave_chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/fft.h"
#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"

#include "support/counting_allocator.h"

namespace qx {
namespace {

constexpr float kBinWidth = 11025.0f / 1024.0f;
constexpr double kTwoPi = 6.283185307179586;

double Cents(double f, double truth) { return 1200.0 * std::log2(f / truth); }

// A float power spectrum (kFrameLen entries) made of partials shaped as the
// Gaussian window shapes them, as the frame analyzer hands it to the picker.
class Spectrum {
public:
    Spectrum() : bins_(kFrameLen + 2, 0.0f) {}

    Spectrum& Partial(double hz, double power) {
        const double centre = hz / kBinWidth;
        for (int b = static_cast<int>(centre) - 4; b <= static_cast<int>(centre) + 5; ++b) {
            if (b < 0 || b >= kHalfFrame) continue;
            const double d = b - centre;
            bins_[static_cast<size_t>(b)] += static_cast<float>(power * std::exp(-d * d / (2 * 0.41)));
        }
        return *this;
    }

    float* data() { return bins_.data(); }

private:
    std::vector<float> bins_;
};

struct Outcome {
    SeriesPick proposed;  // what the picker proposed
    SeriesPick reviewed;  // what the check hands on
    OctaveRule rule;      // the rule that acted last
};

Outcome Review(Spectrum& s) {
    static PeakPicker picker;  // scratch only, like the estimator's
    static OctaveChain chain;
    const SeriesPick pick = picker.Pick(s.data(), kHalfFrame, kBinWidth);
    const SeriesPick out = chain.Review(ChainInput{pick, s.data(), kHalfFrame, kBinWidth, &picker}).pick;
    return {pick, out, chain.Rule()};
}

// Where the picker's series already tell the truth, the candidate passes
// bit for bit, whatever its shape.
TEST(OctaveChainTest, PlainSeriesPassUnchanged) {
    struct Case {
        const char* name;
        double f0;
        int partials;
        double tilt;  // power of partial n is 1e-3 / n^tilt
    } cases[] = {
        {"sine", 440.0, 1, 0.0},           {"bright", 110.0, 20, 1.0},
        {"dull", 196.0, 6, 3.0},           {"two partials", 1900.0, 2, 2.0},
        {"low and full", 55.0, 30, 1.0},   {"reed on its fundamental", 147.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        Spectrum s;
        if (c.partials == 0) {
            for (int n = 1; n < 30; n += 2) s.Partial(c.f0 * n, 1e-3 / n);  // odd harmonics only
        } else {
            for (int n = 1; n <= c.partials; ++n) s.Partial(c.f0 * n, 1e-3 / std::pow(n, c.tilt));
        }
        const Outcome o = Review(s);
        EXPECT_EQ(o.rule, OctaveRule::kDesigned) << c.name;
        EXPECT_EQ(o.reviewed.frequency, o.proposed.frequency) << c.name;
        EXPECT_EQ(o.reviewed.energy, o.proposed.energy) << c.name;
        EXPECT_LT(std::fabs(Cents(o.reviewed.frequency, c.f0)), 5.0) << c.name;
    }
}

// The classic picker names the strongest series; when that series is
// harmonic k of a fainter but plainly present one, the check names the
// fundamental.
TEST(OctaveChainTest, CandidateOnAnUpperHarmonicIsLowered) {
    struct Case {
        const char* name;
        double f0;
        std::vector<std::pair<int, double>> partials;  // harmonic number, power
    } cases[] = {
        // A reed with a faint fundamental: 3, 5, 7, 9 and a strong 5-10 pair.
        {"reed read at its 5th", 220.0, {{3, 2e-4}, {5, 3e-3}, {7, 2e-4}, {9, 2e-4}, {10, 2e-3}, {15, 1e-4}}},
        // A low note with its fundamental far below a strong octave whose
        // series takes the picker's choice.
        {"bass read an octave high", 41.2,
         {{1, 2e-6}, {2, 4e-3}, {3, 2e-3}, {4, 3e-3}, {5, 1.5e-3}, {6, 2e-3}, {7, 1e-3}, {8, 1e-3}}},
    };
    for (const Case& c : cases) {
        Spectrum s;
        for (const auto& [n, power] : c.partials) s.Partial(c.f0 * n, power);
        const Outcome o = Review(s);
        ASSERT_GT(std::fabs(Cents(o.proposed.frequency, c.f0)), 1100.0) << c.name << ": the picker is right";
        EXPECT_EQ(o.rule, OctaveRule::kLowerFundamental) << c.name;
        EXPECT_LT(std::fabs(Cents(o.reviewed.frequency, c.f0)), 3.0) << c.name << " " << o.reviewed.frequency;
        EXPECT_EQ(o.reviewed.energy, o.proposed.energy) << c.name;
    }
}

// Partials of a stiff string climb as n f0 sqrt(1 + B n^2): the picker's
// mean spacing reads sharp, the check names the first partial.
TEST(OctaveChainTest, StretchedPartialsNameTheFirstPartial) {
    for (const double b : {1e-4, 4e-4}) {
        Spectrum s;
        const double f0 = 261.6;
        for (int n = 1; n <= 12; ++n) s.Partial(n * f0 * std::sqrt(1 + b * n * n), 1e-3 / n);
        const double first = f0 * std::sqrt(1 + b);
        const Outcome o = Review(s);
        EXPECT_GT(Cents(o.proposed.frequency, first), 2.0) << b;
        EXPECT_EQ(o.rule, OctaveRule::kStretched) << b;
        EXPECT_LT(std::fabs(Cents(o.reviewed.frequency, first)), 0.5) << b;
    }
}

// White noise makes many peaks of which the picker's choice holds a
// sliver: no note is proposed. A lone sine at the same mean is kept.
TEST(OctaveChainTest, NoiseIsWithdrawn) {
    Spectrum noise;
    unsigned seed = 7;
    for (int b = 2; b < kHalfFrame; ++b) {
        seed = seed * 1103515245u + 12345u;
        const double u = (static_cast<double>((seed >> 8) & 0xFFFF) + 0.5) / 65536.0;
        noise.data()[b] = static_cast<float>(-1e-6 * std::log(u));  // exponential, as noise power is
    }
    const Outcome o = Review(noise);
    ASSERT_GT(o.proposed.frequency, 0.0f) << "the picker proposes nothing: no case to test";
    EXPECT_EQ(o.rule, OctaveRule::kNoise);
    EXPECT_EQ(o.reviewed.frequency, 0.0f);
    EXPECT_EQ(o.reviewed.energy, 0.0f);
}

// At a note's first spectrum after silence the weaker partials are still
// blurred below the picker's threshold: a lone partial holding well under
// the spectrum's power is withheld there, and only there.
TEST(OctaveChainTest, DoubtfulCandidateIsWithheldOnlyAtAnOnset) {
    Spectrum doubtful;
    doubtful.Partial(110.0, 1e-3);  // the octave of a 55 Hz bass ...
    for (int b = 2; b < kHalfFrame; ++b) doubtful.data()[b] += 2e-6f;  // ... the rest unresolved
    Spectrum clean;
    clean.Partial(110.0, 1e-3);
    Spectrum silence;

    PeakPicker picker;
    OctaveChain chain;
    const auto review = [&](Spectrum& s) {
        const SeriesPick pick = picker.Pick(s.data(), kHalfFrame, kBinWidth);
        return std::make_pair(pick, chain.Review(ChainInput{pick, s.data(), kHalfFrame, kBinWidth, &picker}).pick);
    };

    auto [pick, out] = review(doubtful);  // the first spectrum ever is an onset
    ASSERT_LT(std::fabs(Cents(pick.frequency, 110.0)), 5.0) << "the picker proposes no lone partial";
    EXPECT_EQ(chain.Rule(), OctaveRule::kSparseOnset);
    EXPECT_EQ(out.frequency, 0.0f);
    EXPECT_EQ(out.energy, 0.0f);

    std::tie(pick, out) = review(doubtful);  // the note goes on: reviewed as usual
    EXPECT_EQ(chain.Rule(), OctaveRule::kDesigned);
    EXPECT_EQ(out.frequency, pick.frequency);
    EXPECT_EQ(out.energy, pick.energy);

    std::tie(pick, out) = review(silence);
    EXPECT_EQ(pick.frequency, 0.0f);
    std::tie(pick, out) = review(doubtful);  // after silence, an onset again
    EXPECT_EQ(chain.Rule(), OctaveRule::kSparseOnset);

    review(silence);
    std::tie(pick, out) = review(clean);  // an onset whose series holds the power
    EXPECT_EQ(chain.Rule(), OctaveRule::kDesigned);
    EXPECT_EQ(out.frequency, pick.frequency);

    // An onset with as little of the power in its series, but with peaks
    // enough to check it by (a plucked string's first spectrum).
    Spectrum rich;
    for (int n = 1; n <= 10; ++n) rich.Partial(110.0 * n, 1e-4);
    for (int b = 2; b < kHalfFrame; ++b) rich.data()[b] += 2e-6f;
    review(silence);
    std::tie(pick, out) = review(rich);
    ASSERT_LT(pick.energy, 0.7f * picker.Mean() * kHalfFrame) << "the series holds the power: no case to test";
    EXPECT_EQ(chain.Rule(), OctaveRule::kDesigned);
    EXPECT_EQ(out.frequency, pick.frequency);
    EXPECT_EQ(out.energy, pick.energy);
}

// A stream of frames: a tone whose partials the classic chain reads
// well, and a tone it reads an octave high.
std::vector<int16_t> Tone(double f0, const std::vector<double>& amplitudes, int frames) {
    std::vector<int16_t> s(static_cast<size_t>(frames * kFrameLen));
    for (size_t i = 0; i < s.size(); ++i) {
        double v = 0.0;
        for (size_t h = 0; h < amplitudes.size(); ++h) {
            v += amplitudes[h] * std::sin(kTwoPi * f0 * static_cast<double>(h + 1) * i / kSampleRate + h);
        }
        s[i] = static_cast<int16_t>(std::lrint(6000.0 * v));
    }
    return s;
}

class Collector final : public PitchListener {
public:
    void OnPitch(float frequency, SpectrumSlot slot) override {
        if (count < 64) {
            reports[count] = frequency;
            spectra[count] = 2 * frame + (slot == SpectrumSlot::A ? 1 : 0);
        }
        ++count;
    }
    float reports[64] = {};
    int spectra[64] = {};  // the spectrum each report came from, counted from the stream's start
    int count = 0;
    int frame = 0;  // set by the caller before each frame
};

class OctaveChainFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }

    static Collector Run(const std::vector<int16_t>& stream, bool check, long* allocations = nullptr,
                         bool settle = true) {
        PitchEstimator estimator;
        FrameAnalyzer analyzer(estimator);
        EXPECT_FALSE(analyzer.HarmonicCheckEnabled()) << "the designed chain is the default";
        analyzer.EnableHarmonicCheck(check);
        analyzer.EnableSettling(settle);
        Collector c;
        const long before = gAllocations.load();
        for (size_t k = 0; k + kFrameLen <= stream.size(); k += kFrameLen) {
            c.frame = static_cast<int>(k / kFrameLen);
            analyzer.Analyze(stream.data() + k, false, &c);
        }
        if (allocations) *allocations = gAllocations.load() - before;
        return c;
    }
};

// On tones the classic chain reads right, the octave rules leave every
// report the same float with the check on as with it off (the settling,
// which may move the average, off).
TEST_F(OctaveChainFrames, ReportsOfPlainTonesAreBitIdentical) {
    const std::vector<int16_t> tones[] = {
        Tone(196.0, {1.0, 0.5, 0.33, 0.25}, 6),
        Tone(440.0, {1.0}, 6),
        Tone(82.4, {0.5, 1.0, 0.6, 0.4, 0.3, 0.2}, 6),
    };
    for (const auto& tone : tones) {
        const Collector off = Run(tone, false);
        const Collector on = Run(tone, true, nullptr, false);
        ASSERT_GT(off.count, 6);
        ASSERT_EQ(on.count, off.count);
        for (int i = 0; i < off.count && i < 64; ++i) {
            EXPECT_EQ(on.reports[i], off.reports[i]) << i;
            EXPECT_EQ(on.spectra[i], off.spectra[i]) << i;
        }
    }
}

// A bowed C1 whose fundamental lies 24 dB under the octave, played twice
// with silence between: the classic chain reads C2, the checked chain C1
// from each note's first report on, which comes at most one spectrum
// later; nothing is allocated per frame.
TEST_F(OctaveChainFrames, WeakFundamentalIsReadAtItsOwnPitch) {
    const double f0 = 33.4;
    std::vector<double> amplitudes = {0.04};
    for (int h = 2; h <= 60; ++h) amplitudes.push_back(0.3 / std::pow(h, 0.7));
    std::vector<int16_t> stream = Tone(f0, amplitudes, 8);
    constexpr int kSecondNote = 11;  // frame where the second note starts
    stream.resize(kSecondNote * kFrameLen, 0);
    const std::vector<int16_t> tone = Tone(f0, amplitudes, 8);
    stream.insert(stream.end(), tone.begin(), tone.end());

    const Collector off = Run(stream, false);
    long allocations = -1;
    const Collector on = Run(stream, true, &allocations);
    EXPECT_EQ(allocations, 0);
    ASSERT_LE(on.count, 64);
    ASSERT_LE(off.count, 64);
    int offOctave = 0;
    for (int i = 0; i < off.count; ++i) offOctave += std::fabs(Cents(off.reports[i], 2 * f0)) < 50;
    EXPECT_GT(offOctave, off.count / 2) << "the designed chain reads this tone right: no case to test";
    ASSERT_GT(on.count, 20);
    for (int i = 0; i < on.count; ++i) {
        EXPECT_LT(std::fabs(Cents(on.reports[i], f0)), 20.0) << i << ": " << on.reports[i];
    }
    const auto firstFrom = [](const Collector& c, int spectrum) {
        for (int i = 0; i < c.count; ++i) {
            if (c.spectra[i] >= spectrum) return c.spectra[i];
        }
        return -1;
    };
    for (const int start : {0, 2 * kSecondNote}) {
        const int plain = firstFrom(off, start);
        ASSERT_GE(plain, 0) << start;
        EXPECT_LE(firstFrom(on, start), plain + 1) << start;
        EXPECT_GE(firstFrom(on, start), plain) << start;
    }
}

// Below about 32 Hz the partials lie under three bins apart and blur in
// pairs, so a spectrum that follows one with plain evidence for the note
// may show too little for a fresh case and be read an octave high. Once a
// spectrum has named the note, the next carries it while the lower series
// still explains the peaks. (The first report, before any spectrum could
// make the case, is left aside.)
TEST_F(OctaveChainFrames, UnresolvedLowNoteKeepsItsOwnPitch) {
    for (const double f0 : {30.0, 30.3, 30.6, 31.0, 31.4}) {
        std::vector<double> amplitudes = {0.03};
        for (int h = 2; h * f0 < 4000.0; ++h) amplitudes.push_back((0.6 + 0.1 * ((h * 7) % 5)) / std::pow(h, 0.7));
        const Collector on = Run(Tone(f0, amplitudes, 12), true);
        ASSERT_GT(on.count, 10) << f0;
        int gross = 0;
        for (int i = 1; i < on.count && i < 64; ++i) gross += std::fabs(Cents(on.reports[i], f0)) > 50.0;
        EXPECT_EQ(gross, 0) << f0;
    }

    // A leap to the octave above leaves no member off the new note's
    // harmonics: the low note is not carried into it.
    const double f0 = 31.0;
    std::vector<double> low = {0.03}, octave;
    for (int h = 2; h * f0 < 4000.0; ++h) low.push_back((0.6 + 0.1 * ((h * 7) % 5)) / std::pow(h, 0.7));
    for (int h = 1; h * 2 * f0 < 4000.0; ++h) octave.push_back(0.5 / std::pow(h, 0.7));
    std::vector<int16_t> stream = Tone(f0, low, 8);
    const std::vector<int16_t> leap = Tone(2 * f0, octave, 8);
    stream.insert(stream.end(), leap.begin(), leap.end());
    const Collector on = Run(stream, true);
    ASSERT_GT(on.count, 24);
    ASSERT_LE(on.count, 64);
    for (int i = on.count - 10; i < on.count; ++i) {
        EXPECT_LT(std::fabs(Cents(on.reports[i], 2 * f0)), 50.0) << i << ": " << on.reports[i];
    }
}

}  // namespace
}  // namespace qx
