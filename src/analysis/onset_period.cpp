// The onset's span and the first dip of its normalised difference.
#include "analysis/onset_period.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/pitch_units.h"

namespace qx {
namespace {

// sum (a[j] - b[j])^2 over n samples, in eight running sums (which the
// compiler keeps in vector registers; the order of the additions is fixed,
// so every machine gives the same bits).
float SquaredDifference(const float* a, const float* b, int n) {
    float lanes[8] = {};
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        for (int k = 0; k < 8; ++k) {
            const float e = a[j + k] - b[j + k];
            lanes[k] += e * e;
        }
    }
    float d = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; j < n; ++j) {
        const float e = a[j] - b[j];
        d += e * e;
    }
    return d;
}

}  // namespace

float OnsetPeriod::FirstReading(const int16_t* window, int n, float rate, float proposal) {
    const float f = Read(window, n, rate);
    if (proposal > 0.0f) return f > 0.0f && Near(f, proposal, kQuarterTone) ? f : 0.0f;
    return f < kAloneBelow ? f : 0.0f;
}

float OnsetPeriod::Read(const int16_t* window, int n, float rate) {
    span_ = 0;
    const int blocks = n / kBlock;
    if (blocks < kBlocksNew + kQuietBefore / kBlock || n > kMaxWindow) return 0.0f;
    // Block b ends (blocks - b) blocks before the window's end; each
    // energy is summed once, the newest first (most windows end there).
    const auto sum = [&](int b) {
        const int16_t* x = window + (n - (blocks - b) * kBlock);
        double e = 0.0;
        for (int j = 0; j < kBlock; ++j) e += static_cast<double>(x[j]) * x[j];
        blockEnergy_[b] = e;
    };
    double recent = 0.0;
    for (int b = blocks - kBlocksNew; b < blocks; ++b) {
        sum(b);
        recent += blockEnergy_[b];
    }
    recent /= kBlocksNew;
    if (recent < static_cast<double>(kMinRms) * kMinRms * kBlock) return 0.0f;
    for (int b = 0; b < blocks - kBlocksNew; ++b) sum(b);
    const auto energy = [&](int b) { return blockEnergy_[b]; };
    int first = blocks - kBlocksNew;
    // A low note's quieter part of a period may leave one block under the
    // share: the span goes on over a single such block.
    const auto sounding = [&](int b) { return energy(b) >= kSpanShare * recent; };
    while (first > 0 && (sounding(first - 1) || (first > 1 && sounding(first - 2)))) --first;
    // The block just before the span may hold the onset's first samples.
    if ((first - 1) * kBlock < kQuietBefore) return 0.0f;
    for (int b = 0; b + 1 < first; ++b) {
        if (energy(b) >= kQuietShare * recent) return 0.0f;
    }
    // The span starts at the onset's first sample: one from before it
    // compared with the note a period later would hide the period.
    int peak = 0;
    for (int j = n - kBlocksNew * kBlock; j < n; ++j) peak = std::max(peak, std::abs(static_cast<int>(window[j])));
    const int level = static_cast<int>(kOnsetLevel * static_cast<float>(peak));
    int start = n - (blocks - first + 1) * kBlock;
    while (start < n - kBlocksNew * kBlock && std::abs(static_cast<int>(window[start])) < level) ++start;
    int span = n - start;
    if (span < kMinSpan) return 0.0f;
    if (span > kMaxSpan) span = kMaxSpan;
    span_ = span;
    float lag = Period(window + (n - span), span);
    if (!(lag > 0.0f)) return 0.0f;
    // A period whose own partials are missing is a multiple of the note's.
    if (span != hannSpan_) {  // the window over a span of this length
        for (int j = 0; j < span; ++j) hann_[j] = 0.5f - 0.5f * std::cos(6.2831853f * (static_cast<float>(j) + 0.5f) / static_cast<float>(span));
        hannSpan_ = span;
    }
    partialsLag_ = 0.0f;
    for (bool moved = true; moved;) {
        moved = false;
        for (int k = 2; k <= kOwnDivisor && !moved; ++k) {
            if (OnlyMultiplesOf(k, lag, span)) {
                lag /= static_cast<float>(k);
                moved = true;
            }
        }
    }
    return rate / lag;
}

