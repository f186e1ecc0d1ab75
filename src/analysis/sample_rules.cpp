// The octave chain's rules of the samples: whether the window repeats at the period the peaks chose.
#include <cmath>

#include "analysis/octave_chain.h"
#include "analysis/own_period.h"
#include "analysis/pitch_units.h"

namespace qx {
namespace {

// lower-unconfirmed: a lower fundamental repeats at least twice as well
// (d under this share of the candidate's).
constexpr float kLowerGain = 0.5f;
// twice-period, four-times-period: a candidate repeating worse than this
// at its period is halved where twice it does better by kDoubleGain.
constexpr float kNotPeriodic = 0.5f;
constexpr float kDoubleGain = 0.6f;
// onset-doubt: a first candidate repeats at least kOnsetPeriodic well at
// its period and not within kOnsetSlack of that at a half, third or
// quarter of it (up to kOnsetDivisor). An attack that sounds the octave
// below (a bass, a bassoon) leaves the half period only a little worse,
// and a bow's noise that completes a series two octaves below leaves the
// note's own period, the quarter, within 0.25; a right note's odd
// partials make it far worse.
constexpr float kOnsetPeriodic = 0.3f;
constexpr float kOnsetSlack = 0.25f;
constexpr int kOnsetDivisor = 4;

}  // namespace

// lower-unconfirmed: a lower fundamental the peaks call for stands only
// where the samples repeat at its period plainly better than at the
// candidate's; partials of a strong octave that fall on its places do not
// make it so. lower-octave: the samples repeat at every multiple of a
// period, so where the fundamental is an even divisor (4, 6, 8) of the
// candidate, its octave (still a divisor) is the period if it repeats in
// its own right, as a horn's low note does at twice its period.
void OctaveChain::ConfirmLower(Take& t, int n, const Periodicity& w) {
    const float dL = w.Difference(LagOfBin(t.lower, n), Periodicity::kLagSpread);
    if (!(dL < kLowerGain * CandidateDifference(t, n))) {
        Act(t, t.candidate, OctaveRule::kLowerUnconfirmed);
        return;
    }
    const float k = std::floor(t.candidate / t.lower + 0.5f);
    if (k >= 4.0f && std::fmod(k, 2.0f) == 0.0f && RepeatsInOwnRight(w, LagOfBin(2.0f * t.lower, n))) {
        Act(t, t.lower * 2.0f, OctaveRule::kLowerOctave);
    }
}

// twice-period: a candidate that does not repeat at its own period while
// the samples repeat at twice it is the octave of a fundamental the peaks
// hide (a low string whose first partials stand apart).
// four-times-period: one that repeats at neither while they repeat plainly
// better at four times it is that fundamental's fourth partial (a stiff
// bass string whose fourth partial outweighs the rest). The nearest whole
// lag is asked first: the floor of the dip lies no higher, so a plain tone
// costs one pass over the samples.
void OctaveChain::OwnPeriod(Take& t, int n, float binWidth, const Periodicity& w) {
    const float lagC = LagOfBin(t.candidate, n);
    if (!(lagC >= Periodicity::kShortLag) || !(w.At(static_cast<int>(lagC + 0.5f)) > kNotPeriodic) ||
        !(CandidateDifference(t, n) > kNotPeriodic)) {
        return;
    }
    const float dD = w.Difference(2.0f * lagC, Periodicity::kLagSpread);
    if (dD < kDoubleGain * t.dC) {
        Act(t, 0.5f * t.candidate, OctaveRule::kTwicePeriod);
    } else if (HzOf(0.25f * t.candidate, binWidth) >= SeriesPeaks::kLowestFundamental) {
        const float dQ = w.Difference(4.0f * lagC, Periodicity::kLagSpread);
        if (dQ < kDoubleGain * t.dC && dQ < kDoubleGain * dD) Act(t, 0.25f * t.candidate, OctaveRule::kFourTimesPeriod);
    }
}

// onset-doubt: a note's first reading is the one a player judges the
// octave by, and its window is half empty. Its candidate is withheld (for
// at most two spectra) unless the samples back it: they repeat well at
// its period and not nearly as well at a half, third or quarter of it
// (the attack of a string or a reed often lifts a partial below the note).
// Whether twice the period repeats better is no guide here: at an attack
// both differences lie near zero, and right notes (a plucked string's high
// notes) often repeat better at twice their period.
bool OctaveChain::OnsetDoubt(Take& t, int n, const Periodicity& w) {
    const float lagF = LagOfBin(t.lower, n);
    const float dF = t.lower == t.candidate ? CandidateDifference(t, n) : w.Difference(lagF, Periodicity::kLagSpread);
    bool doubtful = dF > kOnsetPeriodic;
    for (int k = 2; k <= kOnsetDivisor && !doubtful; ++k) {
        const float part = lagF / static_cast<float>(k);
        if (part < Periodicity::kShortLag) break;
        doubtful = w.Difference(part, Periodicity::kLagSpread) < dF + kOnsetSlack;
    }
    return doubtful;
}

// withheld-octave: the candidate after the last spectrum withheld goes out
// unchecked. Where it is the octave of the candidate withheld, and the
// samples repeat at that one's period at least as well as at half of it,
// the attack lifted the note's octave (an organ pipe's higher rank
// speaking first, a bass string's second partial) and the candidate
// withheld was the note.
void OctaveChain::WithheldOctave(Take& t, int n, float withheld, const Periodicity& w) {
    if (!Near(t.lower, 2.0f * withheld, kQuarterTone)) return;
    const float lagW = LagOfBin(withheld, n);
    const float dW = w.Difference(lagW, Periodicity::kLagSpread);
    if (dW < kOnsetPeriodic && !(w.Difference(0.5f * lagW, Periodicity::kLagSpread) < dW)) {
        Act(t, withheld, OctaveRule::kWithheldOctave);
    }
}

}  // namespace qx
