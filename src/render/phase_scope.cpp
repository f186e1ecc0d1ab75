// The phase scope: gain, delay and the point plot.
#include "render/phase_scope.h"

#include <cmath>

#include "render/blit_buf.h"

namespace qx {
namespace {

constexpr float kFloorGain = 9362.2861f;        // 1966.08 / 0.21
constexpr int kFloorPeakToPeak = 1966;          // 3 % of 65536
constexpr float kInvFloor = 0.00050862634f;     // 1 / 1966.08

// Pixel offset of one Q15 value: scaled by R / g, kept in 16 bits, then held
// on the edge of the square.
inline int Offset(int value, int range, float inv, int limit) {
    int v = static_cast<int16_t>(static_cast<int>(static_cast<float>(value * range) * inv));
    if (v > limit || v < -limit) v = v > 0 ? limit : -limit;
    return v;
}

}  // namespace

void PhaseScope::Init(int cx, int cy, int exp) {
    centreX = cx;
    centreY = cy;
    sizeExp = static_cast<uint32_t>(exp);
    SetDelay(64.0);
}

void PhaseScope::SetDelay(double d) {
    // Negative, NaN or beyond 32 bits has no meaning; keep the conversions
    // defined. Both parts then keep their low 16 bits.
    if (!(d >= 0.0)) d = 0.0;
    if (d > 4294967295.0) d = 4294967295.0;
    delayInt = static_cast<uint16_t>(static_cast<uint32_t>(d));
    delayFrac = static_cast<uint16_t>(static_cast<uint64_t>((d - delayInt) * 65536.0));
}

float PhaseScope::AutoScale(const int16_t* samples, int count) {
    if (count < 1) return kFloorGain;
    int16_t mx = samples[0];
    int16_t mn = samples[0];
    for (int i = 1; i < count; ++i) {
        if (samples[i] > mx) mx = samples[i];
        if (samples[i] < mn) mn = samples[i];
    }
    // Symmetric about zero on the louder side. 1 - mn is kept in 16 bits, so
    // a minimum of -32768 (or -32767) wraps and falls to the floor below.
    if (mx + mn > 0) {
        mn = static_cast<int16_t>(-mx);
    } else {
        mx = static_cast<int16_t>(1 - mn);
    }
    const int p = mx - mn;
    if (p < kFloorPeakToPeak) return kFloorGain;
    const float a = 0.21f;
    const double b = 1.0 - a;
    const float x = static_cast<float>(p) * kInvFloor;
    // Both logarithms in double: the float overload of log would round x's
    // logarithm to float first and move the gain by an ulp for many p.
    return static_cast<float>(p / (a + b * std::log(static_cast<double>(x)) / std::log(100.0 / 3.0)));
}

void PhaseScope::Draw(const int16_t* samples, int count) const {
    if (target == nullptr) return;
    const float g = AutoScale(samples, count);
    const int limit = sizeExp < 16 ? 32767 >> sizeExp : 0;  // L
    const int range = 2 * limit;              // R
    const int n = count - delayInt - 1;
    if (n <= 0) return;
    const float inv = 1.0f / g;
    const int32_t frac = delayFrac;
    const int16_t* delayed = samples + delayInt;
    for (int i = 0; i < n; ++i) {
        const int x = Offset(samples[i], range, inv, limit);
        // Linear interpolation, 16.16 weights; the sum fits 32 bits.
        const int32_t y0 = static_cast<int16_t>(((65536 - frac) * delayed[i] + frac * delayed[i + 1]) >> 16);
        const int y = Offset(y0, range, inv, limit);
        target->plot(centreX + x, centreY + y);  // y grows downwards
    }
}

}  // namespace qx
