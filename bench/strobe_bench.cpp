// The strobe's cost: the tracker per analysis frame at a low and a high
// target (the window is longest for low notes), and the bands' drawing per
// picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/strobe_tracker.h"
#include "render/blit_buf.h"
#include "render/picture_geometry.h"
#include "render/strobe_bands.h"

namespace qx {
namespace {

constexpr int kRate = 11025;
constexpr int kFrame = 1024;   // the tuner feeds whole analysis frames
constexpr int kFrames = 32;

std::vector<int16_t> Tone(double hz) {
    std::vector<int16_t> s(static_cast<size_t>(kFrames * kFrame));
    for (size_t i = 0; i < s.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k <= 4; ++k) v += std::sin(6.283185307179586 * k * hz * static_cast<double>(i) / kRate) / k;
        s[i] = static_cast<int16_t>(std::lrint(6000.0 * v));
    }
    return s;
}

// One 1024-sample frame (eight readings of four partials) per iteration,
// at C2, A4 and a piano's A0 (28 Hz: the longest window, 1969 samples).
void BM_StrobeTrackerFrame(benchmark::State& state) {
    const double hz = static_cast<double>(state.range(0));
    const std::vector<int16_t> tone = Tone(hz * std::pow(2.0, 0.3 / 1200.0));
    StrobeTracker t(kRate);
    t.SetTarget(hz);
    int k = 0;
    for (auto _ : state) {
        t.Feed(tone.data() + static_cast<size_t>(k % kFrames) * kFrame, kFrame);
        double cents = 0.0;
        benchmark::DoNotOptimize(t.Offset(&cents));
        ++k;
    }
    state.counters["frames_per_s_of_sound"] = kRate / static_cast<double>(kFrame);
}
BENCHMARK(BM_StrobeTrackerFrame)->Arg(65)->Arg(440)->Arg(28)->Unit(benchmark::kMicrosecond);

// One picture of the four bands, moving.
void BM_StrobeBandsPicture(benchmark::State& state) {
    std::vector<uint16_t> back(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    std::vector<uint16_t> over(back.size());
    BlitBuf background, overlay;
    background.init(kPictureWidth, kPictureHeight, back.data());
    overlay.init(kPictureWidth, kPictureHeight, over.data());
    StrobeBands bands(&background, &overlay);
    bands.Init(0, 36, kPictureWidth - 4, 190);
    const StrobeBands::Reading r[StrobeBands::kBands] = {{true, 0.7}, {true, 0.9}, {true, -0.2}, {false, 0.0}};
    for (auto _ : state) {
        bands.Advance(r, 0.03f);
        bands.Draw();
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_StrobeBandsPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
