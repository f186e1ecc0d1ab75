// StrobeTracker: windowed correlation with reference oscillators, and a line through the phases.
#include "analysis/strobe_tracker.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeriodsPerWindow = 5.0;   // keeps the next partial beyond the main lobe
constexpr int kMinWindow = 256;
constexpr double kMemorySeconds = 0.5;      // time constant of the forgetting
constexpr double kBreakCents = 2.0;         // short-term and long-term offsets this far apart restart
constexpr float kSilence = 1.0f;            // signal RMS below this (sample units) is silence
constexpr int kMinReadings = 3;             // a line needs this many readings to give a slope
constexpr float kPresence = 0.02f;          // partial half-amplitude / signal RMS to count
constexpr double kNyquistShare = 0.9;       // partials above this share of rate/2 are not tracked

// 4-term Blackman-Harris: sidelobes below -92 dB beyond four bins.
double BlackmanHarris(int n, int length) {
    const double x = kTwoPi * n / (length - 1);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

}  // namespace

void StrobeTracker::Line::Add(double t, double p, double forget) {
    s0 = s0 * forget + 1.0;
    st = st * forget + t;
    stt = stt * forget + t * t;
    sp = sp * forget + p;
    stp = stp * forget + t * p;
}

// Moves the origin to (dt, dp): every point (t, p) becomes (t - dt, p - dp).
void StrobeTracker::Line::Shift(double dt, double dp) {
    stp = stp - dp * st - dt * sp + dt * dp * s0;
    stt = stt - 2.0 * dt * st + dt * dt * s0;
    st = st - dt * s0;
    sp = sp - dp * s0;
}

bool StrobeTracker::Line::Slope(double* b) const {
    const double det = s0 * stt - st * st;
    if (!(det > 0.0)) return false;
    *b = (s0 * stp - st * sp) / det;
    return true;
}

StrobeTracker::StrobeTracker(int sampleRate) : sampleRate_(sampleRate) {
    forget_ = std::exp(-static_cast<double>(kStrobeHop) / (sampleRate_ * kMemorySeconds));
}

void StrobeTracker::SetTarget(double hz) {
    if (hz == targetHz_ || (hz <= 0.0 && targetHz_ == 0.0)) return;
    targetHz_ = hz > 0.0 ? hz : 0.0;
    sinceTarget_ = 0;
    if (targetHz_ > 0.0) {
        const double periods = kPeriodsPerWindow * sampleRate_ / targetHz_;
        window_ = std::clamp(static_cast<int>(std::ceil(periods)), kMinWindow, kStrobeMaxWindow);
    }
    RestartLines();  // after the window, whose length sets how many readings to pass
    if (targetHz_ <= 0.0) return;
    double sum = 0.0;
    for (int n = 0; n < window_; ++n) sum += BlackmanHarris(n, window_);
    windowSum_ = static_cast<float>(sum);
    for (int k = 0; k < kStrobePartials; ++k) {
        refStep_[k] = (k + 1) * targetHz_ / sampleRate_;  // cycles per sample
        for (int n = 0; n < window_; ++n) {
            const double w = BlackmanHarris(n, window_);
            const double a = -kTwoPi * std::fmod(refStep_[k] * n, 1.0);
            kernel_[k][n] = std::complex<float>(static_cast<float>(w * std::cos(a)),
                                                static_cast<float>(w * std::sin(a)));
        }
    }
}

void StrobeTracker::Restart() {
    filled_ = 0;
    sinceHop_ = 0;
    RestartLines();
}

void StrobeTracker::RestartLines() {
    // Readings whose window may still hold what came before are not used.
    const int skip = (window_ + kStrobeHop - 1) / kStrobeHop;
    for (int k = 0; k < kStrobePartials; ++k) {
        lines_[k] = Line{};
        count_[k] = 0;
        skip_[k] = skip;
        partials_[k].valid = false;
    }
}

void StrobeTracker::Feed(const int16_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float s = samples[i];
        ring_[head_] = s;
        ring_[head_ + kStrobeMaxWindow] = s;
        head_ = head_ + 1 == kStrobeMaxWindow ? 0 : head_ + 1;
        if (filled_ < kStrobeMaxWindow) ++filled_;
        ++sinceTarget_;
        if (++sinceHop_ < kStrobeHop) continue;
        sinceHop_ = 0;
        if (targetHz_ > 0.0 && filled_ >= window_) Reading();
    }
}

