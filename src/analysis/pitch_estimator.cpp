// The estimator's state machine: Idle, Pending, Locked, Contested.
#include "analysis/pitch_estimator.h"

namespace qx {
namespace {

// Tolerances and weights: singing is looser, reacts faster and never folds.
struct Params {
    float ratioHigh;
    float ratioLow;
    float historyWeight;
    float strengthFactor;
    bool octaveFold;
};

constexpr Params kSinging{1.05f, 0.95f, 0.5f, 100.0f, false};
constexpr Params kInstrument{1.015f, 0.985f, 0.85f, 6.0f, true};

using S = PitchEstimatorState;

}  // namespace

PitchResult PitchEstimator::DetectPitch(float* spectrum, int n, float binWidth, bool singing) {
    return DetectPitch(spectrum, n, binWidth, singing, SpectrumPower(spectrum, n / 2));
}

PitchResult PitchEstimator::DetectPitch(float* spectrum, int n, float binWidth, bool singing, float power) {
    const SeriesPick pick = Propose(spectrum, n, binWidth, power);
    const bool found = Decide(pick.frequency, pick.energy, singing);
    return PitchResult{found, s_.outputFreq};
}

bool FoldHolds(const PitchEstimatorState& s, bool singing) {
    const Params& p = singing ? kSinging : kInstrument;
    return p.octaveFold && NoteHeld(s);
}

bool FoldReaches(const PitchEstimatorState& s, float f, bool singing) {
    const Params& p = singing ? kSinging : kInstrument;
    return FoldHolds(s, singing) && f < (p.ratioHigh + 1.0f) * s.trackedFreq &&
           f > (p.ratioLow + 1.0f) * s.trackedFreq;
}

float HistoryWeight(bool singing) { return (singing ? kSinging : kInstrument).historyWeight; }

bool StrongEnough(const PitchEstimatorState& s, float e, bool singing) {
    const Params& p = singing ? kSinging : kInstrument;
    return p.strengthFactor * e > s.peakEnergy;
}

bool PitchEstimator::Decide(float f, float e, bool singing, bool afresh) {
    bool found = false;
    if (afresh) s_.state = S::Idle;
    if (!(f > 0.0f) || !(e > 0.0f)) {
        s_.state = S::Idle;
        e = 0.0f;
    } else {
        const Params& p = singing ? kSinging : kInstrument;
        const auto near = [&](float x) { return f < x * p.ratioHigh && f > x * p.ratioLow; };
        const bool strong = p.strengthFactor * e > s_.peakEnergy;
        const double halfPeak = 0.5 * static_cast<double>(s_.peakEnergy);
        const bool loud = static_cast<double>(e) > halfPeak;
        const bool atLeastHalf = static_cast<double>(e) >= halfPeak;
        // New frequency (x, weight w) blended with this candidate.
        const auto blend = [&](float x, float w) {
            const float weight = p.historyWeight * w + e;
            s_.trackedFreq = (w * x * p.historyWeight + e * f) / weight;
            s_.trackedWeight = weight;
        };
        if (FoldReaches(s_, f, singing)) f = f * 0.5f;  // an octave above what is tracked: the same note

        switch (s_.state) {
        case S::Idle:
            s_.trackedFreq = f;
            s_.trackedWeight = e;
            s_.altFreq = 0.0f;
            s_.framesInState = 0;
            if (loud) {
                s_.outputFreq = f;
                s_.state = S::Locked;
                found = true;
            } else {
                s_.state = S::Pending;
            }
            break;
        case S::Pending:
            if (near(s_.trackedFreq)) {
                blend(s_.trackedFreq, s_.trackedWeight);
                // The counter still holds the value before this call's increment.
                if (strong || s_.framesInState >= 2) {
                    s_.outputFreq = s_.trackedFreq;
                    s_.framesInState = 0;
                    s_.state = S::Locked;
                    found = true;
                }
            } else {
                s_.framesInState = 0;
                s_.trackedFreq = f;
                s_.trackedWeight = e;
                if (loud) {
                    s_.outputFreq = f;
                    s_.state = S::Locked;
                    found = true;
                }
            }
            break;
        case S::Locked:
            if (near(s_.trackedFreq)) {
                if (strong) blend(s_.trackedFreq, s_.trackedWeight);
                s_.outputFreq = s_.trackedFreq;
                found = true;
            } else if (atLeastHalf) {
                s_.framesInState = 0;
                s_.trackedFreq = f;
                s_.outputFreq = f;
                s_.trackedWeight = e;
                found = true;
            } else {
                s_.framesInState = 0;
                s_.altFreq = f;
                s_.state = S::Contested;
            }
            break;
        case S::Contested:
            if (near(s_.trackedFreq)) {
                blend(s_.trackedFreq, s_.trackedWeight);
                s_.outputFreq = s_.trackedFreq;
                s_.state = S::Locked;
                found = strong;
            } else if (near(s_.altFreq)) {
                blend(s_.altFreq, s_.prevEnergy);
                s_.outputFreq = s_.trackedFreq;
                s_.framesInState = 0;
                s_.state = S::Locked;
                found = strong;
            } else if (loud) {
                s_.altFreq = f;
                s_.outputFreq = f;
                found = true;
            } else {
                s_.trackedFreq = f;
                s_.trackedWeight = e;
                s_.framesInState = 0;
                s_.state = S::Pending;
            }
            break;
        default:
            s_.framesInState = 0;
            s_.state = S::Idle;
            break;
        }
    }

    // The recent maximum decays by 0.5 % per spectrum down to a floor, and
    // rises at once to any larger candidate.
    if (s_.peakEnergy > 2.0e-6f * 100.0f) {
        s_.peakEnergy = static_cast<float>(static_cast<double>(s_.peakEnergy) * 0.995);
    }
    if (e > s_.peakEnergy) s_.peakEnergy = e;
    s_.prevEnergy = e;
    s_.framesInState = s_.framesInState + 1;
    return found;
}

PitchEstimator& SharedPitchEstimator() {
    static PitchEstimator estimator;
    return estimator;
}

}  // namespace qx
