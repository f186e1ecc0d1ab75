// The automatic gain and the readings: a steady tone reads as with the gain the stage settles on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr int kRate = 11025;
constexpr double kLead = 0.5;          // s of room noise before the note
constexpr double kAfterOnset = 0.15;   // readings from this long after the onset are compared
constexpr double kMostCents = 0.05;    // by at most this much

// A mono 16-bit WAV, written by hand: this folder's tests link no codec.
bool WriteMonoWav(const std::string& path, const std::vector<int16_t>& s) {
    std::ofstream f(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](uint16_t v) { f.put(static_cast<char>(v)); f.put(static_cast<char>(v >> 8)); };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (int16_t v : s) u16(static_cast<uint16_t>(v));
    return static_cast<bool>(f);
}

// Window centre -> frequency of each reading of `--analyze path options`.
std::map<std::string, double> Readings(const ScratchDir& dir, const std::string& path, const std::string& options) {
    const Outcome r = RunBinary(dir, "--analyze " + Quoted(path) + options);
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, double> out;
    std::stringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        out[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
    }
    return out;
}

// The largest difference in cents between two runs' readings at the same
// window centre, from kAfterOnset after the onset on; the count compared.
double WorstAfterOnset(const std::map<std::string, double>& a, const std::map<std::string, double>& b, int& compared) {
    double worst = 0.0;
    compared = 0;
    for (const auto& [t, f] : a) {
        const auto other = b.find(t);
        if (std::stod(t) < kLead + kAfterOnset || other == b.end()) continue;
        worst = std::max(worst, std::fabs(1200.0 * std::log2(f / other->second)));
        ++compared;
    }
    return worst;
}

// The fixture of a pure 97.76 Hz sine (G2 -4.3 cents, peak -4.5 dBFS,
// -79 dBFS noise, 0.5 s of it first): the automatic gain reads it as the
// fixed gain it settles on (-1.5 dB, to the -6 dBFS target) does.
TEST(GainReadings, TheFlatG2SineReadsAsUnderItsSettledGain) {
    ScratchDir dir;
    const std::string g2 = std::string(QX_TEST_DATA_DIR) + "/golden/excerpts/sine-g2-flat.flac";
    const auto automatic = Readings(dir, g2, "");
    const auto fixed = Readings(dir, g2, " --gain -1.5");
    int compared = 0;
    EXPECT_LE(WorstAfterOnset(automatic, fixed, compared), kMostCents);
    EXPECT_GT(compared, 30);
}

// Steady harmonic tones at peak levels from -1 to -40 dBFS under -85 dBFS
// room noise: the automatic gain reads each as the fixed gain that brings
// it to the stage's -6 dBFS target.
TEST(GainReadings, SteadyTonesReadAsUnderTheirSettledGain) {
    struct Case {
        double hz;
        double peakDb;
    };
    const Case cases[] = {{98.0, -1.0},  {220.0, -1.0},  {659.0, -1.0},  {98.0, -20.0},
                          {220.0, -20.0}, {659.0, -20.0}, {220.0, -40.0}, {659.0, -40.0}};
    ScratchDir dir;
    for (const Case& c : cases) {
        std::mt19937 rng(static_cast<unsigned>(c.hz) + 7);
        std::normal_distribution<double> noise(0.0, std::pow(10.0, -85.0 / 20.0) * 32767.0);
        std::vector<int16_t> s;
        const double amp = std::pow(10.0, c.peakDb / 20.0) * 32767.0 / 1.6;  // five partials at 1/h peak near 1.6
        for (int i = 0; i < static_cast<int>(3.0 * kRate); ++i) {
            double v = noise(rng);
            if (i >= kLead * kRate) {
                for (int h = 1; h <= 5; ++h) v += amp / h * std::sin(2.0 * M_PI * h * c.hz * i / kRate + h);
            }
            s.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))));
        }
        const std::string path = dir.File("tone.wav");
        ASSERT_TRUE(WriteMonoWav(path, s));
        std::ostringstream gain;
        gain << " --gain " << (-6.0 - c.peakDb);
        int compared = 0;
        const double worst = WorstAfterOnset(Readings(dir, path, ""), Readings(dir, path, gain.str()), compared);
        EXPECT_LE(worst, kMostCents) << c.hz << " Hz at " << c.peakDb << " dBFS";
        EXPECT_GT(compared, 40) << c.hz << " Hz at " << c.peakDb << " dBFS";
    }
}

}  // namespace
}  // namespace qx
