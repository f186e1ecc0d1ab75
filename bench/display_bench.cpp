// Guards Present's layer merge over the whole 240 x 268 picture (target: at
// most 60 us per call), without a host, so no texture upload is counted; and
// the readout's three text boxes through the real fonts, which run with every
// reported pitch.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/sdl_display_host.h"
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

// Note name and octave in the display face, cents and frequency right-aligned
// in the default face, as one readout update draws them.
void BM_ReadoutTexts(benchmark::State& state) {
    std::vector<uint16_t> over(static_cast<size_t>(kW) * kH, 0);
    qx::BlitBuf overlay;
    overlay.init(kW, kH, over.data());
    qx::SdlDisplayHost host;
    qx::Display display(&host);
    display.Init(kW, kH);
    for (auto _ : state) {
        display.SetTextColour(1, 0xFFE0);
        display.DrawFontText(&overlay, 2, "4", 45, 234, 20, 22);
        display.DrawFontText(&overlay, 2, "A#", 15, 234, 50, 22);
        display.DrawTextBox(&overlay, "  +3.0 cent", 70, 249, 80, 14, 1, 1);
        display.DrawTextBox(&overlay, "440.8 Hz", 150, 249, 75, 14, 1, 1);
        benchmark::ClobberMemory();
    }
    display.Release();
}
BENCHMARK(BM_ReadoutTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
