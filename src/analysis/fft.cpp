// Fixed-point dual FFT: window, bit reversal, halving butterflies, separation.
#include "analysis/fft.h"

#include <utility>

namespace qx {

int ApplyWindow(int m, int divisor, const int16_t* frame, const WindowFunction& window,
                int32_t* out) {
    const int n = 1 << m;
    for (int i = 0; i < n; ++i) {
        const int w = static_cast<int16_t>(window.Value(i, m));  // Q15 weight
        out[i] = (static_cast<int32_t>(frame[i]) * w) / divisor;  // Q15 * Q15 / divisor
    }
    return 0;
}

int FftInPlace(int m, int32_t* re, int32_t* im) {
    const int n = 1 << m;

    // Bit reversal, counting positions from 1 as the classic loop does.
    int j = 1;
    for (int i = 1; i < n; ++i) {
        if (i < j) {
            std::swap(re[i - 1], re[j - 1]);
            std::swap(im[i - 1], im[j - 1]);
        }
        int k = n / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Butterflies. FracMul with a Q31 twiddle gives half the product, and the
    // lower operand is shifted right once to match: each stage halves.
    for (int s = 1; s <= m; ++s) {
        const int span = 1 << s;
        const int half = span / 2;
        const int32_t step = -(1 << 29) / half;  // -half turn / half, 30-bit phase
        uint32_t phase = 0;
        int32_t e = 2147483647;  // Q31 cos
        int32_t f = 0;           // Q31 sin
        for (int jj = 1; jj <= half; ++jj) {
            for (int g = jj; g <= n; g += span) {
                const int lo = g - 1;
                const int up = g - 1 + half;
                const int32_t tr = FracMul(re[up], e) - FracMul(im[up], f);
                const int32_t ti = FracMul(im[up], e) + FracMul(re[up], f);
                const int32_t lr = re[lo] >> 1;
                const int32_t li = im[lo] >> 1;
                re[up] = lr - tr;
                im[up] = li - ti;
                re[lo] = lr + tr;
                im[lo] = li + ti;
            }
            phase = (phase + static_cast<uint32_t>(step)) & kPhaseMask;
            e = PhaseCos(phase);
            f = PhaseSin(phase);
        }
    }
    return 0;
}

int SeparatePower(int m, int32_t* re, int32_t* im) {
    const int n = 1 << m;
    for (int k = 1; k < n / 2; ++k) {
        const int q = n - k;
        // Halvings are divisions (toward zero), not shifts.
        const int32_t a = (re[k] + re[q]) / 2;  // Re of the first signal's bin
        const int32_t b = (im[k] - im[q]) / 2;  // Im of the first signal's bin
        const int32_t c = (im[k] + im[q]) / 2;  // Re of the second signal's bin
        const int32_t d = (re[q] - re[k]) / 2;  // Im of the second signal's bin
        const int32_t powerA = FracMul(a, a) + FracMul(b, b);
        const int32_t powerB = FracMul(c, c) + FracMul(d, d);
        re[k] = powerA;
        re[q] = powerA;
        im[k] = powerB;
        im[q] = powerB;
    }
    re[0] = 0;
    im[0] = 0;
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
