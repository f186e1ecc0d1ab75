// Fixed-point dual FFT: window, bit reversal, halving butterflies, separation.
#include "analysis/fft.h"

#include <utility>

#include "base/vector_clones.h"

namespace qx {
namespace {

// The loops below are plain integer code shaped so that the compiler can
// vectorise them (QX_VECTOR_CLONES); integer results do not depend on the
// copy that runs.

// FracMul without branches, so that a loop of them vectorises: the same
// magnitudes, halves, dropped terms and sign rule, bit for bit.
inline int32_t FracMulFlat(int32_t a, int32_t b) {
    const uint32_t sa = static_cast<uint32_t>(a >> 31);  // all ones when negative
    const uint32_t sb = static_cast<uint32_t>(b >> 31);
    const uint32_t ua = (static_cast<uint32_t>(a) ^ sa) - sa;  // |a|, 2^31 for INT32_MIN
    const uint32_t ub = (static_cast<uint32_t>(b) ^ sb) - sb;
    const uint32_t ah = ua >> 16, al = ua & 0xFFFFu;
    const uint32_t bh = ub >> 16, bl = ub & 0xFFFFu;
    const uint32_t cross = al * bh + ah * bl;
    const uint32_t r = ah * bh + (cross >> 16);
    const uint32_t sign = sa ^ sb;
    return static_cast<int32_t>((r ^ sign) - sign);
}

// A butterfly's ends, given the halved product (tr, ti) = upper*W / 2:
// upper = lower / 2 - (tr, ti), lower = lower / 2 + (tr, ti), the lower
// operand shifted (arithmetic).
inline void Combine(int32_t& reLo, int32_t& imLo, int32_t& reUp, int32_t& imUp, int32_t tr, int32_t ti) {
    const int32_t lr = reLo >> 1;
    const int32_t li = imLo >> 1;
    reUp = lr - tr;
    imUp = li - ti;
    reLo = lr + tr;
    imLo = li + ti;
}

// One butterfly on Q31 twiddle (e, f): upper = (lower - upper*W) / 2 and
// lower = (lower + upper*W) / 2, the product halved by FracMul.
inline void Butterfly(int32_t& reLo, int32_t& imLo, int32_t& reUp, int32_t& imUp, int32_t e,
                      int32_t f) {
    Combine(reLo, imLo, reUp, imUp, FracMulFlat(reUp, e) - FracMulFlat(imUp, f),
            FracMulFlat(imUp, e) + FracMulFlat(reUp, f));
}

// The low `bits` bits of q in reverse order.
constexpr int ReverseLow(int q, int bits) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((q >> b) & 1) << (bits - 1 - b);
    return r;
}
// Butterfly for a twiddle with one part zero: (w, 0) or, with `imaginary`,
// (0, w), where the products with the zero part drop out.
inline void AxisButterfly(int32_t& reLo, int32_t& imLo, int32_t& reUp, int32_t& imUp, int32_t w, bool imaginary) {
    const int32_t tr = imaginary ? -FracMulFlat(imUp, w) : FracMulFlat(reUp, w);
    const int32_t ti = imaginary ? FracMulFlat(reUp, w) : FracMulFlat(imUp, w);
    Combine(reLo, imLo, reUp, imUp, tr, ti);
}

// The positions the bit reversal of 2^m points swaps, for every m up to
// kTableLog2: pairs (i, i reversed) with i below its reverse, those of m
// from start[m] to start[m + 1]. Made by the compiler; a loop of known
// swaps costs none of the mispredicted branches of the counting loop.
constexpr int CountReversalPairs() {
    int count = 0;
    for (int m = 1; m <= kTableLog2; ++m) {
        for (int i = 0; i < (1 << m); ++i) count += i < ReverseLow(i, m) ? 1 : 0;
    }
    return count;
}
struct ReversalPairs {
    uint16_t low[CountReversalPairs()] = {};
    uint16_t high[CountReversalPairs()] = {};
    int start[kTableLog2 + 2] = {};
};
constexpr ReversalPairs MakeReversalPairs() {
    ReversalPairs p;
    int count = 0;
    for (int m = 1; m <= kTableLog2; ++m) {
        p.start[m] = count;
        for (int i = 0; i < (1 << m); ++i) {
            const int j = ReverseLow(i, m);
            if (i < j) {
                p.low[count] = static_cast<uint16_t>(i);
                p.high[count] = static_cast<uint16_t>(j);
                ++count;
            }
        }
    }
    p.start[kTableLog2 + 1] = count;
    return p;
}
constexpr ReversalPairs kReversal = MakeReversalPairs();

// Natural order to bit-reversed order, in place, for n = 2^m points.
void ReverseOrder(int m, int32_t* re, int32_t* im) {
    for (int p = kReversal.start[m]; p < kReversal.start[m + 1]; ++p) {
        std::swap(re[kReversal.low[p]], re[kReversal.high[p]]);
        std::swap(im[kReversal.low[p]], im[kReversal.high[p]]);
    }
}

// The decimation-in-time transform: bit reversal, then stages s = 1 .. m,
// stage s pairing positions p and p + h (h = 2^(s-1)) with twiddle p mod h.
// Butterflies of one stage touch disjoint pairs, so any order gives the
// same bits, and the reversal commutes with the stages if the pairs are
// renamed: before the reversal, stage s pairs natural indexes i and
// i + n/2^s, with the twiddle numbered by the top s-1 bits of i reversed.
// The early stages therefore run before the reversal, where their pairs
// form long runs under one twiddle, and the late ones after it, where runs
// of h pairs take consecutive twiddles. Every loop is over contiguous memory.
// The two arrays and the twiddle tables never overlap; saying so (restrict)
// lets the compiler keep the butterflies vectorised.
QX_VECTOR_CLONES
void Transform(int m, int32_t* __restrict re, int32_t* __restrict im) {
    const int n = 1 << m;
    const int early = m / 2;
    for (int s = 1; s <= early; ++s) {
        const int half = 1 << (s - 1);
        const int run = n >> s;
        const int32_t* __restrict cosQ31 = StageCos + half - 1;
        const int32_t* __restrict sinQ31 = StageSin + half - 1;
        for (int q = 0; q < half; ++q) {
            const int j = ReverseLow(q, s - 1);
            const int32_t e = cosQ31[j];
            const int32_t f = sinQ31[j];
            int32_t* reLo = re + q * 2 * run;
            int32_t* imLo = im + q * 2 * run;
            int32_t* reUp = reLo + run;
            int32_t* imUp = imLo + run;
            // A twiddle on an axis (W = 1 or -i) multiplies by zero in half
            // of its products, and FracMul by zero is zero: those runs skip
            // them, with the same bits.
            if (f == 0) {
                for (int t = 0; t < run; ++t) AxisButterfly(reLo[t], imLo[t], reUp[t], imUp[t], e, false);
            } else if (e == 0) {
                for (int t = 0; t < run; ++t) AxisButterfly(reLo[t], imLo[t], reUp[t], imUp[t], f, true);
            } else {
                for (int t = 0; t < run; ++t) Butterfly(reLo[t], imLo[t], reUp[t], imUp[t], e, f);
            }
        }
    }
    ReverseOrder(m, re, im);
    for (int s = early + 1; s <= m; ++s) {
        const int span = 1 << s;
        const int half = span / 2;
        const int32_t* __restrict cosQ31 = StageCos + half - 1;
        const int32_t* __restrict sinQ31 = StageSin + half - 1;
        for (int g = 0; g < n; g += span) {
            int32_t* reLo = re + g;
            int32_t* imLo = im + g;
            int32_t* reUp = reLo + half;
            int32_t* imUp = imLo + half;
            for (int j = 0; j < half; ++j) {
                Butterfly(reLo[j], imLo[j], reUp[j], imUp[j], cosQ31[j], sinQ31[j]);
            }
        }
    }
}

QX_VECTOR_CLONES
void Separate(int n, int32_t* re, int32_t* im) {
    for (int k = 1; k < n / 2; ++k) {
        const int q = n - k;
        // Halvings are divisions (toward zero), not shifts.
        const int32_t a = (re[k] + re[q]) / 2;  // Re of the first signal's bin
        const int32_t b = (im[k] - im[q]) / 2;  // Im of the first signal's bin
        const int32_t c = (im[k] + im[q]) / 2;  // Re of the second signal's bin
        const int32_t d = (re[q] - re[k]) / 2;  // Im of the second signal's bin
        const int32_t powerA = FracMulFlat(a, a) + FracMulFlat(b, b);
        const int32_t powerB = FracMulFlat(c, c) + FracMulFlat(d, d);
        re[k] = powerA;
        re[q] = powerA;
        im[k] = powerB;
        im[q] = powerB;
    }
    re[0] = 0;
    im[0] = 0;
}

QX_VECTOR_CLONES
void WindowFrame(int n, int divisor, const int16_t* frame, const int16_t* weights, int stride,
                 int32_t* out) {
    if (divisor == 2) {
        // The analyzer's divisor, known to the compiler: a truncating
        // division it can vectorise.
        for (int i = 0; i < n; ++i) {
            out[i] = (static_cast<int32_t>(frame[i]) * weights[i * stride]) / 2;  // Q15 * Q15 / 2
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int32_t w = weights[i * stride];                   // Q15 weight
        out[i] = (static_cast<int32_t>(frame[i]) * w) / divisor;  // Q15 * Q15 / divisor
    }
}

QX_VECTOR_CLONES
void ScalePower(const int32_t* power, int n, float* out) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<double>(power[i]) * kPowerScale);
}

}  // namespace

