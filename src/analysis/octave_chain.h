// The default chain's octave decisions: named rules in one fixed order, on one record of the note.
#pragma once

#include <cstdint>

#include "analysis/note_record.h"
#include "analysis/octave_rule.h"
#include "analysis/periodicity.h"
#include "analysis/pitch_estimator.h"
#include "analysis/series_peaks.h"

namespace qx {

// One spectrum's candidate and what the rules may read beside it.
struct ChainInput {
    SeriesPick pick;              // the picker's proposal
    const float* spectrum;        // the spectrum it came from
    int n;                        // bins below half the rate
    float binWidth;               // Hz per bin
    const PeakPicker* picker;     // right after it ran on `spectrum`
    // The 2n samples the spectrum was taken from, or null: the peaks alone
    // are asked (no rule of the samples or of the note runs).
    const int16_t* samples = nullptr;
    // The estimator about to decide, or null: no rule of the note runs.
    const PitchEstimatorState* estimator = nullptr;
    bool singing = false;
};

// What the chain hands the estimator.
struct ChainOutput {
    SeriesPick pick;      // 0 Hz: withheld or withdrawn
    bool afresh = false;  // the tracked pitch is to be let go first (kFoldRelease)
};

// OctaveChain: reviews each candidate between the picker and the
// estimator, running its rules in this order (docs/octave-rules.md):
//   the peaks:   lower-fundamental, rebuilt, carried;
//   the samples: lower-unconfirmed, lower-octave (of a lowered
//                fundamental), or twice-period, four-times-period (of the
//                picker's); onset-doubt at a note's first candidate, else
//                withheld-octave after the last one withheld;
//   the spectrum: noise, sparse-onset; timed, then stretched (where no
//                rule lowered it);
//   the note:    dropout-octave, settled-fraction, near-octave,
//                fold-release.
// Each rule reads the candidate as the rules before it left it and the
// NoteRecord; Rule() names the last that acted (kDesigned when none did).
// Otherwise the candidate passes unchanged, bit for bit. Cost: a few
// passes over the peaks (at most SeriesPeaks::kMaxPeaks); with samples, a
// few short runs of the time-domain difference (Periodicity); nothing
// allocated. Leaves to the caller: Review once per spectrum in time order
// right after the picker, then Reported with the estimator's decision;
// not thread-safe.
class OctaveChain {
public:
    ChainOutput Review(const ChainInput& in);

    // The estimator's decision on the candidate last reviewed.
    void Reported(bool found, float frequency);

    OctaveRule Rule() const { return rule_; }

private:
    // The candidate under review: set by the peaks' rules, read and
    // changed by the later ones.
    struct Take {
        float candidate = 0.0f;  // the picker's fundamental, bins
        float own = 0.0f;        // the peak weight it explains
        float lower = 0.0f;      // the fundamental so far, bins
        float dC = -1.0f;        // d at the candidate's period; found when first needed
    };
    void Act(Take& t, float lower, OctaveRule rule);
    float CandidateDifference(Take& t, int n) const;

    SeriesPick ReviewSeries(const ChainInput& in, const Periodicity* window);
    // The peaks.
    void LowerFundamental(Take& t, float binWidth);
    void Rebuilt(Take& t, float binWidth);
    void Carried(Take& t, float before);
    // The samples.
    void ConfirmLower(Take& t, int n, const Periodicity& w);
    void OwnPeriod(Take& t, int n, float binWidth, const Periodicity& w);
    bool OnsetDoubt(Take& t, int n, const Periodicity& w);
    void WithheldOctave(Take& t, int n, float withheld, const Periodicity& w);
    // The spectrum.
    bool Noise(const Take& t, const ChainInput& in) const;
    static float Timed(float f, int n, const Periodicity* window);
    // The note.
    SeriesPick ReviewNote(const ChainInput& in, SeriesPick pick, bool* afresh);
    bool ShowsOwnPeriod(float lag) const;
    bool ShowsOwnPeriodPlainly(float lag, const int16_t* samples, int n);
    float SettledNoteAbove(float candidate, float binWidth, float rate) const;

    NoteRecord note_;
    SeriesPeaks peaks_;
    OctaveRule rule_ = OctaveRule::kDesigned;
    Periodicity window_;  // the samples of the spectrum under review
    Periodicity recent_;  // the later half of them, when an attack needs it
};

}  // namespace qx
