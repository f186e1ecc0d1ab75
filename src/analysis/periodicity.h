// How well one analysed window repeats itself at a given lag, in the time domain.
#pragma once

#include <cstdint>

namespace qx {

// Periodicity: the normalised difference of a window of samples against
// itself `lag` samples later,
//   d(lag) = sum (x[j] - x[j + lag])^2 / sum (x[j]^2 + x[j + lag]^2),  j < n - lag,
// which is 0 for a signal that repeats exactly at that lag, about 1 for
// samples that have nothing to do with each other and up to 2 for a signal
// that inverts. A tone repeats at its period and at every multiple of it,
// but not at a fraction of it: a lag that repeats as well as its multiple
// is a period in its own right. The spectrum cannot tell a weak
// fundamental from a strong octave that happens to be accompanied by
// noise peaks; this can.
// Load() takes the window once (its energy prefix sums); Difference() then
// costs one pass of n - lag multiplications per whole lag it tries. Storage
// for a window of up to kMaxLen samples is part of the object: nothing is
// allocated. Not thread-safe.
class Periodicity {
public:
    static constexpr int kMaxLen = 1024;
    static constexpr int kMinOverlap = 256;  // fewer compared samples tell nothing

    // The window to judge: n samples (at most kMaxLen), kept by pointer until
    // the next Load.
    void Load(const int16_t* samples, int n);

    // The smallest d over whole lags within `spread` (a fraction, at least
    // one sample either side) of `lag`, refined to a fraction of a sample by
    // a parabola through the lowest three; 2 when `lag` leaves fewer than
    // kMinOverlap samples to compare or the window is silent.
    float Difference(float lag, float spread) const;

    // Whether `lag` is a period of the window in its own right: it repeats
    // nearly as well as twice the lag does (a tone repeats at every
    // multiple of its period; at half of it only when its odd harmonics are
    // faint). False when twice the lag does not fit the window. Under 16
    // samples (above 690 Hz at 11025 Hz) the allowance is tighter: there
    // the partials are few and one faint fundamental makes its octave
    // repeat nearly as well.
    bool Repeats(float lag) const;

    // d at one whole lag (1 .. n - kMinOverlap); 2 outside.
    float At(int lag) const;

private:
    const int16_t* x_ = nullptr;
    int n_ = 0;
    double energy_[kMaxLen + 1] = {};  // energy_[i] = sum of x[j]^2 for j < i
};

}  // namespace qx
