// Spectral peaks grouped into harmonic series; one candidate fundamental per spectrum.
#pragma once

namespace qx {

// One candidate fundamental built from peaks that stand in harmonic ratios.
struct HarmonicSeries {
    float fundamentalBin;  // positionSum / harmonicSum, in bins
    float positionSum;     // sum of the member peaks' positions
    float harmonicSum;     // sum of their harmonic numbers (founder counts 1)
    int nextHarmonic;      // 2 for a new series, then last assigned + 1
    float energy;          // sum of the member peaks' energies
};

// What a spectrum proposes: 0 Hz and 0 energy when nothing qualifies.
struct SeriesPick {
    float frequency;  // Hz
    float energy;     // spectrum units (power of the normalised, windowed signal)
};

constexpr int MaxSeries = 99;  // series counted per spectrum; one spare record
constexpr int kPeakRecords = 64;  // peaks whose bins a Pick call records, lowest first

// PeakPicker: finds the significant peaks of a float power spectrum from low
// to high, places each to a fraction of a bin, and lets each join the first
// series whose next harmonic (or the one after) it matches within 3 %, or
// found a new one. Returns the series with the most energy, or the common
// fundamental when the two lowest series stand a fifth or a fourth apart.
// Cost: one pass for the mean, one for the peaks, linear series search;
// nothing allocated. Only scratch storage: nothing survives between calls.
// The peaks' bins are kept for a later look at the same spectrum.
// Leaves to the caller: a spectrum of at least n + 2 entries, which it
// changes (entries 0 and 1 become 0); calls must not overlap.
class PeakPicker {
public:
    SeriesPick Pick(float* spectrum, int n, float binWidth);
    // The same with the spectrum's SpectrumPower(spectrum, n) known.
    SeriesPick Pick(float* spectrum, int n, float binWidth, float power);

    // Scratch of the last call, for inspection.
    int SeriesCount() const { return count_; }
    const HarmonicSeries& Series(int k) const { return series_[k]; }
    float Mean() const { return mean_; }
    // The spectrum's power below n: its bins from 2 on, added in order.
    float Power() const { return power_; }
    // The bins of the peaks found, in ascending order: PeakCount() of them,
    // the lowest kPeakRecords kept (PeakBin(k) for k below the smaller).
    int PeakCount() const { return peakCount_; }
    int PeakBin(int k) const { return peakBins_[k]; }

private:
    bool JoinSeries(const float* spectrum, float p, float energy, float binWidth);

    HarmonicSeries series_[MaxSeries + 1] = {};
    int count_ = 0;
    int peakBins_[kPeakRecords] = {};
    int peakCount_ = 0;
    float mean_ = 0.0f;
    float power_ = 0.0f;
    float threshold_ = 0.0f;
};

// The power Pick takes the mean of: spectrum[2] + ... + spectrum[n - 1],
// added in that order in float. One chain of n additions, each waiting for
// the last: SpectrumPowers sums two spectra in one pass, their chains
// overlapping, for the cost of one.
float SpectrumPower(const float* spectrum, int n);
void SpectrumPowers(const float* a, const float* b, int n, float* powerA, float* powerB);

}  // namespace qx
