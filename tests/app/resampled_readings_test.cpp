// Rate conversion as the tuner hears it: tones recorded at 44.1 and 48 kHz
// read exactly as the same tones made at 11025 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"
#include "media/audio_file_reader.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

// Every reported pitch by the time of its window (in half frames).
class Readings final : public PitchListener {
public:
    void SetFrame(int64_t index) { frame_ = index; }
    void OnPitch(float frequency, SpectrumSlot slot) override {
        byTime[frame_ * 2 + (slot == SpectrumSlot::A ? 1 : 0)] = frequency;
    }
    std::map<int64_t, float> byTime;

private:
    int64_t frame_ = 0;
};

std::map<int64_t, float> Analyse(const std::string& path) {
    AudioFileReader reader;
    EXPECT_TRUE(reader.Open(path.c_str(), kSampleRate).IsOk()) << reader.Error().Message();
    BuildTables();
    FrameAnalyzer analyzer;
    Readings readings;
    std::vector<int16_t> frame(kFrameLen);
    for (int64_t index = 0;; ++index) {
        const int got = reader.Read(frame.data(), kFrameLen);
        if (got <= 0) break;
        std::fill(frame.begin() + got, frame.end(), int16_t{0});
        readings.SetFrame(index);
        analyzer.Analyze(frame.data(), false, &readings);
        if (got < kFrameLen) break;
    }
    EXPECT_FALSE(reader.Failed()) << reader.Error().Message();
    return readings.byTime;
}

// Notes from a low B to the top of a piccolo, each with every harmonic up
// to 5 kHz (amplitude 1/k): the whole band a tuner reads, sampled at
// `rate`. Above 11025 Hz sampling, the harmonics from 6.1 kHz to 20 kHz
// are there too, as in any recording: the converter must remove them,
// since whatever it folds back lands among the harmonics the tuner reads. Each note fades in and out over 10 ms, as played notes do: a
// step from silence has energy at every frequency, which no converter
// can keep below 5 kHz. Silence first, so the first note has an onset
// too. Every length is a whole number of samples at every rate, so that
// the notes start at the same instants in every version.
std::vector<float> Tones(int rate) {
    static const double kNotes[] = {61.74, 82.41, 146.83, 220.0, 392.0, 659.26, 1046.5, 1760.0, 2637.0, 3951.1};
    constexpr double kSeconds = 0.2;
    constexpr double kFade = 0.02;
    std::vector<float> out(static_cast<size_t>(rate / 5), 0.0f);
    for (const double f0 : kNotes) {
        const int n = static_cast<int>(std::lround(kSeconds * rate));
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = 0.0;
            for (int k = 1; k * f0 <= 20000.0; ++k) {
                const double f = k * f0;
                if (f <= 5000.0 || (rate > kSampleRate && f >= 6100.0)) v += std::sin(2.0 * M_PI * f * t) / k;
            }
            const double edge = std::min({1.0, t / kFade, (kSeconds - t) / kFade});
            const double fade = 0.5 - 0.5 * std::cos(M_PI * edge);
            out.push_back(static_cast<float>(0.3 * fade * v));
        }
    }
    return out;
}

TEST(ResampledReadings, TonesAt44And48KilohertzReadAsTonesMadeAt11025) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWav(dir.File("11025.wav"), kSampleRate, 1, Tones(kSampleRate)));
    const std::map<int64_t, float> reference = Analyse(dir.File("11025.wav"));
    ASSERT_GT(reference.size(), 30u);
    for (const int rate : {44100, 48000}) {
        const std::string path = dir.File(std::to_string(rate) + ".wav");
        ASSERT_TRUE(WriteWav(path, rate, 1, Tones(rate)));
        const std::map<int64_t, float> converted = Analyse(path);
        std::vector<double> cents;
        for (const auto& [time, frequency] : reference) {
            const auto it = converted.find(time);
            if (it == converted.end()) {
                ADD_FAILURE() << rate << " Hz: no reading at half frame " << time << " (" << frequency << " Hz)";
                continue;
            }
            cents.push_back(std::fabs(1200.0 * std::log2(static_cast<double>(it->second) / frequency)));
        }
        ASSERT_FALSE(cents.empty());
        std::nth_element(cents.begin(), cents.begin() + cents.size() / 2, cents.end());
        EXPECT_LT(cents[cents.size() / 2], 0.05) << rate << " Hz: median difference in cents";
        EXPECT_EQ(converted.size(), reference.size()) << rate << " Hz: readings the tones do not give";
    }
}

// The converter's response, tone by tone: flat to 5 kHz, and nothing of
// what lies above the output's Nyquist frequency folded back below it.
TEST(ResampledReadings, FlatTo5KilohertzAndNothingFoldedBack) {
    ScratchDir dir;
    struct Case { int rate; double hz, minDb, maxDb; };
    const Case cases[] = {
        {44100, 1000.0, -0.05, 0.05}, {44100, 5000.0, -0.05, 0.05}, {48000, 5000.0, -0.05, 0.05},
        {44100, 6000.0, -400.0, -80.0}, {48000, 6100.0, -400.0, -80.0}, {44100, 12000.0, -400.0, -80.0},
        {48000, 20000.0, -400.0, -80.0}, {48000, 4500.0, -0.05, 0.05},
    };
    for (const Case& c : cases) {
        std::vector<float> tone(static_cast<size_t>(c.rate));
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * c.hz * i / c.rate));
        const std::string path = dir.File("tone.wav");
        ASSERT_TRUE(WriteWav(path, c.rate, 1, tone));
        AudioFileReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), kSampleRate).IsOk()) << reader.Error().Message();
        std::vector<int16_t> out(kSampleRate);
        ASSERT_GT(reader.Read(out.data(), kSampleRate), kSampleRate - 10);
        double power = 0.0;
        for (int i = 2000; i < kSampleRate - 2000; ++i) power += static_cast<double>(out[i]) * out[i];
        const double rms = std::sqrt(power / (kSampleRate - 4000));
        const double db = 20.0 * std::log10(std::max(rms, 1e-9) / (0.5 * 32768.0 / std::sqrt(2.0)));
        EXPECT_GE(db, c.minDb) << c.hz << " Hz at " << c.rate;
        EXPECT_LE(db, c.maxDb) << c.hz << " Hz at " << c.rate;
    }
}

}  // namespace
}  // namespace qx
