// Fixed-point primitives and the process-wide lookup tables shared by the
// transform, the synthesizer and the spiral.
#pragma once

#include <cstdint>

namespace qx {

constexpr int kTableLog2 = 10;
constexpr int kTableSize = 1 << kTableLog2;         // 1024 entries per table
constexpr uint32_t kPhaseTurn = 1u << 30;           // 30-bit phase: one full turn
constexpr uint32_t kPhaseMask = kPhaseTurn - 1;     // keeps an accumulator in range
constexpr int kPhaseIndexShift = 30 - kTableLog2;   // top 10 bits select an entry

// Q31 cos and sin of 2*pi*i/1024, and the Q15 Gaussian window peaking at 512.
// Empty until BuildTables() runs; read-only afterwards.
extern int32_t CosTable[kTableSize];
extern int32_t SinTable[kTableSize];
extern int16_t WindowTable[kTableSize];

// The transform's twiddles, stage by stage: for half-span h = 1, 2, ..., 512
// the Q31 cos and sin that a 30-bit phase stepping by -2^29/h (a half turn
// over h steps, masked after each step) reads for j = 0 .. h-1. Stage h
// starts at entry h - 1; its entry 0 is (2147483647, 0).
extern int32_t StageCos[kTableSize];
extern int32_t StageSin[kTableSize];

// Fills all the tables. Called once at start-up, before any frame.
void BuildTables();

// Top word of the 32x32 product of a and b, with the sign of a*b:
// floor(|a|*|b| / 2^32) or one less, because the al*bl term and the low half
// of the cross term are dropped. A value times a Q31 fraction comes out at
// half scale. Three 16x16 multiplies; never overflows.
inline int32_t FracMul(int32_t a, int32_t b) {
    const bool negative = (a < 0) != (b < 0);
    const uint32_t ua = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t ub = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const uint32_t ah = ua >> 16, al = ua & 0xFFFFu;
    const uint32_t bh = ub >> 16, bl = ub & 0xFFFFu;
    const uint32_t cross = al * bh + ah * bl;  // < 2^32 for magnitudes up to 2^31
    const uint32_t r = ah * bh + (cross >> 16);  // <= 2^30
    return negative ? -static_cast<int32_t>(r) : static_cast<int32_t>(r);
}

// Q31 cosine and sine of a 30-bit phase; no interpolation between entries.
inline int32_t PhaseCos(uint32_t phase) { return CosTable[phase >> kPhaseIndexShift]; }
inline int32_t PhaseSin(uint32_t phase) { return SinTable[phase >> kPhaseIndexShift]; }

// Q15 weight of sample `index` in a frame of 2^log2Size samples
// (log2Size <= 10): the 1024-point window sampled every 2^(10-log2Size).
inline int WindowValue(int index, int log2Size) {
    return WindowTable[index << (kTableLog2 - log2Size)];
}

// The window the transform applies, one Value call per sample.
class WindowFunction {
public:
    virtual ~WindowFunction() = default;
    virtual int Value(int index, int log2Size) const = 0;
};

// The program's only window: the Gaussian table. Holds no data.
class GaussWindow final : public WindowFunction {
public:
    int Value(int index, int log2Size) const override { return WindowValue(index, log2Size); }
};

}  // namespace qx