// One reading: each partial's phase against its reference over the last
// window_ samples, then the lines. Readings are kStrobeHop samples apart,
// the unit of the lines' time axis; each line keeps its newest reading at
// the origin.
void StrobeTracker::Reading() {
    const float* x = ring_ + (head_ - window_ + kStrobeMaxWindow);
    float power = 0.0f;
    for (int n = 0; n < window_; ++n) power += x[n] * x[n];
    const float rms = std::sqrt(power / static_cast<float>(window_));
    const int64_t start = sinceTarget_ - window_;  // may be negative: samples from before the target

    bool present[kStrobePartials] = {};
    int strongest = -1;
    for (int k = 0; k < kStrobePartials; ++k) {
        const std::complex<float>* h = kernel_[k];
        float re = 0.0f, im = 0.0f;
        for (int n = 0; n < window_; ++n) {
            re += h[n].real() * x[n];
            im += h[n].imag() * x[n];
        }
        const float level = std::sqrt(re * re + im * im) / windowSum_;
        partials_[k].level = level;
        // Less the oscillator's phase at the window's first sample: a partial
        // exactly on its reference reads a constant phase.
        const double reference = std::fmod(refStep_[k] * static_cast<double>(start), 1.0);
        const double now = std::atan2(static_cast<double>(im), static_cast<double>(re)) / kTwoPi - reference;
        double d = now - phase_[k];
        d -= std::floor(d + 0.5);
        phase_[k] = now;
        steps_[k][stepIndex_] = d;
        present[k] = rms >= kSilence && level >= kPresence * rms &&
                     (k + 1) * targetHz_ < kNyquistShare * sampleRate_ / 2;
        if (present[k] && count_[k] > kShortSpan && (strongest < 0 || level > partials_[strongest].level)) {
            strongest = k;
        }
    }
    // The strongest partial's last few steps against its line: far apart,
    // the tone has changed (a new note, a turned peg, a gap), and the line
    // starts again.
    if (strongest >= 0) {
        double shortSlope = 0.0, longSlope = 0.0;
        for (int j = 0; j < kShortSpan; ++j) shortSlope += steps_[strongest][j];
        shortSlope /= kShortSpan;
        if (lines_[strongest].Slope(&longSlope) &&
            std::fabs(CentsOf(shortSlope, strongest) - CentsOf(longSlope, strongest)) > kBreakCents) {
            RestartLines();
        }
    }
    stepIndex_ = (stepIndex_ + 1) % kShortSpan;
    for (int k = 0; k < kStrobePartials; ++k) {
        if (!present[k]) {
            lines_[k] = Line{};
            count_[k] = 0;
            skip_[k] = (window_ + kStrobeHop - 1) / kStrobeHop;
        } else if (skip_[k] > 0) {
            --skip_[k];
        } else {
            lines_[k].Shift(1.0, steps_[k][(stepIndex_ + kShortSpan - 1) % kShortSpan]);
            lines_[k].Add(0.0, 0.0, forget_);
            ++count_[k];
        }
    }
    Evaluate();
}

double StrobeTracker::CentsOf(double cyclesPerHop, int k) const {
    const double offsetHz = cyclesPerHop * sampleRate_ / kStrobeHop;
    return 1200.0 * std::log2(1.0 + offsetHz / ((k + 1) * targetHz_));
}

void StrobeTracker::Evaluate() {
    for (int k = 0; k < kStrobePartials; ++k) {
        StrobePartial& p = partials_[k];
        double slope = 0.0;  // cycles per hop
        p.valid = count_[k] >= kMinReadings && lines_[k].Slope(&slope);
        if (p.valid) p.cents = CentsOf(slope, k);
    }
}

bool StrobeTracker::Offset(double* cents) const {
    double sum = 0.0, weight = 0.0;
    for (const StrobePartial& p : partials_) {
        if (!p.valid) continue;
        const double w = static_cast<double>(p.level) * p.level;
        sum += w * p.cents;
        weight += w;
    }
    if (!(weight > 0.0)) return false;
    *cents = sum / weight;
    return true;
}

}  // namespace qx
