// Cost of the input gain stage per analysed frame (1024 samples), in the
// blocks the three sources hand it: the analyzer's frames, SDL's callbacks
// and the file source's chunks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/gain_stage.h"

namespace qx {
namespace {

constexpr int kRate = 11025;
constexpr int kFrame = 1024;
constexpr int kFrames = 64;

// Quiet plucked-like notes with pauses, so that the gate opens and closes
// and the gain moves: the stage's every path is taken.
std::vector<int16_t> Input() {
    std::vector<int16_t> s(static_cast<size_t>(kFrames * kFrame));
    unsigned seed = 7;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t inNote = i % 22050;
        const double t = static_cast<double>(inNote) / kRate;
        const double env = inNote < 16000 ? std::exp(-t * 2.0) : 0.0;
        double v = 0.0;
        for (int h = 1; h <= 5; ++h) v += std::sin(6.283185307179586 * 147.0 * h * t) / h;
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
        s[i] = static_cast<int16_t>(std::lrint(300.0 * env * v + 8.0 * noise));
    }
    return s;
}

// Range(0): samples per Process call.
void BM_GainStagePerFrame(benchmark::State& state) {
    const std::vector<int16_t> input = Input();
    std::vector<int16_t> work = input;
    const int block = static_cast<int>(state.range(0));
    GainStage stage(kRate);
    size_t frame = 0;
    for (auto _ : state) {
        // A fresh copy of the frame each time (2 KB, a few tens of ns, included).
        int16_t* samples = work.data() + frame * kFrame;
        std::copy_n(input.data() + frame * kFrame, kFrame, samples);
        for (int done = 0; done < kFrame; done += block) {
            stage.Process(samples + done, std::min(block, kFrame - done));
        }
        benchmark::DoNotOptimize(samples);
        frame = (frame + 1) % kFrames;
    }
    state.SetLabel("per 1024 samples");
}
BENCHMARK(BM_GainStagePerFrame)->Arg(1024)->Arg(256)->Arg(110)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
