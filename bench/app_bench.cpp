// The live tuner's latency: from a note's onset at the microphone to the first
// picture that shows it, with capture fed in real time in device-sized buffers
// and the application's own ticks doing the rest. Also the cost of one live
// tick in steady state (analysis, drawing and the merge; no window).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/frame_analyzer.h"
#include "app/frame_pipeline.h"
#include "app/tuner_app.h"
#include "audio/sndin.h"
#include "audio/wave_in_base.h"
#include "render/picture_geometry.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

// A microphone that the benchmark plays into.
class PushWaveIn final : public WaveInBase {
public:
    unsigned DeviceCount() override { return 1; }
    void Feed(const int16_t* s, size_t n) { Deliver(reinterpret_cast<const uint8_t*>(s), n * 2); }

protected:
    int OpenSource(unsigned, const PcmFormat&) override { return 0; }
    void StartSource() override {}
    void StopSource() override {}
    void CloseSource() override {}
};

std::vector<int16_t> Tone(double hz, size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 5; ++h) v += std::sin(6.283185307179586 * hz * h * i / kSampleRate) / h;
        s[i] = static_cast<int16_t>(v * 3000.0);
    }
    return s;
}

// The application started on a PushWaveIn, settings in a scratch directory.
struct LiveApp {
    PushWaveIn mic;
    Display display;
    std::unique_ptr<TunerApp> app;
    std::filesystem::path config;

    LiveApp() {
        config = std::filesystem::temp_directory_path() / "qx_app_bench";
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // boxes to stderr
        Sndin::UseWaveIn(&mic);
        app = std::make_unique<TunerApp>(display);
        app->harmonicCheck = true;  // as the tuner runs without --classic
        StartUp(*app, kPictureWidth, kPictureHeight);
    }
    ~LiveApp() {
        ShutDown(*app);
        Sndin::UseWaveIn(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
};

void BM_OnsetToFirstCorrectPicture(benchmark::State& state) {
    LiveApp live;
    TunerApp& app = *live.app;
    const int notes[] = {57, 64, 69, 76, 45, 52};
    const int block = Sndin::kBufferSamples;
    const auto period = std::chrono::microseconds(1000000LL * block / kSampleRate);
    std::vector<double> latencies;
    int round = 0;
    for (auto _ : state) {
        const int note = notes[round++ % 6];
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const std::vector<int16_t> silence(static_cast<size_t>(block * 18), 0);  // 0.6 s
        const std::vector<int16_t> tone = Tone(hz, static_cast<size_t>(block * 30));
        std::atomic<bool> stop{false};
        std::atomic<int64_t> onsetNs{0};
        // The sound card: one buffer every 33.3 ms; the tone starts exactly
        // at a buffer boundary, so its onset is one buffer before the
        // delivery of its first buffer.
        std::thread card([&] {
            auto next = Clock::now();
            for (int b = 0; b < 48 && !stop; ++b) {
                next += period;
                std::this_thread::sleep_until(next);
                const bool inTone = b >= 18;
                const int16_t* src = inTone ? &tone[static_cast<size_t>((b - 18) * block)]
                                            : &silence[static_cast<size_t>(b * block)];
                if (b == 18) {
                    onsetNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  (Clock::now() - period).time_since_epoch())
                                  .count();
                }
                live.mic.Feed(src, static_cast<size_t>(block));
            }
        });
        double latency = -1.0;
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < deadline) {
            IdleTick(app);  // waits for a frame, analyses, presents
            const int64_t onset = onsetNs;
            if (onset != 0 && app.tunerView.tracker.nearestNote == note &&
                std::fabs(app.tunerView.tracker.freq / hz - 1.0) < 0.01) {
                const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        Clock::now().time_since_epoch())
                                        .count();
                latency = static_cast<double>(now - onset) / 1e6;
                break;
            }
        }
        stop = true;
        card.join();
        // Leave the next round a clean queue.
        int16_t sink[Sndin::kBufferSamples * Sndin::kBufferCount];
        const unsigned left = Sndin::AvailableSamples();
        if (left > 0) Sndin::ReadFrame(sink, static_cast<int>(left));
        if (latency < 0) {
            state.SkipWithError("the note was not shown within 3 s");
            break;
        }
        latencies.push_back(latency);
    }
    if (!latencies.empty()) {
        double sum = 0.0;
        for (double l : latencies) sum += l;
        state.counters["latency_ms_mean"] = sum / static_cast<double>(latencies.size());
        state.counters["latency_ms_max"] = *std::max_element(latencies.begin(), latencies.end());
    }
}
BENCHMARK(BM_OnsetToFirstCorrectPicture)->Iterations(6)->Unit(benchmark::kMillisecond);

// One live tick with two frames waiting (one analysed and drawn, one caught
// up), the picture merged into the presenter's surface; no window.
void BM_LiveTick(benchmark::State& state) {
    LiveApp live;
    const std::vector<int16_t> tone = Tone(220.0, static_cast<size_t>(Sndin::kBufferSamples * 6));
    for (auto _ : state) {
        state.PauseTiming();
        static int16_t sink[Sndin::kBufferSamples * Sndin::kBufferCount];
        const unsigned left = Sndin::AvailableSamples();
        if (left > 0) Sndin::ReadFrame(sink, static_cast<int>(left));
        live.mic.Feed(tone.data(), tone.size());
        while (Sndin::AvailableSamples() < 2u * kFrameLen) std::this_thread::yield();
        state.ResumeTiming();
        IdleTick(*live.app);
    }
}
BENCHMARK(BM_LiveTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
