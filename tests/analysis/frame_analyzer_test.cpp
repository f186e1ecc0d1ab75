// Frame analyzer: companion frame, spectrum order, reports and zero allocations.
#include "analysis/frame_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/fft.h"

#include "support/counting_allocator.h"

namespace qx {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A tone with `harmonics` harmonics of falling amplitude, as a stream.
std::vector<int16_t> Tone(double hz, int harmonics, int frames, double amplitude = 8000.0) {
    std::vector<int16_t> s(static_cast<size_t>(frames * kFrameLen));
    for (size_t i = 0; i < s.size(); ++i) {
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(kTwoPi * hz * h * i / kSampleRate) / h;
        s[i] = static_cast<int16_t>(std::lrint(amplitude * v / 2.0));
    }
    return s;
}

struct Report {
    float frequency;
    SpectrumSlot slot;
};

class Collector final : public PitchListener {
public:
    void OnPitch(float frequency, SpectrumSlot slot) override {
        if (count < 64) reports[count] = {frequency, slot};
        ++count;
    }
    Report reports[64];
    int count = 0;
};

class FrameAnalyzerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
};

// The older spectrum is the window that starts half a frame before the
// current frame (zeros before the first frame), computed bit for bit like
// a direct DualSpectrum call, and it is examined first.
TEST_F(FrameAnalyzerTest, CompanionFrameStartsHalfAFrameEarlier) {
    const std::vector<int16_t> stream = Tone(196.0, 4, 3);
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    std::vector<int16_t> padded(kHalfFrame, 0);
    padded.insert(padded.end(), stream.begin(), stream.end());
    std::vector<int32_t> a(kFrameLen), b(kFrameLen);
    for (int k = 0; k < 3; ++k) {
        const int16_t* frame = stream.data() + k * kFrameLen;
        analyzer.Analyze(frame, false, nullptr);
        DualSpectrum(kFftLog2, 2, frame, padded.data() + k * kFrameLen, GaussWindow(), a.data(), b.data());
        for (int j = 2; j < kFrameLen; ++j) {
            ASSERT_EQ(analyzer.SpectrumA()[j], static_cast<float>(a[static_cast<size_t>(j)] * 1.4901161415892264e-8))
                << k << ":" << j;
            ASSERT_EQ(analyzer.SpectrumB()[j], static_cast<float>(b[static_cast<size_t>(j)] * 1.4901161415892264e-8))
                << k << ":" << j;
        }
    }
}

TEST_F(FrameAnalyzerTest, ReportsBothSpectraInTimeOrder) {
    struct Case { double hz; int harmonics; bool singing; };
    const Case cases[] = {{82.41, 8, false}, {196.0, 4, false}, {440.0, 1, false}, {261.63, 6, true}};
    for (const Case& c : cases) {
        const std::vector<int16_t> stream = Tone(c.hz, c.harmonics, 6);
        PitchEstimator estimator;
        FrameAnalyzer analyzer(estimator);
        Collector reports;
        for (int k = 0; k < 6; ++k) analyzer.Analyze(stream.data() + k * kFrameLen, c.singing, &reports);
        ASSERT_GE(reports.count, 10) << c.hz;
        // From the second frame on, every spectrum reports, B then A.
        for (int i = 2; i < reports.count; ++i) {
            EXPECT_EQ(reports.reports[i].slot, i % 2 == 0 ? SpectrumSlot::B : SpectrumSlot::A) << c.hz;
            EXPECT_NEAR(1200.0 * std::log2(reports.reports[i].frequency / c.hz), 0.0, 10.0) << c.hz;
        }
    }
}

TEST_F(FrameAnalyzerTest, SilenceReportsNothing) {
    const std::vector<int16_t> silence(kFrameLen, 0);
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    Collector reports;
    for (int k = 0; k < 4; ++k) analyzer.Analyze(silence.data(), false, &reports);
    EXPECT_EQ(reports.count, 0);
}

// With the check on, a note held and then played an octave up is read in
// its new octave, whether it follows a short rest (a new attack, no mere
// dropout) or comes straight on.
TEST_F(FrameAnalyzerTest, ANewNoteAnOctaveUpIsReadInItsOctave) {
    for (const int restFrames : {0, 1}) {
        const std::vector<int16_t> low = Tone(220.0, 6, 12);
        const std::vector<int16_t> high = Tone(440.0, 6, 8);
        std::vector<int16_t> stream(low);
        stream.insert(stream.end(), static_cast<size_t>(restFrames * kFrameLen), 0);
        stream.insert(stream.end(), high.begin(), high.end());
        PitchEstimator estimator;
        FrameAnalyzer analyzer(estimator);
        analyzer.EnableHarmonicCheck(true);
        Collector reports;
        const int frames = static_cast<int>(stream.size()) / kFrameLen;
        for (int k = 0; k < frames; ++k) {
            if (k == 12 + restFrames) reports.count = 0;  // from the new note's first frame
            analyzer.Analyze(stream.data() + k * kFrameLen, false, &reports);
        }
        ASSERT_GE(reports.count, 8) << restFrames;
        // Straight on, the first spectrum straddles both notes.
        for (int i = restFrames == 0 ? 1 : 0; i < reports.count; ++i) {
            EXPECT_NEAR(1200.0 * std::log2(reports.reports[i].frequency / 440.0), 0.0, 10.0)
                << restFrames << " report " << i;
        }
    }
}

// Neither chain allocates per frame, whichever of its rules act: a
// note, a rest, a note with a faint fundamental under its octave, and
// white noise.
TEST_F(FrameAnalyzerTest, AllocatesNothingPerFrame) {
    std::vector<int16_t> stream = Tone(110.0, 6, 40);
    stream.resize(stream.size() + 4 * kFrameLen, 0);
    std::vector<int16_t> weak(static_cast<size_t>(20 * kFrameLen));
    for (size_t i = 0; i < weak.size(); ++i) {
        double v = 0.05 * std::sin(kTwoPi * 41.2 * i / kSampleRate);
        for (int h = 2; h <= 12; ++h) v += 0.4 / h * std::sin(kTwoPi * 41.2 * h * i / kSampleRate + h);
        weak[i] = static_cast<int16_t>(std::lrint(8000.0 * v));
    }
    stream.insert(stream.end(), weak.begin(), weak.end());
    unsigned seed = 5;
    for (int i = 0; i < 8 * kFrameLen; ++i) {
        seed = seed * 1103515245u + 12345u;
        stream.push_back(static_cast<int16_t>(static_cast<int>((seed >> 16) & 0x3FFF) - 0x2000));
    }
    const int frames = static_cast<int>(stream.size()) / kFrameLen;
    for (const bool check : {false, true}) {
        PitchEstimator estimator;
        FrameAnalyzer analyzer(estimator);
        analyzer.EnableHarmonicCheck(check);
        Collector reports;
        const long before = gAllocations.load();
        for (int k = 0; k < frames; ++k) analyzer.Analyze(stream.data() + k * kFrameLen, k % 2 == 0, &reports);
        const long after = gAllocations.load();
        EXPECT_EQ(after - before, 0) << check;
        EXPECT_GT(reports.count, 60) << check;
    }
}

}  // namespace
}  // namespace qx
