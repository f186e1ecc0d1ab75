// How well one analysed window repeats itself at a given lag, in the time domain.
#pragma once

#include <cstdint>

#include "analysis/lane_sums.h"

namespace qx {

// Periodicity: the normalised difference of a window of samples against
// itself `lag` samples later,
//   d(lag) = sum (x[j] - x[j + lag])^2 / sum (x[j]^2 + x[j + lag]^2),  j < n - lag,
// which is 0 for a signal that repeats exactly at that lag, about 1 for
// samples that have nothing to do with each other and up to 2 for a signal
// that inverts. It measures only: what a difference says about a period
// is the OctaveChain's to judge (own_period.h).
// Load() names the window; the first lag asked for copies it to floats and
// sums its energy, keeping the partial sums of every first stretch; then
// At() costs one pass of n products the first time a lag is asked for a
// window (the checks ask for overlapping ranges of lags; a lag asked again
// is looked up), Difference() one per whole lag it tries, the lags of its
// range computed four at a time (lane_sums.h), about 40 ns a lag at
// n = 1024. Storage for a window of up to kMaxLen samples is part of the
// object: nothing is allocated. Not thread-safe.
class Periodicity {
public:
    static constexpr int kMaxLen = 1024;
    static constexpr int kMinOverlap = 256;  // fewer compared samples tell nothing
    static constexpr int kMaxReach = 8;      // whole lags tried either side, at most
    static constexpr float kLagSpread = 0.02f;  // lags tried around a period, as a fraction of it
    // Samples: shorter lags repeat for smoothness alone, and below it a faint
    // fundamental's octave repeats nearly as well as the fundamental.
    static constexpr float kShortLag = 16.0f;

    // The window to judge: n samples (at most kMaxLen), which must stay
    // unchanged until the next Load. Nothing is computed until a lag is
    // asked for.
    void Load(const int16_t* samples, int n);

    // The smallest d over whole lags within `spread` (a fraction, at least
    // one sample and at most kMaxReach either side) of `lag`, refined to a
    // fraction of a sample by a parabola through the lowest three; 2 when
    // `lag` leaves fewer than kMinOverlap samples to compare or the window
    // is silent.
    float Difference(float lag, float spread) const;

    // Difference's d found more finely: the floor of the dip nearest
    // `lag` is looked for between whole lags, on the samples interpolated
    // there (cubic), and the lowest d met is returned. A parabola through
    // whole lags misses the floor of a dip narrower than a few samples,
    // and by how much depends on where the period falls between two of
    // them: a tenor saxophone's F4 (31.5 samples, partials to 2 kHz) read
    // 0.024 at its period, which its samples repeat to within 0.009, and
    // 0.007 at twice it (63.1 samples, nearly whole). Up to four
    // interpolated comparisons of the window more than Difference (about
    // 3 us for a period and twice it, BM_PeriodicityFinestPair); never
    // below what some lag shows.
    float Finest(float lag, float spread) const;

    // The lag between `lo` and `hi` samples at which the window repeats
    // best: the whole lag with the smallest d, refined to a fraction of a
    // sample by a parabola through it and its neighbours, with that d in
    // `depth`. 0 (and depth 2) when the smallest d lies at either end of
    // the range, so that no dip lies inside it, or when no lag there leaves
    // kMinOverlap samples to compare. A range of 16 lags or more is first
    // searched at a quarter of the rate (sums of four samples), which
    // costs a sixteenth of a pass of n products per lag, then at the full
    // rate over the nine lags around the coarse dip.
    float Deepest(float lo, float hi, float* depth) const;

    // d at one whole lag (1 .. n - kMinOverlap); 2 outside.
    float At(int lag) const;

private:
    static constexpr int kDecimation = 4;  // samples summed for the coarse search

    // The lowest whole lag of a range and d there and either side of it.
    struct WholeDip {
        int lag = 0;  // 0: no lag in range leaves enough samples to compare
        float left = 2.0f, mid = 2.0f, right = 2.0f;
        // A floor between its neighbours: at either end of the range d may
        // still fall beyond it, and a parabola through a slope would reach
        // far below what any lag shows.
        bool IsDip() const { return left < 2.0f && right < 2.0f && mid <= left && mid <= right; }
    };
    WholeDip DipNear(float lag, float spread) const;
    // d at a fractional lag, the later samples interpolated (cubic); 2
    // when fewer than kMinOverlap samples are compared or the window is silent.
    float Interpolated(float lag) const;
    void Prepare() const;
    // At for every lag of [first, last] not yet known, computed
    // kMaxTogether at a time (the checks ask for ranges of lags).
    void Fill(int first, int last) const;
    void Decimate() const;
    // d of the decimated window at every lag of [first, last] into
    // d[lag - first]; 2 where too few sums are left to compare.
    void CoarseRange(int first, int last, float* d) const;

    const int16_t* samples_ = nullptr;
    int n_ = 0;
    mutable bool ready_ = false;      // x_ and total_ hold the window's
    alignas(64) mutable float x_[kMaxLen] = {};  // the samples, as floats (on a cache line: the sums stream them)
    mutable double total_ = 0.0;      // their energy
    mutable LanePrefix<kMaxLen> energy_;  // the energy of every first stretch of them
    mutable bool coarse_ = false;     // y_, coarseN_ and coarseTotal_ hold the window's
    alignas(64) mutable float y_[kMaxLen / kDecimation] = {};  // sums of kDecimation samples
    mutable int coarseN_ = 0;
    mutable double coarseTotal_ = 0.0;
    mutable LanePrefix<kMaxLen / kDecimation> coarseEnergy_;
    // At(lag) of this window, where known[lag] == window_: Load moves
    // window_ on, which forgets every entry at once.
    mutable float at_[kMaxLen] = {};
    alignas(64) mutable float shifted_[kMaxLen] = {};  // the samples at a fractional lag, for Interpolated
    mutable uint32_t known_[kMaxLen] = {};
    uint32_t window_ = 1;
};

}  // namespace qx
