// The input gain stage: levels, limiting, gate, fixed gains, settings, meter.
#include "audio/gain_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace qx {
namespace {

constexpr int kRate = 11025;
constexpr double kTwoPi = 6.283185307179586;

std::vector<int16_t> Sine(double hz, double peak, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(std::lround(peak * std::sin(kTwoPi * hz * static_cast<double>(i) / kRate)));
    }
    return s;
}

std::vector<int16_t> Noise(double rms, double seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, rms);
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
    for (int16_t& v : s) v = static_cast<int16_t>(std::clamp(std::lround(gauss(rng)), -32768L, 32767L));
    return s;
}

std::vector<int16_t> Silence(double seconds) { return std::vector<int16_t>(static_cast<size_t>(seconds * kRate)); }

std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

double Db(double amplitude) { return 20.0 * std::log10(amplitude / 32767.0); }

int Peak(const std::vector<int16_t>& s, double from, double to) {
    int peak = 0;
    for (size_t i = static_cast<size_t>(from * kRate); i < std::min(s.size(), static_cast<size_t>(to * kRate)); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    return peak;
}

double Rms(const std::vector<int16_t>& s, double from, double to) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(from * kRate); i < std::min(s.size(), static_cast<size_t>(to * kRate)); ++i, ++n) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(n));
}

// Runs a stream through a new stage in blocks of `block` samples.
std::vector<int16_t> Stage(std::vector<int16_t> s, GainSetting setting, int block = 367) {
    GainStage stage(kRate);
    stage.Set(setting);
    stage.Reset();
    for (size_t i = 0; i < s.size(); i += static_cast<size_t>(block)) {
        stage.Process(s.data() + i, static_cast<int>(std::min(s.size() - i, static_cast<size_t>(block))));
    }
    return s;
}

// Notes at any level end up near the target peak, none over full scale.
TEST(GainStage, AutoBringsEveryLevelToTheTarget) {
    for (double level : {-1.0, -12.0, -24.0, -36.0, -40.0}) {
        const double peak = 32767.0 * std::pow(10.0, level / 20.0);
        const auto out = Stage(Join({Silence(0.3), Sine(220.0, peak, 1.0)}), GainSetting::Auto());
        EXPECT_NEAR(Db(Peak(out, 0.5, 1.3)), -6.0, 1.0) << level;
        EXPECT_EQ(Peak(out, 0.0, 0.3), 0) << level;
    }
}

// A string decaying 15 dB per second is held near the target as it fades.
TEST(GainStage, AutoFollowsADecayingString) {
    auto s = Silence(2.3);
    for (size_t i = static_cast<size_t>(0.3 * kRate); i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate - 0.3;
        s[i] = static_cast<int16_t>(std::lround(3000.0 * std::pow(10.0, -15.0 * t / 20.0) * std::sin(kTwoPi * 330.0 * t)));
    }
    const auto out = Stage(s, GainSetting::Auto());
    for (double t : {0.6, 1.2, 1.8}) EXPECT_NEAR(Db(Peak(out, t - 0.05, t)), -6.0, 2.5) << t;
}

// A sudden loud note after a quiet one, with the gain high, never reaches
// full scale: the gain gives way at the first sample that would. Input that
// is itself at full scale stays within the 16-bit range.
TEST(GainStage, NeverClips) {
    const auto s = Join({Silence(0.3), Sine(110.0, 100.0, 0.5), Sine(110.0, 32000.0, 0.5), Sine(3000.0, 20000.0, 0.2)});
    std::vector<int16_t> square;
    for (int i = 0; i < 3000; ++i) square.push_back(i % 50 < 25 ? 32767 : -32768);
    for (GainSetting setting : {GainSetting::Auto(), GainSetting::Fixed(36.0f), GainSetting::Fixed(48.0f)}) {
        const auto out = Stage(s, setting);
        EXPECT_LT(Peak(out, 0.0, 2.0), 32767);
        EXPECT_GT(Peak(out, 0.8, 1.3), 10000);
        for (int16_t v : Stage(Join({s, square}), setting)) ASSERT_LE(std::abs(static_cast<int>(v)), 32767);
    }
}

// Digital silence stays silent, and noise at -60 and -70 dBFS is not lifted,
// whatever the setting; a tone in the same stream is.
TEST(GainStage, SilenceAndNoiseAreNotLifted) {
    for (GainSetting setting : {GainSetting::Auto(), GainSetting::Fixed(12.0f), GainSetting::Fixed(36.0f)}) {
        EXPECT_EQ(Peak(Stage(Silence(3.0), setting), 0.0, 3.0), 0);
        for (double level : {-60.0, -70.0}) {
            const double rms = 32767.0 * std::pow(10.0, level / 20.0);
            const auto in = Join({Noise(rms, 3.0, 7), Sine(440.0, 1000.0, 1.0), Noise(rms, 3.0, 8)});
            const auto out = Stage(in, setting);
            EXPECT_LE(Rms(out, 0.0, 3.0), Rms(in, 0.0, 3.0) * 1.01) << level;
            EXPECT_LE(Rms(out, 4.3, 7.0), Rms(in, 4.3, 7.0) * 1.01) << level;
            EXPECT_GT(Peak(out, 3.2, 3.9), 2000) << level;
        }
    }
}

