// The octave chain's order: the peaks, the samples, the spectrum, the note.
#include "analysis/octave_chain.h"

#include <cmath>

#include "analysis/pitch_units.h"

namespace qx {
namespace {

// onset-doubt: onset spectra withheld in a row, for any doubt, at most.
constexpr int kOnsetDoubts = 2;
// sparse-onset: a note's first series holds this share of the power, or
// the spectrum this many peaks to check it by.
constexpr float kOnsetShare = 0.7f;
constexpr int kOnsetPeaks = 8;
// timed: below four bins (43 Hz) partials blur, so the period is timed
// within a fifth either side of the spectrum's (three semitones), where
// the samples repeat at least this well.
constexpr float kTimedBelow = 4.0f;
constexpr float kTimedReach = 0.2f;
constexpr float kTimedDepth = 0.3f;
// stretched: cents; a smaller correction is not worth a change.
constexpr float kMinShift = 0.5f;

}  // namespace

void OctaveChain::Act(Take& t, float lower, OctaveRule rule) {
    t.lower = lower;
    rule_ = rule;
}

float OctaveChain::CandidateDifference(Take& t, int n) const {
    if (t.dC < 0.0f) t.dC = window_.Difference(LagOfBin(t.candidate, n), Periodicity::kLagSpread);
    return t.dC;
}

ChainOutput OctaveChain::Review(const ChainInput& in) {
    rule_ = OctaveRule::kDesigned;
    ChainOutput out;
    const Periodicity* window = nullptr;
    if (in.samples != nullptr) {
        window_.Load(in.samples, 2 * in.n);
        window = &window_;
    }
    out.pick = ReviewSeries(in, window);
    if (window != nullptr && in.estimator != nullptr) out.pick = ReviewNote(in, out.pick, &out.afresh);
    return out;
}

SeriesPick OctaveChain::ReviewSeries(const ChainInput& in, const Periodicity* window) {
    const NoteRecord::Spectrum was = note_.last;
    note_.last = NoteRecord::Spectrum{};
    const bool onset = !was.heard || (was.doubts > 0 && was.doubts < kOnsetDoubts);
    const SeriesPick& pick = in.pick;
    if (!(pick.frequency > 0.0f) || !(pick.energy > 0.0f)) return pick;
    peaks_.List(in.spectrum, *in.picker);
    if (peaks_.Count() == 0) return pick;

    Take t;
    t.candidate = BinOf(pick.frequency, in.binWidth);
    t.own = peaks_.Explained(t.candidate);
    t.lower = t.candidate;
    // The peaks: a lower fundamental they call for.
    LowerFundamental(t, in.binWidth);
    Rebuilt(t, in.binWidth);
    Carried(t, was.lowered);
    // The samples have the last word on the octave: a tone repeats at its
    // period and its multiples, not at a fraction of it.
    bool doubtful = false;
    if (window != nullptr) {
        if (t.lower != t.candidate) {
            ConfirmLower(t, in.n, *window);
        } else {
            OwnPeriod(t, in.n, in.binWidth, *window);
        }
        if (onset) {
            doubtful = OnsetDoubt(t, in.n, *window);
        } else if (was.doubts >= kOnsetDoubts && was.withheld > 0.0f) {
            WithheldOctave(t, in.n, was.withheld, *window);
        }
    }
    // The spectrum: no tone, or too little of one to judge yet.
    if (Noise(t, in)) {
        rule_ = OctaveRule::kNoise;
        return SeriesPick{0.0f, 0.0f};
    }
    note_.last.heard = true;
    const float power = in.picker->Mean() * static_cast<float>(in.n);
    const bool sparse =
        onset && !was.sparse && peaks_.Count() < kOnsetPeaks && pick.energy < kOnsetShare * power;
    if (doubtful || sparse) {
        note_.last.doubts = was.doubts + 1;
        note_.last.withheld = t.lower;
        note_.last.sparse = sparse && !doubtful;
        rule_ = doubtful ? OctaveRule::kOnsetDoubt : OctaveRule::kSparseOnset;
        return SeriesPick{0.0f, 0.0f};
    }
    if (t.lower != t.candidate) {
        note_.last.lowered = t.lower;
        return SeriesPick{HzOf(Timed(t.lower, in.n, window), in.binWidth), pick.energy};
    }
    // Where no rule moved it: its place, from the period or the partials.
    if (t.candidate < kTimedBelow && window != nullptr) {
        const float timed = Timed(t.candidate, in.n, window);
        if (timed != t.candidate) {
            rule_ = OctaveRule::kTimed;
            return SeriesPick{HzOf(timed, in.binWidth), pick.energy};
        }
    }
    const float first = peaks_.StretchedFirstPartial(t.candidate);
    if (first > 0.0f) {
        const float cents = Cents(t.candidate, first);
        if (std::fabs(cents) > kMinShift) {
            rule_ = OctaveRule::kStretched;
            return SeriesPick{HzOf(first, in.binWidth), pick.energy};
        }
    }
    return pick;
}

// timed: a fundamental below kTimedBelow bins (`f`) taken from the period
// at which the samples repeat best within kTimedReach of it. Its partials
// lie under four bins apart, so the peaks place it only to a semitone or
// two, while the period is a few hundred samples long and its dip sharp.
// `f` itself without a window, above kTimedBelow, or with no dip that deep.
float OctaveChain::Timed(float f, int n, const Periodicity* window) {
    if (!window || !(f < kTimedBelow)) return f;
    const float lag = LagOfBin(f, n);
    float depth = 2.0f;
    const float best = window->Deepest(lag / (1.0f + kTimedReach), lag * (1.0f + kTimedReach), &depth);
    if (!(best > 0.0f) || !(depth < kTimedDepth)) return f;
    return BinOfLag(best, n);
}

void OctaveChain::Reported(bool found, float frequency) {
    if (found) {
        note_.held = Near(frequency, note_.lastFreq, kQuarterTone) ? note_.held + 1 : 0;
        note_.lastFreq = frequency;
        note_.sinceReport = 0;
    } else {
        ++note_.sinceReport;
    }
}

}  // namespace qx
