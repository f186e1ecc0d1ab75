// Builds the cos, sin and window tables once at start-up.
#include "fixed/fixed_point.h"

#include <cmath>

namespace qx {

int32_t CosTable[kTableSize];
int32_t SinTable[kTableSize];
int16_t WindowTable[kTableSize];
int32_t StageCos[kTableSize];
int32_t StageSin[kTableSize];

void BuildTables() {
    for (int i = 0; i < kTableSize; ++i) {
        // 2*pi first, then 1/1024, in double: the entries depend on the order.
        const double angle = static_cast<double>(i) * 6.283185307179586 * 0.0009765625;
        CosTable[i] = static_cast<int32_t>(std::cos(angle) * 2147483647.0);
        SinTable[i] = static_cast<int32_t>(std::sin(angle) * 2147483647.0);
    }
    for (int j = 0; j < kTableSize; ++j) {
        // x runs from -1 to 511/512 in single precision; the weight is
        // 32767 * exp(-4 x^2), so index 512 is the peak and 0 has no partner.
        const float x = (static_cast<float>(j) - 512.0f) * 0.001953125f;
        const double y = std::exp(-1.0 * std::pow(2.0 * static_cast<double>(x), 2.0));
        WindowTable[j] = static_cast<int16_t>(static_cast<int>(y * 32767.0));
    }
    for (int half = 1; half < kTableSize; half *= 2) {
        const int32_t step = -(1 << 29) / half;  // signed division
        uint32_t phase = 0;
        int32_t* cosQ31 = StageCos + half - 1;
        int32_t* sinQ31 = StageSin + half - 1;
        cosQ31[0] = 2147483647;
        sinQ31[0] = 0;
        for (int j = 1; j < half; ++j) {
            phase = (phase + static_cast<uint32_t>(step)) & kPhaseMask;
            cosQ31[j] = PhaseCos(phase);
            sinQ31[j] = PhaseSin(phase);
        }
    }
}

}  // namespace qx
