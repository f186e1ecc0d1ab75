// Guards the window's share of each tick: painting the menu bar (as a level
// meter would force every tick) and an event poll with nothing pending, which
// the main loop does between ticks.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "host/app_window.h"
#include "host/menu_bar.h"
#include "host/ttf_text.h"
#include "render/picture_geometry.h"

namespace {

void BM_MenuBarPaint(benchmark::State& state) {
    qx::TtfText text;
    text.Open();
    qx::MenuBar bar(qx::kPictureWidth, qx::kPictureHeight);
    bar.SetText(&text);
    std::vector<uint16_t> band(static_cast<size_t>(qx::kPictureWidth) * qx::MenuBar::kHeight);
    const qx::SurfaceView view{band.data(), qx::kPictureWidth, qx::MenuBar::kHeight};
    for (auto _ : state) {
        bar.PaintBar(view);
        benchmark::DoNotOptimize(band.data());
    }
}
BENCHMARK(BM_MenuBarPaint);

void BM_PollMessageIdle(benchmark::State& state) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    qx::AppWindow window;
    if (!window.Open(1).IsOk()) {
        state.SkipWithError("no window");
        return;
    }
    qx::WindowMessage message;
    while (window.PollMessage(message)) {
    }
    for (auto _ : state) benchmark::DoNotOptimize(window.PollMessage(message));
}
BENCHMARK(BM_PollMessageIdle);

}  // namespace
