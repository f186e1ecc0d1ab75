// Guards Present's layer merge over the whole 240 x 268 picture (target: at
// most 60 us per call), without a host, so no texture upload is counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/blit_buf.h"
#include "render/display.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 268;

// A tuner-like overlay: mostly transparent, with static graphics in places,
// over a background with a faded trace, so both sides of the select are taken.
void BM_PresentMerge(benchmark::State& state) {
    std::vector<uint16_t> over(static_cast<size_t>(kW) * kH, 0), back(over.size(), 0);
    qx::BlitBuf overlay, background;
    overlay.init(kW, kH, over.data());
    background.init(kW, kH, back.data());
    for (size_t i = 0; i < over.size(); i += 7) over[i] = 0xCB00;
    for (size_t i = 0; i < back.size(); i += 3) back[i] = 0x0F9F;
    qx::Display display;
    display.Init(kW, kH);
    for (auto _ : state) {
        display.Present(&background, &overlay);
        benchmark::DoNotOptimize(display.Surface());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_PresentMerge)->Unit(benchmark::kMicrosecond);

}  // namespace