void PowerToFloat(const int32_t* power, int n, float* out) { ScalePower(power, n, out); }

int ApplyWindow(int m, int divisor, const int16_t* frame, const WindowFunction& window,
                int32_t* out) {
    const int n = 1 << m;
    if (dynamic_cast<const GaussWindow*>(&window) != nullptr && m <= kTableLog2) {
        // The table itself, read with the stride its Value would use.
        WindowFrame(n, divisor, frame, WindowTable, 1 << (kTableLog2 - m), out);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const int w = static_cast<int16_t>(window.Value(i, m));  // Q15 weight
        out[i] = (static_cast<int32_t>(frame[i]) * w) / divisor;  // Q15 * Q15 / divisor
    }
    return 0;
}

int FftInPlace(int m, int32_t* re, int32_t* im) {
    Transform(m, re, im);
    return 0;
}

int SeparatePower(int m, int32_t* re, int32_t* im) {
    Separate(1 << m, re, im);
    return 0;
}

int DualSpectrum(int m, int divisor, const int16_t* frameA, const int16_t* frameB,
                 const WindowFunction& window, int32_t* first, int32_t* second) {
    ApplyWindow(m, divisor, frameA, window, first);
    ApplyWindow(m, divisor, frameB, window, second);
    FftInPlace(m, first, second);
    SeparatePower(m, first, second);
    return 0;
}

}  // namespace qx
