// Guards the window's share of each tick: painting the menu bar (as a level
// meter would force every tick), an event poll with nothing pending, which
// the main loop does between ticks, and a picture shown at scale 2 with the
// software renderer, whole and as a band of rows (a present that changed
// only part of the picture).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "host/app_window.h"
#include "host/menu_bar.h"
#include "host/ttf_text.h"
#include "host/sdl_screen.h"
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

// Argument: rows shown per call.
void BM_ScreenShow(benchmark::State& state) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    qx::SdlScreen screen;
    if (!screen.Open("bench", qx::kPictureWidth, qx::kPictureHeight, 2).IsOk()) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<uint16_t> picture(static_cast<size_t>(qx::kPictureWidth) * qx::kPictureHeight);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    const qx::SurfaceView view{picture.data(), qx::kPictureWidth, qx::kPictureHeight};
    screen.Show(view, 0, 0, qx::kPictureWidth, qx::kPictureHeight);
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        screen.Show(view, 0, (qx::kPictureHeight - rows) / 2, qx::kPictureWidth, rows);
    }
}
BENCHMARK(BM_ScreenShow)->Arg(qx::kPictureHeight)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
