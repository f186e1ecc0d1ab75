// Two real frames through one fixed-point complex FFT, split into two power spectra.
#pragma once

#include <cstdint>

#include "fixed/fixed_point.h"

namespace qx {

// The transform takes N = 2^m points (m <= 10, the table size). Every
// operation works in place on caller-owned arrays of N words, allocates
// nothing, and returns 0. The tables must have been built.

// Windows one frame: out[i] = (frame[i] * w[i]) / divisor, with w[i] the
// window's Q15 weight truncated to 16 bits and a signed, truncating division.
// With divisor 2 every value stays below 2^29 in magnitude.
int ApplyWindow(int m, int divisor, const int16_t* frame, const WindowFunction& window,
                int32_t* out);

// Radix-2 decimation-in-time FFT of re + i*im, halving at every stage, so
// the result is (1/N) * sum x[n] e^(-2 pi i n k / N) and never grows.
// (N/2)*m butterflies of four FracMul each; twiddles from the Q31 tables.
// re and im are two distinct arrays.
int FftInPlace(int m, int32_t* re, int32_t* im);

// Splits the combined spectrum of two real signals (first in re, second in
// im) into their power spectra: for k = 1 .. N/2-1, re[k] = re[N-k] =
// (A^2 + B^2) / 2^32 of the first signal and im[k] = im[N-k] the same of the
// second, each square truncated by FracMul. Index 0 becomes 0 in both;
// index N/2 keeps the transform's value.
int SeparatePower(int m, int32_t* re, int32_t* im);

// DualSpectrum: frame A windowed into `first` and frame B into `second`, one
// transform over the pair, then the two power spectra: about 4 us for 1024
// points with AVX-512, 6 us with AVX2. Leaves the float conversion (multiply
// by 1/(2^26-1)) to the caller.
int DualSpectrum(int m, int divisor, const int16_t* frameA, const int16_t* frameB,
                 const WindowFunction& window, int32_t* first, int32_t* second);

// 1 / (2^26 - 1) rounded to double: makes DualSpectrum's power (with
// divisor 2) that of the full-scale-normalised, window-weighted signal.
constexpr double kPowerScale = 1.4901161415892264e-8;

// The float conversion: out[i] = power[i] * kPowerScale, multiplied in
// double and rounded to float, for i < n.
void PowerToFloat(const int32_t* power, int n, float* out);

}  // namespace qx