// The difference d(lag) = sum over a fixed stretch of (x[j] - x[j+lag])^2,
// normalised by its mean over the lags up to it. A dip is judged by the
// floor of a parabola through it and its neighbours, not by its whole lag:
// at 11025 Hz a high note's period falls between two whole lags, both of
// which may miss it while twice the period lands on one. The normalised
// difference also favours longer lags (its mean grows with them): a
// plucked string's decaying first periods pass the bar only at two or
// three times the period. So the shortest whole fraction of the lag found
// (down to a kMaxDivisor-th) whose difference is no higher than
// kShorterSlack times its floor is the period instead. 0 when no lag dips
// below kAperiodic.
float OnsetPeriod::Period(const int16_t* x, int span) {
    // Smoothed over three samples: the difference of the partials above a
    // few kHz, which an attack holds most of, then no longer depends on
    // where the period falls between two samples.
    smooth_[0] = static_cast<float>(x[0]);
    smooth_[span - 1] = static_cast<float>(x[span - 1]);
    for (int j = 1; j + 1 < span; ++j) {
        smooth_[j] = 0.25f * static_cast<float>(x[j - 1]) + 0.5f * static_cast<float>(x[j]) + 0.25f * static_cast<float>(x[j + 1]);
    }
    const int maxLag = span / 2;
    const int stretch = span - maxLag;
    double sum = 0.0;
    double sumBefore = 0.0;  // of the lags up to lag - 1
    for (int lag = 1; lag <= maxLag; ++lag) {
        diff_[lag] = SquaredDifference(smooth_, smooth_ + lag, stretch);
        sumBefore = sum;
        sum += diff_[lag];
        const int mid = lag - 1;  // a dip's floor, now that both its neighbours are known
        if (mid < kMinLag || !(sumBefore > 0.0)) continue;
        const Dip dip = DipAt(mid);
        if (!dip.found || !(dip.floor * static_cast<float>(mid) / static_cast<float>(sumBefore) < kAperiodic)) continue;
        for (int k = kMaxDivisor; k >= 2; --k) {
            const float shorter = dip.lag / static_cast<float>(k);
            if (shorter < static_cast<float>(kMinLag)) continue;
            if (DifferenceAt(shorter, stretch) <= kShorterSlack * dip.floor) return shorter;
        }
        return dip.lag;
    }
    return 0.0f;
}

// The difference at a lag between whole samples, the later samples
// interpolated linearly (the smoothing keeps that error small).
float OnsetPeriod::DifferenceAt(float lag, int stretch) const {
    const int whole = static_cast<int>(lag);
    const float frac = lag - static_cast<float>(whole);
    float d = 0.0f;
    for (int j = 0; j < stretch; ++j) {
        const float later = smooth_[j + whole] + frac * (smooth_[j + whole + 1] - smooth_[j + whole]);
        const float e = smooth_[j] - later;
        d += e * e;
    }
    return d;
}

// Whether the span's partials on `lag` (the first kPartials of its
// fundamental) lie only at multiples of `k`: the others hold less than
// kAlienShare of their power, as when the note is k times the fundamental
// of `lag` and the attack made its multiple repeat better. Powers by the
// Goertzel recurrence on the smoothed span under a Hann window.
bool OnsetPeriod::OnlyMultiplesOf(int k, float lag, int span) {
    if (lag != partialsLag_) {
        partialsLag_ = lag;
        for (int h = 1; h <= kPartials; ++h) {
            const float cycles = static_cast<float>(h) / lag;
            partials_[h] = 0.0f;
            if (cycles >= 0.45f) continue;  // too near half the rate to tell
            const float coeff = 2.0f * std::cos(6.2831853f * cycles);
            float s1 = 0.0f, s2 = 0.0f;
            for (int j = 0; j < span; ++j) {
                const float s0 = hann_[j] * smooth_[j] + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            partials_[h] = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        }
    }
    float own = 0.0f, others = 0.0f;
    for (int h = 1; h <= kPartials; ++h) (h % k == 0 ? own : others) += partials_[h];
    return own > 0.0f && others < kAlienShare * own;
}

// A local minimum of the difference at whole lag `m` (its neighbours
// computed), with the lag and floor of the parabola through the three.
OnsetPeriod::Dip OnsetPeriod::DipAt(int m) const {
    const float a = diff_[m - 1], b = diff_[m], c = diff_[m + 1];
    if (!(b <= a && b <= c)) return Dip{};
    const float curve = a - 2.0f * b + c;
    if (!(curve > 0.0f)) return Dip{true, static_cast<float>(m), b};
    return Dip{true, static_cast<float>(m) + 0.5f * (a - c) / curve, b - 0.125f * (a - c) * (a - c) / curve};
}

}  // namespace qx
