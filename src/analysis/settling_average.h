// Settling: the estimator's running average let go of a note's first candidates.
#pragma once

#include <cstdint>

#include "analysis/pitch_estimator.h"

namespace qx {

// What the settling stage did to the estimator's average before a decision.
enum class SettleStep : uint8_t {
    kNone,     // the estimator blends by its own rule
    kRestart,  // early in a note, the last candidates agree, all to one side: restart on them
    kScoop,    // candidates run steadily away to one side: a note still arriving, weighted faster
};

// Settling: runs on the default chain between the octave rules and the
// estimator's decision. The estimator's average weighs its first
// candidates, taken while a note is still arriving (an attack starting
// flat, a slide into it, a window that began before the onset, a gain
// still finding its level), like the steady ones that follow, so they
// linger for a second. Two departures, on a held note only (Locked, the
// candidate within kNearCents of the tracked pitch after the octave fold):
// - restart: within the first kYoung candidates of a note, when the last
//   kAgreeCount candidates agree with each other (spread s, cents) and all
//   lie more than kAgreeFactor * s + kAgreeMargin cents to one side of the
//   tracked pitch, that pitch is behind the note: it restarts on their
//   geometric mean, with the weight of kAgreeCount - 1 of them (this
//   candidate is then blended in as usual);
// - scoop: while the candidates lie on one side of the tracked pitch and
//   keep moving away from it for kScoopRun spectra or more, the history
//   fades faster: its weight is scaled so that the blend's history weight
//   is kScoopHistory instead of the estimator's.
// A vibrato turns within a few spectra, and a steady note's candidates
// scatter to both sides: both are averaged as before. Otherwise the
// estimator is left exactly as it stands. Constant work (a few
// logarithms); nothing allocated.
class Settling {
public:
    static constexpr int kAgreeCount = 3;
    static constexpr float kAgreeFactor = 6.0f;
    static constexpr float kAgreeMargin = 0.05f;  // cents
    static constexpr int kYoung = 8;              // candidates of a note in which it may restart
    static constexpr int kScoopRun = 4;
    static constexpr float kScoopHistory = 0.5f;
    static constexpr float kNearCents = 20.0f;    // within the estimator's tolerance (25.8 cents)

    // The candidate (Hz, 0 for none) and energy about to be decided on.
    SettleStep Review(float candidate, float energy, bool singing, PitchEstimator& estimator);


private:
    void Forget();

    float recent_[kAgreeCount] = {};  // the last candidates of the note, Hz, a ring
    int count_ = 0;        // candidates held in a row
    int side_ = 0;         // side of the tracked pitch of the last candidate: -1, 0, +1
    int run_ = 0;          // spectra in the current run away from it
    float last_ = 0.0f;    // the last candidate, Hz
};

}  // namespace qx
