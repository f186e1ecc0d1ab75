// Guards the frame buffer's fade over the whole 240 x 268 background, the
// fixed drawing cost of every analysed frame (target: at most 40 us a call).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/blit_buf.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 268;

enum Scene { kTrace, kFull, kSpeckled };

// kTrace: what the background holds in a live frame: black with fading
// scope traces, the marker with its ring and hand, and the cent needle.
// kFull: every pixel lit (worst case for the stores).
// kSpeckled: half the pixels lit at random (worst case for the branch).
std::vector<uint16_t> Picture(Scene scene) {
    std::vector<uint16_t> pixels(static_cast<size_t>(kW) * kH, 0);
    qx::BlitBuf b;
    b.init(kW, kH, pixels.data());
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    if (scene == kTrace) {
        // Five frames of a scope trace, older ones already faded, each a
        // slightly different ellipse of 1024 joined points.
        uint16_t colour = 0xF0FF;
        for (int frame = 0; frame < 5; ++frame, colour = qx::FadeStep(colour)) {
            int px = -1, py = -1;
            for (int k = 0; k <= 1024; ++k) {
                const double a = 6.283185307179586 * 3 * k / 1024;
                const int x = 120 + static_cast<int>(std::lround((40 + 9 * frame) * std::cos(a)));
                const int y = 134 + static_cast<int>(std::lround((30 + 7 * frame) * std::sin(a + 0.6)));
                if (px >= 0) b.line(px, py, x, y, colour);
                px = x;
                py = y;
            }
        }
        b.ring(170, 60, 0, 5, 0x5FEB);
        b.ring(170, 60, 7, 8, 0xFFE1);
        b.line(120, 134, 170, 60, 0x5FEB);
        b.hLine(205, 120, 20, 0x0780);
        b.triangle(203, 120, 4, 0x0780);
    } else {
        for (uint16_t& p : pixels) {
            const uint16_t v = static_cast<uint16_t>(next());
            p = scene == kFull ? static_cast<uint16_t>(v | 0x0821) : (next() & 1 ? v : 0);
        }
    }
    return pixels;
}

// Each call fades the same picture: it is restored outside the timed part.
// Timed in CPU time, which other processes on a busy machine do not inflate.
void BM_Fade(benchmark::State& state) {
    const std::vector<uint16_t> original = Picture(static_cast<Scene>(state.range(0)));
    std::vector<uint16_t> pixels = original;
    qx::BlitBuf background;
    background.init(kW, kH, pixels.data());
    background.fadeRate = 100;  // a step on every call
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pixels.data(), original.data(), pixels.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
        state.ResumeTiming();
        background.fade();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Fade)
    ->ArgName("scene")  // 0 trace, 1 full, 2 speckled
    ->Arg(kTrace)->Arg(kFull)->Arg(kSpeckled)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
