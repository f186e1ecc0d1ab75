// Benchmarks of reading recordings: ten seconds of 44.1 and 48 kHz audio
// converted to 11025 Hz, and of 11025 Hz audio passed through; from WAV,
// and from FLAC with its decoding.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/frame_analyzer.h"
#include "media/audio_file_reader.h"

namespace qx {
namespace {

// Ten seconds of a plucked-string-like tone as a 16-bit mono WAV, written
// by hand so that the file's own decoding costs next to nothing and the
// conversion is what is measured.
std::string TenSeconds(int rate) {
    const std::string path = "/tmp/qx_reader_bench_" + std::to_string(getpid()) + "_" + std::to_string(rate) + ".wav";
    const uint32_t frames = static_cast<uint32_t>(rate) * 10;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int k = 1; k <= 12; ++k) v += std::sin(2.0 * M_PI * 110.0 * k * t) * std::exp(-k * 0.4 * std::fmod(t, 2.0)) / k;
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(6000.0 * v))));
    }
    return path;
}

// The same ten seconds as FLAC (libsndfile's encoder), beside the WAV file.
std::string TenSecondsOfFlac(int rate) {
    const std::string wav = TenSeconds(rate);
    const std::string path = wav.substr(0, wav.size() - 4) + ".flac";
    SF_INFO in{};
    SNDFILE* from = sf_open(wav.c_str(), SFM_READ, &in);
    SF_INFO outInfo = in;
    outInfo.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* to = from ? sf_open(path.c_str(), SFM_WRITE, &outInfo) : nullptr;
    std::vector<short> samples(static_cast<size_t>(in.frames));
    if (to) sf_writef_short(to, samples.data(), sf_readf_short(from, samples.data(), in.frames));
    if (to) sf_close(to);
    if (from) sf_close(from);
    std::remove(wav.c_str());
    return path;
}

// Guards the reader's share of --analyze: samples out at 11025 Hz per
// second, read in analysis frames, with and without the decoder thread,
// from WAV (the conversion alone) and from FLAC (its decoding too).
void BM_ReadTenSeconds(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const bool ahead = state.range(1) != 0;
    const std::string path = state.range(2) != 0 ? TenSecondsOfFlac(rate) : TenSeconds(rate);
    std::vector<int16_t> frame(kFrameLen);
    int64_t samples = 0;
    for (auto _ : state) {
        AudioFileReader reader;
        if (!reader.Open(path.c_str(), kSampleRate, ahead).IsOk()) {
            state.SkipWithError(reader.Error().Message().c_str());
            break;
        }
        while (reader.Read(frame.data(), kFrameLen) == kFrameLen) benchmark::DoNotOptimize(frame.data());
        samples += 10 * kSampleRate;
    }
    state.SetItemsProcessed(samples);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadTenSeconds)
    ->ArgNames({"rate", "ahead", "flac"})
    ->Args({44100, 0, 0})
    ->Args({48000, 0, 0})
    ->Args({44100, 1, 0})
    ->Args({11025, 0, 0})
    ->Args({44100, 0, 1})
    ->Args({44100, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx
