// The two bars a lag meets to be a period in its own right.
#include "analysis/own_period.h"

namespace qx {
namespace {

constexpr float kOwnFactor = 2.0f;    // a period repeats within this factor of its double ...
constexpr float kOwnFloor = 0.05f;    // ... plus this
constexpr float kShortFloor = 0.01f;  // ... or this, below kShortLag

// d(lag) < factor * d(2 lag) + allowance; false when 2 lag does not fit.
bool RepeatsWithin(const Periodicity& w, float lag, float factor, float allowance) {
    const float twice = w.Difference(2.0f * lag, Periodicity::kLagSpread);
    return twice < 2.0f && w.Difference(lag, Periodicity::kLagSpread) < factor * twice + allowance;
}

}  // namespace

bool RepeatsInOwnRight(const Periodicity& window, float lag) {
    return RepeatsWithin(window, lag, kOwnFactor, lag < Periodicity::kShortLag ? kShortFloor : kOwnFloor);
}

bool RepeatsAsWellAsTwice(const Periodicity& window, float lag, float slack) {
    return RepeatsWithin(window, lag, 1.0f, slack);
}

}  // namespace qx