// A fixed gain is exact: every sample is the input times 10^(dB/20), rounded.
TEST(GainStage, FixedGainIsExact) {
    const auto in = Join({Silence(0.2), Sine(196.0, 800.0, 0.5)});
    for (float db : {0.0f, 12.0f, 24.0f, -6.0f}) {
        const auto out = Stage(in, GainSetting::Fixed(db));
        const double g = std::pow(10.0, db / 20.0);
        for (size_t i = static_cast<size_t>(0.3 * kRate); i < in.size(); ++i) {
            ASSERT_NEAR(out[i], in[i] * g, 0.51 + std::fabs(in[i] * g) * 1e-6) << db << " at " << i;
        }
    }
}

// Off leaves every sample as it was, and the result never depends on how
// the stream is cut into blocks.
TEST(GainStage, OffIsUntouchedAndBlocksDoNotMatter) {
    const auto in = Join({Silence(0.3), Sine(98.0, 50.0, 0.7), Noise(30.0, 0.5, 3), Sine(880.0, 30000.0, 0.3)});
    EXPECT_EQ(Stage(in, GainSetting::Off()), in);
    const auto reference = Stage(in, GainSetting::Auto(), 1024);
    for (int block : {1, 63, 64, 256, 367, 5000}) EXPECT_EQ(Stage(in, GainSetting::Auto(), block), reference) << block;
}

TEST(GainStage, ParsesSettings) {
    struct Case {
        const char* text;
        bool ok;
        GainSetting::Mode mode;
        float db;
    };
    const Case cases[] = {
        {"auto", true, GainSetting::Mode::Auto, 0.0f},  {"off", true, GainSetting::Mode::Off, 0.0f},
        {"12", true, GainSetting::Mode::Fixed, 12.0f},  {"+36", true, GainSetting::Mode::Fixed, 36.0f},
        {"-6.5", true, GainSetting::Mode::Fixed, -6.5f}, {"0", true, GainSetting::Mode::Fixed, 0.0f},
        {"48", true, GainSetting::Mode::Fixed, 48.0f},  {"48.1", false, {}, 0.0f},
        {"-24.5", false, {}, 0.0f},                     {"12dB", false, {}, 0.0f},
        {"", false, {}, 0.0f},                          {"Auto", false, {}, 0.0f},
        {"nan", false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        GainSetting s;
        EXPECT_EQ(ParseGainSetting(c.text, s), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(s.mode, c.mode) << c.text;
        EXPECT_EQ(s.db, c.db) << c.text;
    }
}

// The meter shows the peak after gain and a clip when the input was at full
// scale; reading it resets it.
TEST(GainStage, MeterShowsThePeakAfterGainAndClips) {
    GainStage stage(kRate);
    stage.Set(GainSetting::Fixed(12.0f));
    stage.Reset();
    auto s = Join({Silence(0.2), Sine(440.0, 1000.0, 0.3)});
    stage.Process(s.data(), static_cast<int>(s.size()));
    InputLevel level = stage.TakeLevel();
    EXPECT_NEAR(level.peak, 3981, 5);
    EXPECT_FALSE(level.clipped);
    EXPECT_EQ(stage.TakeLevel().peak, 0);
    std::vector<int16_t> hot(512, -32768);
    stage.Process(hot.data(), 512);
    EXPECT_TRUE(stage.TakeLevel().clipped);
}

// The UI thread changes the setting and reads the meter while the audio
// thread processes.
TEST(GainStage, ThreadedSettingAndMeter) {
    GainStage stage(kRate);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const auto s = Sine(440.0, 500.0, 0.1);
        while (!stop) {
            auto block = s;
            stage.Process(block.data(), static_cast<int>(block.size()));
            ++blocks;
        }
    });
    // At least 2000 changes and reads, and on until the meter has shown a
    // level (a loaded machine may hold the audio thread back for a while).
    int peaks = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int k = 0; k < 2000 || ((blocks < 20 || peaks == 0) && std::chrono::steady_clock::now() < end); ++k) {
        stage.Set(k % 2 ? GainSetting::Auto() : GainSetting::Fixed(24.0f));
        peaks += stage.TakeLevel().peak > 0;
    }
    stop = true;
    audio.join();
    EXPECT_GT(peaks, 0);
}

}  // namespace
}  // namespace qx
