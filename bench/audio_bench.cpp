// Benchmarks of the audio hot paths: one second of 8-voice synthesis and one
// phase-scope frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fixed/fixed_point.h"
#include "render/phase_scope.h"
#include "audio/synth.h"
#include "render/blit_buf.h"

namespace qx {
namespace {

// Guards Synth::Render in playback mode: eight sounding voices, one second at
// 22050 Hz in 4410-sample blocks (target: at most 3 ms).
void BM_SynthRender8Voices1s(benchmark::State& state) {
    BuildTables();
    Synth prepared;
    prepared.Init(22050);
    for (int i = 0; i < 8; ++i) prepared.StartTone(26, 127, 88.0f, 10000);
    std::vector<int16_t> block(4410);
    for (auto _ : state) {
        Synth synth = prepared;  // same envelopes every round
        for (int b = 0; b < 5; ++b) synth.Render(block.data(), 4410);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 22050);
}
BENCHMARK(BM_SynthRender8Voices1s)->Unit(benchmark::kMillisecond);

// Guards PhaseScope::Draw of one 1024-sample frame: a 440 Hz tone with
// harmonics, quarter-period delay (target: at most 15 us).
void BM_PhaseScopeDraw1024(benchmark::State& state) {
    std::vector<uint16_t> pixels(240 * 268);
    BlitBuf buf;
    buf.pixels = pixels.data();
    buf.width = 240;
    buf.height = 268;
    buf.count = 240 * 268;
    buf.colour = colours::kMagenta;
    PhaseScope scope;
    scope.target = &buf;
    scope.Init(120, 135, 10);
    scope.SetDelay(11025.0f / 440.0f * 0.25f);
    std::vector<int16_t> frame(1024);
    for (int i = 0; i < 1024; ++i) {
        const double t = 2 * M_PI * 440.0 * i / 11025.0;
        frame[i] = static_cast<int16_t>(12000 * std::sin(t) + 4000 * std::sin(2 * t) + 2000 * std::sin(3 * t));
    }
    for (auto _ : state) {
        scope.Draw(frame.data(), 1024);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PhaseScopeDraw1024)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
