// Fundamental estimator: the peak picker's candidates smoothed by a four-state machine.
#pragma once

#include "analysis/peak_picker.h"

namespace qx {

// Everything the estimator remembers between spectra; all zero at start.
struct PitchEstimatorState {
    enum : int { Idle = 0, Pending = 1, Locked = 2, Contested = 3 };

    int state = Idle;
    int framesInState = 0;      // +1 per call; only Pending reads it
    float trackedFreq = 0.0f;   // Hz
    float trackedWeight = 0.0f; // accumulated energy weight of trackedFreq
    float altFreq = 0.0f;       // disagreeing frequency seen while Contested
    float outputFreq = 0.0f;    // last reported frequency, Hz
    float peakEnergy = 0.0f;    // decaying maximum of the candidates' energy
    float prevEnergy = 0.0f;    // energy of the previous call's candidate
};

struct PitchResult {
    bool found;       // a pitch is reported for this spectrum
    float frequency;  // outputFreq: meaningful only when found
};

// PitchEstimator: per spectrum, Pick proposes (F, E) and Decide smooths it,
// rejects lone jumps, folds octave jumps (not when singing) and says whether
// a pitch is reported. Cost per call: one Pick plus a few float operations;
// nothing allocated. The program keeps one for the whole process
// (SharedPitchEstimator); it is never reset. Calls must not overlap.
class PitchEstimator {
public:
    PitchEstimator() = default;
    explicit PitchEstimator(const PitchEstimatorState& start) : s_(start) {}

    // Picks on bins 0 .. n/2 + 1 of `spectrum` (which it changes) and
    // decides; `power`, where given, is SpectrumPower(spectrum, n / 2).
    PitchResult DetectPitch(float* spectrum, int n, float binWidth, bool singing);
    PitchResult DetectPitch(float* spectrum, int n, float binWidth, bool singing, float power);

    // DetectPitch's first half alone, for a caller that reviews the
    // candidate before handing it to Decide: the picker's proposal.
    SeriesPick Propose(float* spectrum, int n, float binWidth, float power) {
        return picker_.Pick(spectrum, n / 2, binWidth, power);
    }

    // One candidate: frequency f (Hz, 0 for none) with energy e. With
    // `afresh` the tracked pitch is let go first, as a spectrum without a
    // candidate would let it go, without counting a spectrum: the candidate
    // is judged as a new note's. The classic chain never passes it.
    bool Decide(float f, float e, bool singing, bool afresh = false);

    // The tracked pitch restarts at `freq` with `weight`, the state and
    // reading unchanged: for the default chain's settling, which judges
    // that the average is behind a note still arriving. The classic chain
    // never calls it.
    void Resettle(float freq, float weight) {
        s_.trackedFreq = freq;
        s_.trackedWeight = weight;
    }

    const PitchEstimatorState& State() const { return s_; }
    const PeakPicker& Picker() const { return picker_; }

private:
    PitchEstimatorState s_;
    PeakPicker picker_;  // scratch only
};

// Whether a note is held: the estimator Locked on it or Contested.
inline bool NoteHeld(const PitchEstimatorState& s) {
    return s.state == PitchEstimatorState::Locked || s.state == PitchEstimatorState::Contested;
}

// Whether the octave fold applies: a note is held (Locked or Contested)
// and the tolerances fold (not when singing).
bool FoldHolds(const PitchEstimatorState& s, bool singing);
// Whether Decide takes `f` for the octave above the tracked pitch and
// halves it: the fold holds and f lies within the tolerance of twice it.
bool FoldReaches(const PitchEstimatorState& s, float f, bool singing);

// Whether a held note's candidate of energy `e` is strong enough for
// Decide to blend it into the tracked pitch (a weaker one leaves it as it is).
bool StrongEnough(const PitchEstimatorState& s, float e, bool singing);

// The share of its history the estimator keeps at a blend: 0.85, 0.5 when singing.
float HistoryWeight(bool singing);

// The process-wide estimator that the live tuner and the analyzer use.
PitchEstimator& SharedPitchEstimator();

}  // namespace qx
