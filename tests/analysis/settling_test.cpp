// Settling: a note's first candidates let go, a scoop followed, a vibrato and a steady note averaged as the estimator alone would.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/pitch_estimator.h"
#include "analysis/settling_average.h"

namespace qx {
namespace {

constexpr float kTruth = 97.76f;  // Hz

float Hz(double cents) { return static_cast<float>(kTruth * std::pow(2.0, cents / 1200.0)); }
double Cents(float f) { return 1200.0 * std::log2(f / kTruth); }

struct Trace {
    std::vector<double> readings;  // cents, one per reported candidate
    int restarts = 0;
    int scoops = 0;
};

// Candidates (cents from kTruth, equal energy) through the estimator, with
// the settling in front of it or not.
Trace Feed(const std::vector<double>& candidates, bool settle) {
    PitchEstimator estimator;
    Settling settling;
    Trace run;
    for (double c : candidates) {
        const float f = Hz(c);
        if (settle) {
            const SettleStep step = settling.Review(f, 1.0f, false, estimator);
            run.restarts += step == SettleStep::kRestart;
            run.scoops += step == SettleStep::kScoop;
        }
        if (estimator.Decide(f, 1.0f, false)) run.readings.push_back(Cents(estimator.State().outputFreq));
    }
    return run;
}

// A steady note's first candidate is flat, as the first window over an
// onset gives it; the rest are exact. The estimator's own average carries the
// first for half a second (still over a tenth of a cent off after 8
// spectra); the
// settling restarts on the third agreeing candidate and reads exact from
// the fourth spectrum on.
TEST(Settling, AFlatFirstCandidateIsLetGoOnceTheNextAgree) {
    std::vector<double> note(40, 0.0);
    note[0] = -3.6;
    const Trace alone = Feed(note, false);
    const Trace settled = Feed(note, true);
    ASSERT_EQ(settled.readings.size(), note.size());
    EXPECT_GT(std::fabs(alone.readings[8]), 0.1);
    EXPECT_EQ(settled.restarts, 1);
    EXPECT_EQ(settled.scoops, 0);
    for (size_t i = 3; i < settled.readings.size(); ++i) EXPECT_NEAR(settled.readings[i], 0.0, 0.01) << i;
}

// Candidates that scatter by a tenth of a cent about the truth, a vibrato of
// +-20 cents at 5.5 Hz (21.5 spectra a second), and a late step of a cent
// after the note's young spectra: none of them restarts the average, and
// the steady and vibrato notes read bit for bit as without it (the step,
// held to one side, is followed faster).
TEST(Settling, SteadyAndVibratoNotesAreAveragedAsWithoutIt) {
    struct Case {
        const char* name;
        bool asAlone;  // bit for bit (a late step is followed faster, not restarted on)
        std::vector<double> candidates;
    };
    std::vector<Case> cases = {{"scatter", true, {}}, {"vibrato", true, {}}, {"late step", false, {}}};
    for (int i = 0; i < 60; ++i) {
        cases[0].candidates.push_back(i % 2 ? 0.1 : -0.1);
        cases[1].candidates.push_back(20.0 * std::sin(2 * M_PI * 5.5 * i / 21.5));
        cases[2].candidates.push_back(i < 30 ? 0.0 : 1.0);
    }
    for (const Case& c : cases) {
        const Trace alone = Feed(c.candidates, false);
        const Trace settled = Feed(c.candidates, true);
        EXPECT_EQ(settled.restarts, 0) << c.name;
        if (c.asAlone) {
            EXPECT_EQ(settled.scoops, 0) << c.name;
            EXPECT_EQ(settled.readings, alone.readings) << c.name;
        }
    }
}

// A slide into the note: candidates rising a cent per spectrum for 20
// spectra, then held. The estimator's own average lags it by several cents at the
// end of the slide; with the settling the lag is smaller, and the held note
// is reached within a tenth of a cent sooner.
TEST(Settling, AScoopIntoTheNoteIsFollowedFaster) {
    std::vector<double> note;
    for (int i = 0; i < 20; ++i) note.push_back(-20.0 + i);
    note.resize(60, 0.0);
    const Trace alone = Feed(note, false);
    const Trace settled = Feed(note, true);
    EXPECT_GT(settled.scoops, 0);
    EXPECT_LT(std::fabs(settled.readings[19] - note[19]), std::fabs(alone.readings[19] - note[19]) - 1.0);
    const auto within = [](const Trace& r) {
        size_t i = r.readings.size();
        while (i > 0 && std::fabs(r.readings[i - 1]) <= 0.1) --i;
        return i;
    };
    EXPECT_LT(within(settled), within(alone));
}

}  // namespace
}  // namespace qx
