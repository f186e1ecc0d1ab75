// Strobe tracker: offsets of steady tones, clean and noisy; settling; no allocation per block.
#include "analysis/strobe_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/counting_allocator.h"

namespace qx {
namespace {

constexpr int kRate = 11025;
constexpr int kBlock = 1024;  // the tuner feeds whole analysis frames

double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A tone of four harmonics (1, 1/2, 1/3, 1/4) whose fundamental lies
// `cents` from `hz`, with white noise at `snrDb` below the tone's power
// (no noise when snrDb is 0). Continues where the previous call ended.
class Tone {
public:
    Tone(double hz, double cents, double snrDb, unsigned seed = 7) : noise_(0.0, 1.0), random_(seed) {
        Set(hz, cents);
        double power = 0.0;
        for (int k = 1; k <= 4; ++k) power += 0.5 * std::pow(kPeak / (k * 2.1), 2.0);
        sigma_ = snrDb > 0.0 ? std::sqrt(power / std::pow(10.0, snrDb / 10.0)) : 0.0;
    }
    void Set(double hz, double cents) { f_ = hz * std::pow(2.0, cents / 1200.0); }
    std::vector<int16_t> Next(int count) {
        std::vector<int16_t> out(static_cast<size_t>(count));
        for (int16_t& s : out) {
            phase_ += f_ / kRate;
            phase_ -= std::floor(phase_);
            double v = 0.0;
            for (int k = 1; k <= 4; ++k) v += kPeak / (k * 2.1) * std::sin(6.283185307179586 * k * phase_ + k);
            if (sigma_ > 0.0) v += sigma_ * noise_(random_);
            s = static_cast<int16_t>(std::lround(v));
        }
        return out;
    }

private:
    static constexpr double kPeak = 12000.0;
    double f_ = 0.0;
    double phase_ = 0.3;
    double sigma_ = 0.0;
    std::normal_distribution<double> noise_;
    std::mt19937 random_;
};

void FeedSeconds(StrobeTracker& t, Tone& tone, double seconds) {
    const int blocks = static_cast<int>(seconds * kRate / kBlock + 0.5);
    for (int i = 0; i < blocks; ++i) {
        const std::vector<int16_t> b = tone.Next(kBlock);
        t.Feed(b.data(), kBlock);
    }
}

TEST(StrobeTracker, SteadyTonesAfterOneSecond) {
    struct Note {
        const char* name;
        int midi;
    };
    const Note notes[] = {{"A2", 45}, {"A4", 69}, {"E5", 76}};
    const double offsets[] = {-5, -1, -0.5, -0.1, 0, 0.1, 0.5, 1, 5};
    struct Noise {
        double snrDb;
        double tolerance;
    };
    const Noise noises[] = {{0.0, 0.02}, {30.0, 0.05}};
    for (const Note& n : notes) {
        for (const Noise& z : noises) {
            for (const double c : offsets) {
                SCOPED_TRACE(::testing::Message() << n.name << " " << c << " cents, snr " << z.snrDb);
                StrobeTracker t(kRate);
                t.SetTarget(NoteHz(n.midi));
                Tone tone(NoteHz(n.midi), c, z.snrDb);
                FeedSeconds(t, tone, 1.0);
                double cents = 99.0;
                ASSERT_TRUE(t.Offset(&cents));
                EXPECT_NEAR(cents, c, z.tolerance);
                if (c != 0.0) {
                    EXPECT_EQ(cents > 0.0, c > 0.0);
                }
            }
        }
    }
}

// The lowest notes: a piano's A0, a five-string bass's B0 and a bass's E1
// read as steadily (after a longer window has filled: two seconds).
TEST(StrobeTracker, LowNotesDownToA0) {
    for (const int midi : {21, 23, 28}) {
        for (const double c : {-3.0, 0.5}) {
            SCOPED_TRACE(::testing::Message() << midi << " " << c << " cents");
            StrobeTracker t(kRate);
            t.SetTarget(NoteHz(midi));
            Tone tone(NoteHz(midi), c, 30.0);
            FeedSeconds(t, tone, 2.0);
            double cents = 99.0;
            ASSERT_TRUE(t.Offset(&cents));
            EXPECT_NEAR(cents, c, 0.05);
        }
    }
}

// Seconds of 128-sample steps after a change until the offset is within
// 0.1 cent of `cents` and stays there for the next half second.
double SettlingSeconds(StrobeTracker& t, Tone& tone, double cents) {
    const int steps = kRate / kStrobeHop;  // one second
    int settledAt = -1;
    for (int i = 0; i < steps; ++i) {
        const std::vector<int16_t> b = tone.Next(kStrobeHop);
        t.Feed(b.data(), kStrobeHop);
        double now = 0.0;
        const bool near = t.Offset(&now) && std::fabs(now - cents) < 0.1;
        if (!near) settledAt = -1;
        else if (settledAt < 0) settledAt = i + 1;
    }
    return settledAt < 0 ? 99.0 : settledAt * static_cast<double>(kStrobeHop) / kRate;
}

TEST(StrobeTracker, SettlesWithin150msOfAChange) {
    struct Case {
        const char* what;
        int from, to;         // notes
        double fromCents, toCents;
    };
    const Case cases[] = {
        {"same note, peg turned", 69, 69, 5.0, -5.0},
        {"new note A4 to C5", 69, 72, 3.0, -2.0},
        {"new note down to A2", 76, 45, 0.0, 1.0},
        {"same note, 20 cents flat to nearly in tune", 57, 57, -20.0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrobeTracker t(kRate);
        t.SetTarget(NoteHz(c.from));
        Tone tone(NoteHz(c.from), c.fromCents, 0.0);
        FeedSeconds(t, tone, 1.0);
        tone.Set(NoteHz(c.to), c.toCents);
        t.SetTarget(NoteHz(c.to));
        EXPECT_LE(SettlingSeconds(t, tone, c.toCents), 0.150);
    }
}

TEST(StrobeTracker, PartialsReadTheirOwnOffsetAndSilenceReadsNothing) {
    StrobeTracker t(kRate);
    t.SetTarget(440.0);
    const std::vector<int16_t> silence(kRate, 0);
    t.Feed(silence.data(), kRate);
    double cents = 0.0;
    EXPECT_FALSE(t.Offset(&cents));

    // A fundamental in tune and a second partial 4 cents sharp (a stretched string).
    std::vector<int16_t> tone(kRate);
    const double f2 = 880.0 * std::pow(2.0, 4.0 / 1200.0);
    for (int i = 0; i < kRate; ++i) {
        tone[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(8000.0 * std::sin(6.283185307179586 * 440.0 * i / kRate) +
                        4000.0 * std::sin(6.283185307179586 * f2 * i / kRate)));
    }
    t.Feed(tone.data(), kRate);
    ASSERT_TRUE(t.Partial(0).valid && t.Partial(1).valid);
    EXPECT_NEAR(t.Partial(0).cents, 0.0, 0.02);
    EXPECT_NEAR(t.Partial(1).cents, 4.0, 0.02);
    EXPECT_FALSE(t.Partial(2).valid);  // nothing there
}

TEST(StrobeTracker, NothingIsAllocatedPerBlock) {
    StrobeTracker t(kRate);
    t.SetTarget(110.0);
    Tone tone(110.0, 1.0, 30.0);
    const std::vector<int16_t> b = tone.Next(kBlock);
    const long before = gAllocations.load();
    for (int i = 0; i < 20; ++i) t.Feed(b.data(), kBlock);
    EXPECT_EQ(gAllocations.load(), before);
}

}  // namespace
}  // namespace qx
