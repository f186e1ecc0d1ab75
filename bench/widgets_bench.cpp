// Per-pitch drawing cost: the spiral marker, the cent needle and the readout
// texts with the real fonts, as the tuner view draws them for every report;
// and the input level meter's repaint.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fixed/fixed_point.h"
#include "host/menu_bar.h"
#include "host/sdl_display_host.h"
#include "render/blit_buf.h"
#include "render/cent_meter.h"
#include "render/display.h"
#include "render/level_meter.h"
#include "render/note_readout.h"
#include "render/pitch_spiral.h"

namespace qx {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 268;

// Guards: one DrawMarker + DrawNeedle + NoteReadout::Show, at most 200 us.
void BM_MarkerNeedleReadout(benchmark::State& state) {
    BuildTables();
    std::vector<uint16_t> overlayPixels(kWidth * kHeight), backgroundPixels(kWidth * kHeight);
    BlitBuf overlay, background;
    overlay.init(kWidth, kHeight, overlayPixels.data());
    background.init(kWidth, kHeight, backgroundPixels.data());
    SdlDisplayHost host;
    Display display(&host);
    if (display.Init(kWidth, kHeight) != 0) {
        state.SkipWithError("no display surface");
        return;
    }

    PitchSpiral spiral(&background, &overlay, &display);
    spiral.SetNoteRangeFrom(36);
    spiral.SetGeometry(kWidth / 2, 135);
    CentMeter meter(&background);
    const int band = kHeight * 90 / 100;
    meter.Init(kWidth - 22, 135 - band / 2, band, 0.5f, 0.05f);
    NoteReadout readout(&display, &overlay, &background);
    readout.Init(0, kHeight, kWidth, kHeight - 232);

    // A slowly wandering pitch around A4, as a held note gives.
    static const float kNotes[] = {68.97f, 69.01f, 69.03f, 69.06f, 69.02f, 68.99f, 68.94f, 69.0f};
    size_t k = 0;
    for (auto _ : state) {
        const float note = kNotes[k++ % (sizeof kNotes / sizeof kNotes[0])];
        const float deviation = note - 69.0f;
        spiral.DrawMarker(note, true);
        meter.DrawNeedle(deviation);
        readout.Show(69, deviation * 100.0f, 440.0f + deviation * 25.4f, false, false);
        benchmark::DoNotOptimize(overlayPixels.data());
        benchmark::DoNotOptimize(backgroundPixels.data());
    }
    display.Release();
}
BENCHMARK(BM_MarkerNeedleReadout)->Unit(benchmark::kMicrosecond);

// The input level meter repainted in the menu bar's band, as it is
// whenever its lit pixels or clip mark change: a falling level, clipping
// now and then.
void BM_LevelMeter(benchmark::State& state) {
    std::vector<uint16_t> band(static_cast<size_t>(kWidth) * MenuBar::kHeight);
    const SurfaceView view{band.data(), kWidth, MenuBar::kHeight};
    int k = 0;
    for (auto _ : state) {
        const float db = -static_cast<float>(k % 60);
        PaintLevelMeter(view, 150, 2, kLevelMeterWidth, MenuBar::kHeight - 4, db, k % 16 == 0);
        ++k;
        benchmark::DoNotOptimize(band.data());
    }
}
BENCHMARK(BM_LevelMeter);

}  // namespace
}  // namespace qx
