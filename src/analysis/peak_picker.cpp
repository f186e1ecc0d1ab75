// Peak picking and harmonic grouping over one float power spectrum.
#include "analysis/peak_picker.h"

namespace qx {
namespace {

// Ratio tests are made on floats widened to double, strictly.
inline bool Within(float r, double low, double high) {
    const double d = static_cast<double>(r);
    return d > low && d < high;
}

}  // namespace

// Offers peak (position p in bins, energy) to the existing series in order of
// creation; the first that accepts it takes it.
bool PeakPicker::JoinSeries(const float* spectrum, float p, float energy, float binWidth) {
    for (int k = 0; k < count_; ++k) {
        HarmonicSeries& s = series_[k];
        const int h = s.nextHarmonic;
        int t = 0;  // 0: unset

        // A one-peak series meeting a peak a fifth above it, with energy at
        // a third of that peak's position: both are harmonics 2 and 3 of a
        // fundamental at half the series' position.
        if (h == 2 && p * binWidth > 90.0f) {
            const float r = (1.5f / p) * s.fundamentalBin;
            if (Within(r, 0.96, 1.04)) {
                const int third = static_cast<int>(static_cast<double>(p * 0.33333334f) + 0.5);
                if (spectrum[third] > mean_) {
                    s.harmonicSum = 2.0f;
                    s.fundamentalBin = s.fundamentalBin * 0.5f;
                    t = 3;
                }
            }
        }

        // The expected harmonic, or the one after it (the later test wins).
        const float w = 1.0f / p;
        const float r1 = static_cast<float>(h) * w * s.fundamentalBin;
        const float r2 = static_cast<float>(h + 1) * w * s.fundamentalBin;
        if (Within(r1, 0.97, 1.03)) t = h;
        if (Within(r2, 0.97, 1.03)) t = h + 1;

        if (t != 0) {
            s.harmonicSum = static_cast<float>(t) + s.harmonicSum;
            s.positionSum = p + s.positionSum;
            s.fundamentalBin = s.positionSum / s.harmonicSum;
            s.nextHarmonic = t + 1;
            s.energy = s.energy + energy;
            return true;
        }
    }
    return false;
}

float SpectrumPower(const float* spectrum, int n) {
    float sum = 0.0f;
    for (int b = 2; b < n; ++b) sum = spectrum[b] + sum;
    return sum;
}

void SpectrumPowers(const float* a, const float* b, int n, float* powerA, float* powerB) {
    float sumA = 0.0f, sumB = 0.0f;
    for (int k = 2; k < n; ++k) {
        sumA = a[k] + sumA;
        sumB = b[k] + sumB;
    }
    *powerA = sumA;
    *powerB = sumB;
}

SeriesPick PeakPicker::Pick(float* spectrum, int n, float binWidth) {
    return Pick(spectrum, n, binWidth, SpectrumPower(spectrum, n));
}

SeriesPick PeakPicker::Pick(float* spectrum, int n, float binWidth, float power) {
    spectrum[0] = 0.0f;
    spectrum[1] = 0.0f;
    count_ = 0;
    peakCount_ = 0;

    const float sum = power;
    power_ = sum;
    mean_ = sum / static_cast<float>(n);  // over n, not the n - 2 bins summed
    threshold_ = mean_ * 2.0f + 2.0e-6f;

    const int first = static_cast<int>(30.0f / binWidth);  // lowest bin above 30 Hz's floor
    for (int i = first; i < n; ++i) {
        const float* s = spectrum;
        const float v = s[i];
        if (!(v > threshold_ && v > s[i + 2] + s[i - 2] && v > s[i - 1] && v > s[i + 1])) continue;
        if (peakCount_ < kPeakRecords) peakBins_[peakCount_] = i;
        ++peakCount_;

        const float energy = ((s[i + 1] + s[i - 1]) + (s[i + 2] + s[i - 2])) + v;
        const float p = (2.0f * s[i + 2] - (2.0f * s[i - 2] + s[i - 1]) + s[i + 1]) / energy +
                        static_cast<float>(i);  // centre of mass of five bins

        if (JoinSeries(spectrum, p, energy, binWidth)) continue;
        if (!(p * binWidth > 30.0f)) continue;  // nothing lives at or below 30 Hz
        // The spare record 99 takes every further founder and is never counted.
        series_[count_] = HarmonicSeries{p, p, 1.0f, 2, energy};
        if (count_ < MaxSeries) ++count_;
    }

    float best = 0.0f;
    float frequency = 0.0f;
    const float minEnergy = 2.0e-6f * 10.0f;
    for (int k = 0; k < count_; ++k) {
        if (series_[k].energy > best && series_[k].energy > minEnergy) {
            best = series_[k].energy;
            frequency = series_[k].fundamentalBin * binWidth;
        }
    }

    // Two lowest series a fifth apart are harmonics 2 and 3 of one note; a
    // fourth apart, harmonics 3 and 4. This overrides the energy choice.
    if (count_ > 1) {
        const float c0 = series_[0].fundamentalBin;
        const float c1 = series_[1].fundamentalBin;
        const double d0 = c0, d1 = c1;
        if (1.48 * d0 < d1 && 1.52 * d0 > d1) {
            best = series_[1].energy + series_[0].energy;
            frequency = (c1 + c0) * binWidth * 0.2f;
        }
        if (1.32 * d0 < d1 && 1.35 * d0 > d1) {
            best = series_[1].energy + series_[0].energy;
            frequency = (c1 + c0) * binWidth * 0.14285715f;
        }
    }
    return SeriesPick{frequency, best};
}

}  // namespace qx
