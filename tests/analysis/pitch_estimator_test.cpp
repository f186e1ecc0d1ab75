// Fundamental estimator: the state machine's rows, folding and equality cases.
#include "analysis/pitch_estimator.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using S = PitchEstimatorState;

// One call of Decide and what must come of it.
struct Step {
    // Candidate frequency and energy, passed to Decide as they are.
    float f, e;
    bool found;
    int state;
    float output;  // checked when found (0: not checked)
};

// Runs the steps in order on the caller's estimator, so state carries from one step to the next
// and from one Feed call to another. The output is skipped when a step expects nothing found or
// gives 0; such tests check it themselves.
void Feed(PitchEstimator& est, const std::vector<Step>& steps, bool singing, const char* what) {
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(est.Decide(s.f, s.e, singing), s.found) << what << " step " << i;
        EXPECT_EQ(est.State().state, s.state) << what << " step " << i;
        if (s.found && s.output != 0.0f) {
            EXPECT_FLOAT_EQ(est.State().outputFreq, s.output) << what << " step " << i;
        }
        ++i;
    }
}

// Locked on `f` with recent maximum `peak`.
PitchEstimator LockedOn(float f, float peak) {
    // Builds the locked state directly instead of feeding candidates. With the energy maximum
    // equal to `peak`, a test can read its energies as fractions of it: for a peak of 1, half the
    // maximum is 0.5.
    S s;
    s.state = S::Locked;
    s.trackedFreq = f;
    s.trackedWeight = peak;
    s.outputFreq = f;
    s.peakEnergy = peak;
    s.prevEnergy = peak;
    return PitchEstimator(s);
}

TEST(PitchEstimator, FirstCandidateIsReportedAtOnce) {
    PitchEstimator est;
    // With no earlier maximum to be measured against, even an energy of 1e-9 is loud enough to
    // lock without waiting in Pending.
    Feed(est, {{0.0f, 0.0f, false, S::Idle, 0}, {220.0f, 1e-9f, true, S::Locked, 220.0f}}, false, "start");
    EXPECT_FLOAT_EQ(est.State().peakEnergy, 1e-9f);
}

TEST(PitchEstimator, NoCandidateGoesIdleAndPeakDecays) {
    PitchEstimator est = LockedOn(220.0f, 1.0f);
    // A zero frequency or a zero energy alone means no candidate. The first step's energy of 1.0
    // does not refresh the maximum, which shrinks by 0.995 on both steps.
    Feed(est, {{0.0f, 1.0f, false, S::Idle, 0}, {220.0f, 0.0f, false, S::Idle, 0}}, false, "none");
    EXPECT_FLOAT_EQ(est.State().peakEnergy, 0.995f * 0.995f);
    EXPECT_EQ(est.State().prevEnergy, 0.0f);
    // The next candidate is judged against the decayed maximum: 0.495 is
    // loud against 0.990025 / 2.
    Feed(est, {{300.0f, 0.4951f, true, S::Locked, 300.0f}}, false, "after");
    // Once at or below 2e-4 the maximum no longer decays.
    PitchEstimator low = LockedOn(220.0f, 2.0e-4f);
    low.Decide(0.0f, 0.0f, false);
    EXPECT_EQ(low.State().peakEnergy, 2.0e-4f);
}

TEST(PitchEstimator, WeakSteadyCandidateIsConfirmedOnTheThirdSpectrum) {
    for (bool singing : {false, true}) {
        PitchEstimator est = LockedOn(100.0f, 1.0f);
        est.Decide(0.0f, 0.0f, singing);  // silence
        const float weak = singing ? 0.005f : 0.1f;  // neither loud nor strong
        // The first weak candidate opens Pending, the second keeps it there and the third locks.
        // The three differ by less than the near limit, and the reported value may lie anywhere
        // among them, so it is checked with a tolerance below.
        Feed(est, {{300.0f, weak, false, S::Pending, 0},
                  {301.0f, weak, false, S::Pending, 0},
                  {300.5f, weak, true, S::Locked, 0}},
            singing, singing ? "singing" : "instrument");
        EXPECT_NEAR(est.State().outputFreq, 300.5f, 0.5f);
        // The count starts again at 1 on entering Locked; it does not carry over the Pending
        // steps.
        EXPECT_EQ(est.State().framesInState, 1);
    }
}

TEST(PitchEstimator, PendingJumpsToALoudNewCandidate) {
    PitchEstimator est = LockedOn(100.0f, 1.0f);
    est.Decide(0.0f, 0.0f, false);
    Feed(est, {{300.0f, 0.1f, false, S::Pending, 0},
              {400.0f, 0.1f, false, S::Pending, 0},   // not near: restarts on 400
              {500.0f, 0.9f, true, S::Locked, 500.0f}},
        false, "pending");
}

// Locked on 110 Hz: 221 Hz is folded to 110.5 unless singing.
TEST(PitchEstimator, OctaveFold) {
    {
        PitchEstimator est = LockedOn(110.0f, 1.0f);
        // 221 folds to 110.5 and is averaged with the tracked 110, whose weight of 1 is first
        // reduced to 0.85: (0.85 * 110 + 1 * 110.5) / 1.85 = 110.27027. The divisor becomes the
        // new weight.
        Feed(est, {{221.0f, 1.0f, true, S::Locked, 110.27027f}}, false, "strong: blended");
        EXPECT_FLOAT_EQ(est.State().trackedWeight, 1.85f);
    }
    {
        PitchEstimator est = LockedOn(110.0f, 1.0f);
        // The folded candidate still counts as the same tone and keeps the lock, but at 0.1 it is
        // too weak to move the output.
        Feed(est, {{221.0f, 0.1f, true, S::Locked, 110.0f}}, false, "weak: unchanged");
    }
    {
        PitchEstimator est = LockedOn(110.0f, 1.0f);
        // Singing turns folding off, so a loud octave is taken as a real jump and reported at
        // once.
        Feed(est, {{221.0f, 0.6f, true, S::Locked, 221.0f}}, true, "singing, at least half");
    }
    {
        PitchEstimator est = LockedOn(110.0f, 1.0f);
        // Below half the maximum the unfolded octave is only a rival: it is stored as the
        // alternative and nothing is reported until later spectra settle it.
        Feed(est, {{221.0f, 0.3f, false, S::Contested, 0}}, true, "singing, quiet");
        EXPECT_EQ(est.State().altFreq, 221.0f);
    }
}

// Locked on 196 Hz, one quiet 150 Hz candidate: nothing is reported; what
// follows decides which frequency survives.
TEST(PitchEstimator, ContestedResolution) {
    {
        PitchEstimator est = LockedOn(196.0f, 1.0f);
        // The return to 196.5 pulls the tracked frequency only slightly upward, and the 150 Hz
        // rival has no part in the average.
        Feed(est, {{150.0f, 0.3f, false, S::Contested, 0}, {196.5f, 0.3f, true, S::Locked, 0}}, false, "back");
        EXPECT_NEAR(est.State().trackedFreq, 196.1f, 0.1f);
    }
    {
        PitchEstimator est = LockedOn(196.0f, 1.0f);
        // 151 is within 1.5 % of the rival 150, which confirms the move. The average is built from
        // the rival's own energy, so the old 196 Hz has no share in it.
        Feed(est, {{150.0f, 0.3f, false, S::Contested, 0}, {151.0f, 0.2f, true, S::Locked, 0}}, false, "moves");
        // (0.3 * 150 * 0.85 + 0.2 * 151) / (0.85 * 0.3 + 0.2)
        EXPECT_FLOAT_EQ(est.State().trackedFreq, 150.43956f);
        EXPECT_FLOAT_EQ(est.State().trackedWeight, 0.455f);
    }
    {
        // A weak return (not strong) still locks but reports nothing.
        PitchEstimator est = LockedOn(196.0f, 1.0f);
        Feed(est, {{150.0f, 0.3f, false, S::Contested, 0}, {196.0f, 0.1f, false, S::Locked, 0}}, false, "weak");
    }
    {
        PitchEstimator est = LockedOn(196.0f, 1.0f);
        // A loud third frequency is reported immediately, yet the state stays Contested: 196
        // remains tracked and 330 replaces 150 as the rival.
        Feed(est, {{150.0f, 0.3f, false, S::Contested, 0}, {330.0f, 0.9f, true, S::Contested, 330.0f}}, false,
            "loud stranger");
        EXPECT_EQ(est.State().trackedFreq, 196.0f);
        EXPECT_EQ(est.State().altFreq, 330.0f);
    }
    {
        PitchEstimator est = LockedOn(196.0f, 1.0f);
        // A quiet third frequency, near neither of the two, drops both and has to be confirmed
        // from Pending.
        Feed(est, {{150.0f, 0.3f, false, S::Contested, 0}, {330.0f, 0.3f, false, S::Pending, 0}}, false,
            "quiet stranger");
        EXPECT_EQ(est.State().trackedFreq, 330.0f);
    }
}

// Near is strict at both ends; half the maximum counts only in Locked.
TEST(PitchEstimator, EqualityCases) {
    const float x = 200.0f;
    // The limits are 203 and 197 Hz. A candidate exactly on one is treated as a different tone,
    // hence Contested; a near one would have stayed Locked.
    for (float edge : {x * 1.015f, x * 0.985f}) {
        PitchEstimator est = LockedOn(x, 1.0f);
        Feed(est, {{edge, 0.1f, false, S::Contested, 0}}, false, "edge not near");
    }
    {
        PitchEstimator est = LockedOn(x, 1.0f);
        Feed(est, {{300.0f, 0.5f, true, S::Locked, 300.0f}}, false, "half in Locked");
    }
    {
        S idle;
        // Needed for the case: with no maximum, any first candidate would lock at once.
        idle.peakEnergy = 1.0f;
        PitchEstimator est(idle);
        Feed(est, {{300.0f, 0.5f, false, S::Pending, 0}}, false, "half in Idle");
    }
    {
        S bad;
        bad.state = 7;
        bad.framesInState = 5;
        PitchEstimator est(bad);
        // An unknown state discards even a valid candidate, returns to Idle and restarts the frame
        // count at 1 instead of continuing from 5.
        Feed(est, {{300.0f, 0.5f, false, S::Idle, 0}}, false, "unknown state");
        EXPECT_EQ(est.State().framesInState, 1);
    }
}

TEST(PitchEstimator, DetectPitchPicksOnHalfTheBins) {
    std::vector<float> spectrum(1024, 0.0f);
    spectrum[41] = 1e-3f;
    // Far louder than bin 41, so it would win the pick if the upper half were searched.
    spectrum[600] = 1.0f;  // past N/2: never read
    PitchEstimator est;
    const PitchResult r = est.DetectPitch(spectrum.data(), 1024, 11025.0f / 1024.0f, false);
    EXPECT_TRUE(r.found);
    EXPECT_FLOAT_EQ(r.frequency, 41 * 11025.0f / 1024.0f);
    const PitchResult none = est.DetectPitch(std::vector<float>(1024, 0.0f).data(), 1024, 10.0f, false);
    EXPECT_FALSE(none.found);
    // Callers must test `found` first, since the frequency alone does not show that nothing was
    // detected.
    EXPECT_EQ(none.frequency, r.frequency);  // the last reported value
}

}  // namespace
}  // namespace qx
