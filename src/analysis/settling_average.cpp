// Settling: restart on agreeing candidates early in a note, weigh a scoop into it faster.
#include "analysis/settling_average.h"

#include <algorithm>
#include <cmath>

#include "analysis/pitch_units.h"

namespace qx {

void Settling::Forget() {
    count_ = 0;
    side_ = 0;
    run_ = 0;
    last_ = 0.0f;
}

SettleStep Settling::Review(float candidate, float energy, bool singing, PitchEstimator& estimator) {
    SettleStep step = SettleStep::kNone;
    const PitchEstimatorState& s = estimator.State();
    if (!(candidate > 0.0f) || !(energy > 0.0f) || s.state != PitchEstimatorState::Locked || !(s.trackedFreq > 0.0f) ||
        !StrongEnough(s, energy, singing)) {
        Forget();
        return step;
    }
    const float c = FoldReaches(s, candidate, singing) ? candidate * 0.5f : candidate;
    const float tracked = s.trackedFreq;
    if (std::fabs(Cents(c, tracked)) >= kNearCents) {
        Forget();
        return step;
    }

    recent_[count_ % kAgreeCount] = c;
    ++count_;
    if (count_ >= kAgreeCount && count_ <= kYoung) {
        const float lo = *std::min_element(recent_, recent_ + kAgreeCount);
        const float hi = *std::max_element(recent_, recent_ + kAgreeCount);
        const float need = kAgreeFactor * Cents(hi, lo) + kAgreeMargin;
        if (Cents(lo, tracked) > need || Cents(tracked, hi) > need) {
            estimator.Resettle(std::cbrt(recent_[0] * recent_[1] * recent_[2]), (kAgreeCount - 1) * energy);
            side_ = 0;
            run_ = 0;
            last_ = c;
            step = SettleStep::kRestart;
            return step;
        }
    }

    const int side = c > tracked ? 1 : -1;
    const bool away = last_ > 0.0f && (c - last_) * static_cast<float>(side) > 0.0f;
    run_ = side == side_ && away ? run_ + 1 : 1;
    side_ = side;
    last_ = c;
    if (run_ >= kScoopRun) {
        const float history = HistoryWeight(singing);
        if (kScoopHistory < history) {
            estimator.Resettle(tracked, s.trackedWeight * (kScoopHistory / history));
            step = SettleStep::kScoop;
        }
    }
    return step;
}

}  // namespace qx
