// The quantities the octave rules compare: cents, Hz, bins and lags, and the named tolerances.
#pragma once

#include <cmath>

namespace qx {

// Cents from `b` up to `a` (negative when `a` lies below).
inline float Cents(float a, float b) { return 1200.0f * std::log2(a / b); }

// A frequency of `hz` in bins of a spectrum `binWidth` Hz apart, and back.
inline float BinOf(float hz, float binWidth) { return hz / binWidth; }
inline float HzOf(float bin, float binWidth) { return bin * binWidth; }

// The period in samples of a fundamental at `bin` of a transform of 2n
// samples (n bins below half the rate), and of one at `hz` sampled at `rate`.
inline float LagOfBin(float bin, int n) { return 2.0f * static_cast<float>(n) / bin; }
inline float LagOfHz(float hz, float rate) { return rate / hz; }
inline float BinOfLag(float lag, int n) { return 2.0f * static_cast<float>(n) / lag; }

// Tolerances, as factors between two frequencies: `x` lies within `factor`
// of `target` when x < target * factor and x * factor > target.
inline bool Near(float x, float target, float factor) { return x < target * factor && x * factor > target; }

// Half a semitone either way (2^(1/24), 50 cents): the same note, or the
// same octave of it, for every rule that asks.
constexpr float kQuarterTone = 1.0293f;
// Eight cents either way: an octave that only a leap of exactly an
// octave (a dropout's return) lands on.
constexpr float kEightCents = 1.00463f;

}  // namespace qx
