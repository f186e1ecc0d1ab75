// The tuner view per report and the screenshot's per-frame and per-file costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"
#include "app/screenshot.h"
#include "media/png_file.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"

namespace qx {
namespace {

std::vector<int16_t> Tone(double hz) {
    std::vector<int16_t> s(kFrameLen);
    for (int i = 0; i < kFrameLen; ++i) {
        s[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lrint(12000.0 * std::sin(2.0 * M_PI * hz * i / kSampleRate)));
    }
    return s;
}

// One report through the view: tracker, marker, needle, readout texts.
void BM_TunerViewOnFrequency(benchmark::State& state) {
    BuildTables();
    Screenshot shot(commands::kGuitar, 440.0f);
    float hz = 82.0f;
    for (auto _ : state) {
        shot.View().OnFrequency(hz);
        hz = hz > 83.0f ? 82.0f : hz + 0.01f;
    }
}
BENCHMARK(BM_TunerViewOnFrequency);

// What --screenshot adds per analysed frame with two reports: fade, scope,
// two view updates and the merge of the layers.
void BM_ScreenshotFrame(benchmark::State& state) {
    BuildTables();
    Screenshot shot(commands::kGeneral, 440.0f);
    const std::vector<int16_t> frame = Tone(220.0);
    for (auto _ : state) {
        shot.BeginFrame(frame.data());
        shot.OnPitch(220.0f, SpectrumSlot::B);
        shot.OnPitch(220.1f, SpectrumSlot::A);
        shot.EndFrame();
    }
}
BENCHMARK(BM_ScreenshotFrame);

// Setting up the off-screen tuner: fonts, layers, the first picture.
void BM_ScreenshotSetup(benchmark::State& state) {
    BuildTables();
    for (auto _ : state) {
        Screenshot shot(commands::kGuitar, 440.0f);
        benchmark::DoNotOptimize(shot.Pixels());
    }
}
BENCHMARK(BM_ScreenshotSetup)->Unit(benchmark::kMillisecond);

// Compressing and writing one screen, fsync included.
void BM_WritePngFileScreen(benchmark::State& state) {
    BuildTables();
    Screenshot shot(commands::kGuitar, 440.0f);
    const std::vector<int16_t> frame = Tone(82.4);
    for (int i = 0; i < 8; ++i) {
        shot.BeginFrame(frame.data());
        shot.OnPitch(82.4f, SpectrumSlot::A);
        shot.EndFrame();
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qx_bench_" + std::to_string(std::random_device{}()) + ".png"))
            .string();
    for (auto _ : state) {
        if (!WritePngFile(path.c_str(), shot.Pixels(), kPictureWidth, kPictureHeight).IsOk()) {
            state.SkipWithError("write failed");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WritePngFileScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx
