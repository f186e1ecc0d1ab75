// The first reading of a new note from the samples after its onset.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/frame_analyzer.h"
#include "analysis/onset_period.h"

namespace qx {
namespace {

// A window whose newer half is a 110 Hz harmonic note after silence: the
// longest span OnsetPeriod times, the most lags it tries.
std::vector<int16_t> OnsetWindow(int sounding) {
    std::vector<int16_t> w(kFrameLen);
    for (int i = kFrameLen - sounding; i < kFrameLen; ++i) {
        const int t = i - (kFrameLen - sounding);
        double v = 0.0;
        for (int h = 1; h <= 8; ++h) v += 0.4 / h * std::sin(6.283185307179586 * 110.0 * h * t / kSampleRate + h);
        w[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(12000.0 * v));
    }
    return w;
}

// Arg: samples of the note at the window's end (512: the longest span; 0:
// silence, the cost on every spectrum that has no note).
void BM_OnsetPeriod(benchmark::State& state) {
    const std::vector<int16_t> w = OnsetWindow(static_cast<int>(state.range(0)));
    OnsetPeriod onset;
    for (auto _ : state) {
        benchmark::DoNotOptimize(onset.FirstReading(w.data(), kFrameLen, static_cast<float>(kSampleRate), 0.0f));
    }
}
BENCHMARK(BM_OnsetPeriod)->Arg(0)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// The dearest case: a burst of noise after silence, the newer half of the
// window, at which every lag up to half the span is tried in vain.
void BM_OnsetPeriodNoiseBurst(benchmark::State& state) {
    std::vector<int16_t> w(kFrameLen);
    unsigned seed = 11;
    for (int i = kHalfFrame; i < kFrameLen; ++i) {
        seed = seed * 1103515245u + 12345u;
        w[static_cast<size_t>(i)] = static_cast<int16_t>(static_cast<int>((seed >> 16) & 0x3FFF) - 0x2000);
    }
    OnsetPeriod onset;
    for (auto _ : state) {
        benchmark::DoNotOptimize(onset.FirstReading(w.data(), kFrameLen, static_cast<float>(kSampleRate), 0.0f));
    }
}
BENCHMARK(BM_OnsetPeriodNoiseBurst)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
