// Normalised time-domain difference of a window at chosen lags.
#include "analysis/periodicity.h"

#include <cmath>

namespace qx {
namespace {

constexpr float kSpread = 0.02f;    // lags tried around a period, as a fraction of it
constexpr float kOwnSlack = 2.0f;   // a period repeats within this factor of its double ...
constexpr float kOwnFloor = 0.05f;  // ... plus this (noise and decay blur both alike)
constexpr float kShortLag = 16.0f;  // samples: below, a faint fundamental's octave repeats nearly as well ...
constexpr float kShortFloor = 0.01f; // ... so the allowance is smaller

}  // namespace

void Periodicity::Load(const int16_t* samples, int n) {
    x_ = samples;
    n_ = n < kMaxLen ? n : kMaxLen;
    double sum = 0.0;
    energy_[0] = 0.0;
    for (int i = 0; i < n_; ++i) {
        const double v = samples[i];
        sum += v * v;
        energy_[i + 1] = sum;
    }
}

float Periodicity::At(int lag) const {
    if (lag < 1 || n_ - lag < kMinOverlap) return 2.0f;
    const int m = n_ - lag;
    // Products of two 16-bit samples summed in 64 bits: exact, and the
    // integer sum vectorises where a float one could not be reordered.
    int64_t cross = 0;
    const int16_t* a = x_;
    const int16_t* b = x_ + lag;
    for (int j = 0; j < m; ++j) cross += static_cast<int32_t>(a[j]) * static_cast<int32_t>(b[j]);
    const double both = energy_[m] + (energy_[n_] - energy_[lag]);
    if (!(both > 0.0)) return 2.0f;
    return static_cast<float>(1.0 - 2.0 * static_cast<double>(cross) / both);
}

bool Periodicity::Repeats(float lag) const {
    const float twice = Difference(2.0f * lag, kSpread);
    if (!(twice < 2.0f)) return false;
    return Difference(lag, kSpread) < kOwnSlack * twice + (lag < kShortLag ? kShortFloor : kOwnFloor);
}

float Periodicity::Difference(float lag, float spread) const {
    if (!(lag > 0.0f)) return 2.0f;
    int reach = static_cast<int>(lag * spread + 0.5f);
    if (reach < 1) reach = 1;
    const int centre = static_cast<int>(lag + 0.5f);
    int bestLag = 0;
    float best = 2.0f;
    for (int t = centre - reach; t <= centre + reach; ++t) {
        const float d = At(t);
        if (d < best) {
            best = d;
            bestLag = t;
        }
    }
    if (bestLag == 0) return 2.0f;
    // The dip is close to a parabola around its floor.
    const float l = At(bestLag - 1), r = At(bestLag + 1);
    if (l < 2.0f && r < 2.0f) {
        const float curve = l + r - 2.0f * best;
        if (curve > 0.0f) {
            const float floor = best - 0.125f * (r - l) * (r - l) / curve;
            return floor > 0.0f ? floor : 0.0f;
        }
    }
    return best;
}

}  // namespace qx
