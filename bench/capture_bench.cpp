// CPU cost of capture: the capture thread waiting with nothing arriving, and
// the whole capture path fed by a recording at real-time pace while the main
// loop's reads take the frames. Reported as percent of one core over the
// wall time; the process is otherwise asleep while it is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/sndin.h"
#include "audio/sndin_device.h"
#include "audio/wave_in_base.h"
#include "media/file_wave_in.h"

namespace qx {
namespace {

constexpr auto kMeasure = std::chrono::seconds(3);

// A device that opens and records nothing, so only what the capture thread
// costs while it waits is left to measure (nothing, once it sleeps on its
// queue).
class QuietWaveIn final : public WaveInBase {
public:
    unsigned DeviceCount() override { return 1; }

protected:
    int OpenSource(unsigned, const PcmFormat&) override { return 0; }
    void StartSource() override {}
    void StopSource() override {}
    void CloseSource() override {}
};

// Process CPU time and wall time around `body`; CPU as percent of one core.
template <typename Body>
double CpuPercent(Body body) {
    const std::clock_t cpu0 = std::clock();
    const auto wall0 = std::chrono::steady_clock::now();
    body();
    const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return 100.0 * cpu / wall;
}

void BM_CaptureThreadIdle(benchmark::State& state) {
    QuietWaveIn quiet;
    SndinDevice device(&quiet);
    device.Configure(nullptr, 3, Sndin::kBufferCount, Sndin::kBufferSamples * 2, 1,
                     Sndin::kSampleRate, 16);
    if (!device.Start()) state.SkipWithError("capture did not start");
    double percent = 0.0;
    for (auto _ : state) {
        percent = CpuPercent([] { std::this_thread::sleep_for(kMeasure); });
    }
    device.Stop();
    state.counters["cpu_percent_of_core"] = percent;
}
BENCHMARK(BM_CaptureThreadIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 16-bit mono WAV of a quiet 220 Hz square wave, written by hand.
std::string WriteRecording(int seconds) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "qx_capture_bench.wav").string();
    const uint32_t samples = static_cast<uint32_t>(seconds * Sndin::kSampleRate);
    std::vector<int16_t> data(samples);
    for (uint32_t i = 0; i < samples; ++i) data[i] = (i * 220 / 5512) % 2 ? 1000 : -1000;
    auto le = [](std::FILE* f, uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) std::fputc(static_cast<int>((v >> (8 * b)) & 0xFF), f);
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::fputs("RIFF", f);
    le(f, 36 + samples * 2, 4);
    std::fputs("WAVEfmt ", f);
    le(f, 16, 4);
    le(f, 1, 2);                          // PCM
    le(f, 1, 2);                          // mono
    le(f, Sndin::kSampleRate, 4);
    le(f, Sndin::kSampleRate * 2, 4);     // bytes per second
    le(f, 2, 2);                          // block align
    le(f, 16, 2);                         // bits
    std::fputs("data", f);
    le(f, samples * 2, 4);
    for (int16_t s : data) le(f, static_cast<uint16_t>(s), 2);
    std::fclose(f);
    return path;
}

void BM_CaptureRecordingRealTime(benchmark::State& state) {
    const std::string path = WriteRecording(2);
    FileWaveIn file;
    if (!file.Load(path.c_str(), Sndin::kSampleRate).IsOk()) state.SkipWithError(file.Error().Message().c_str());
    Sndin::UseWaveIn(&file);
    if (Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount) != 0) {
        state.SkipWithError("capture did not start");
    }
    std::vector<int16_t> frame(1024);
    double percent = 0.0;
    int frames = 0;
    for (auto _ : state) {
        percent = CpuPercent([&] {
            const auto end = std::chrono::steady_clock::now() + kMeasure;
            while (std::chrono::steady_clock::now() < end) {
                if (Sndin::ReadFrame(frame.data(), 1024)) {
                    ++frames;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(11));
                }
            }
        });
    }
    Sndin::Close();
    Sndin::UseWaveIn(nullptr);
    std::remove(path.c_str());
    state.counters["cpu_percent_of_core"] = percent;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_CaptureRecordingRealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qx
