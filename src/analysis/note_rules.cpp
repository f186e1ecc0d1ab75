// The octave chain's rules of the note held so far: dropouts, fractions, and the fold's reach.
#include "analysis/octave_chain.h"
#include "analysis/own_period.h"
#include "analysis/pitch_units.h"

namespace qx {
namespace {

// A power rise of more than this factor (3 dB) from one spectrum to the
// next is a new attack.
constexpr float kAttackRise = 2.0f;
// dropout-octave: a gap of at most this many spectra (186 ms) is a
// dropout, not a rest, in a note held for kHeldReports reports (about a
// quarter second: past its attack, whose first tens of milliseconds may
// hold another octave).
constexpr int kMaxGap = 4;
constexpr int kHeldReports = 6;
// settled-fraction: a note held for kSettledReports reports (about 140 ms)
// has settled; a candidate up to a kMaxSubmultiple-th of it is that note
// where the samples repeat at its period within kSubmultipleSlack of how
// well they repeat at the candidate's.
constexpr int kSettledReports = 3;
constexpr int kMaxSubmultiple = 4;
constexpr float kSubmultipleSlack = 0.1f;
// near-octave: past kSteadyReports reports (its first spectrum), the
// candidate's own period must repeat within kSettledSlack of twice it; a
// decaying string or a choir's vowel lifts its octave partial until the
// looser bar passes.
constexpr int kSteadyReports = 1;
constexpr float kSettledSlack = 0.02f;
// fold-release: the candidate's period repeats within this of twice it.
constexpr float kReleaseSlack = 0.01f;

}  // namespace

SeriesPick OctaveChain::ReviewNote(const ChainInput& in, SeriesPick pick, bool* afresh) {
    const float rate = HzOf(static_cast<float>(2 * in.n), in.binWidth);  // exact: 2n is a power of two
    // The picker summed the spectrum below n (bins 0 and 1, which it
    // zeroed, add nothing).
    const float power = in.picker->Power();
    const bool attack = power > kAttackRise * note_.power;
    note_.power = power;
    const PitchEstimatorState& held = *in.estimator;
    float& f = pick.frequency;

    // dropout-octave: after a dropout without a new attack the note is the
    // one held before it: a candidate an octave from it is taken as that note.
    if (f > 0.0f && !attack && note_.sinceReport > 0 && note_.sinceReport <= kMaxGap &&
        note_.held >= kHeldReports) {
        const float ratio = f / note_.lastFreq;
        if (Near(ratio, 2.0f, kEightCents)) {
            f *= 0.5f;
            rule_ = OctaveRule::kDropoutOctave;
        } else if (Near(ratio, 0.5f, kEightCents)) {
            f *= 2.0f;
            rule_ = OctaveRule::kDropoutOctave;
        }
    }
    // settled-fraction: a settled note read at a fraction of itself, with
    // no new attack, is the note where its own period still repeats (a
    // nylon string lifting a sympathetic F below into a series on F2).
    if (f > 0.0f && !attack && note_.sinceReport == 0 && note_.held >= kSettledReports) {
        const float above = SettledNoteAbove(f, in.binWidth, rate);
        if (above != f) {
            f = above;
            rule_ = OctaveRule::kSettledFraction;
        }
    }
    // near-octave: a candidate near the tracked pitch's octave but beyond
    // the fold's reach (a voice's vibrato, a low string's pitch falling
    // after its attack), whose own period the samples do not show while
    // they repeat at twice it, is that octave of the note.
    if (f > 0.0f && FoldHolds(held, in.singing) && Near(f, 2.0f * held.trackedFreq, kQuarterTone) &&
        !FoldReaches(held, f, in.singing) && !ShowsOwnPeriod(LagOfHz(f, rate))) {
        f *= 0.5f;
        rule_ = OctaveRule::kNearOctave;
    }
    // fold-release: the fold keeps a note first heard an octave low there
    // for as long as it sounds; a candidate whose own period the samples
    // show as plainly as twice it is no octave of the tracked pitch.
    if (f > 0.0f && FoldReaches(held, f, in.singing) && ShowsOwnPeriodPlainly(LagOfHz(f, rate), in.samples, in.n)) {
        *afresh = true;
        rule_ = OctaveRule::kFoldRelease;
    }
    return pick;
}

bool OctaveChain::ShowsOwnPeriod(float lag) const {
    return note_.held >= kSteadyReports ? RepeatsAsWellAsTwice(window_, lag, kSettledSlack)
                                        : RepeatsInOwnRight(window_, lag);
}

// Within kReleaseSlack of twice it; in a note's first quarter second
// (kHeldReports) the window may still hold an attack that sounded the
// octave below (a saxophone's or a flute's subharmonic) while its later
// half has moved on to the note, so that half may show it instead. The
// whole window's floors are found finely: a whole lag's parabola can miss
// a period's floor by twice the slack.
bool OctaveChain::ShowsOwnPeriodPlainly(float lag, const int16_t* samples, int n) {
    const float twice = window_.Finest(2.0f * lag, Periodicity::kLagSpread);
    if (twice < 2.0f && window_.Finest(lag, Periodicity::kLagSpread) < twice + kReleaseSlack) return true;
    if (note_.held >= kHeldReports) return false;
    recent_.Load(samples + n, n);
    return RepeatsAsWellAsTwice(recent_, lag, kReleaseSlack);
}

// `candidate` (Hz), or the settled note it is a half, third or quarter of
// (within a quarter tone), placed on the peaks, where the samples repeat
// at that note's period nearly as well as at the candidate's.
float OctaveChain::SettledNoteAbove(float candidate, float binWidth, float rate) const {
    for (int k = 2; k <= kMaxSubmultiple; ++k) {
        const float up = candidate * static_cast<float>(k);
        if (Near(up, note_.lastFreq, kQuarterTone)) {
            const float dHeld = window_.Difference(LagOfHz(up, rate), Periodicity::kLagSpread);
            const float dCandidate = window_.Difference(LagOfHz(candidate, rate), Periodicity::kLagSpread);
            return dHeld < dCandidate + kSubmultipleSlack ? peaks_.PlacedOnPeaks(up, binWidth) : candidate;
        }
    }
    return candidate;
}

}  // namespace qx
