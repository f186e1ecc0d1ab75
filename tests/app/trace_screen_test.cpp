// The Trace view drawn by the real tuner view and fonts, fed as --analyze
// feeds it; and `--analyze --screenshot --view trace` as a process.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "fixed/fixed_point.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "support/png_read.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Frames of a harmonic tone at A4 moved by cents(t), from sample `start`.
std::vector<int16_t> Frame(int64_t start, double (*cents)(double), double& phase) {
    std::vector<int16_t> s(kFrameLen);
    for (int i = 0; i < kFrameLen; ++i) {
        const double t = static_cast<double>(start + i) / kSampleRate;
        const double c = cents(t);
        if (std::isnan(c)) continue;
        phase += 2.0 * kPi * 440.0 * std::pow(2.0, c / 1200.0) / kSampleRate;
        s[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lrint(9000.0 * (std::sin(phase) + 0.4 * std::sin(2 * phase))));
    }
    return s;
}

class TraceScreen : public ::testing::Test {
protected:
    void SetUp() override { BuildTables(); }
    void Play(Screenshot& shot, double seconds, double (*cents)(double)) {
        FrameAnalyzer analyzer;
        analyzer.EnableHarmonicCheck(true);
        double phase = 0.0;
        for (int64_t start = 0; start < static_cast<int64_t>(seconds * kSampleRate); start += kFrameLen) {
            const std::vector<int16_t> f = Frame(start, cents, phase);
            shot.BeginFrame(f.data());
            analyzer.Analyze(f.data(), false, &shot);
            shot.EndFrame();
        }
        shot.Finish();
    }
    static uint16_t At(const Screenshot& shot, int x, int y) { return shot.Pixels()[y * kPictureWidth + x]; }
    static int Count(const Screenshot& shot, uint16_t c, int x, int y, int w, int h) {
        int n = 0;
        for (int r = y; r < y + h; ++r) {
            for (int k = x; k < x + w; ++k) n += At(shot, k, r) == c;
        }
        return n;
    }
};

TEST_F(TraceScreen, ASteadySharpNoteThenSilence) {
    Screenshot shot(commands::kGuitar, 440.0f, TuningChoice{}, ViewMode::Trace);
    Play(shot, 4.0, [](double t) { return t < 3.0 ? 12.0 : NAN; });
    const TunerView& view = shot.View();
    const PitchTrace& trace = view.trace;
    const double now = view.clock;
    // The held note: its line 12 cents up, out of the band, through its seconds.
    const int x = trace.ColumnOf(2.0, now);
    int line = 0;
    for (int y = trace.RowOf(12.0f) - 1; y <= trace.RowOf(12.0f) + 1; ++y) line += At(shot, x, y) != 0;
    EXPECT_GE(line, 1);
    EXPECT_EQ(At(shot, x, trace.RowOf(0.0f) - 3), colours::kTraceBand);
    // The silence after it: band and centre line only.
    const int quiet = trace.ColumnOf(3.6, now);
    EXPECT_EQ(At(shot, quiet, trace.RowOf(12.0f)), 0);
    EXPECT_EQ(At(shot, quiet, trace.RowOf(0.0f)), colours::kTraceGrid);
    // Its name at its start, and its figures under the plot.
    EXPECT_GT(Count(shot, colours::kCyan, trace.ColumnOf(0.1, now) - 2, trace.Top(), 20, trace.Height()), 5);
    EXPECT_EQ(view.history.Ended(), 1);
    EXPECT_NEAR(view.history.Recent(0).figures.meanCents, 12.0, 0.2);
    EXPECT_GT(Count(shot, colours::kYellow, 0, 213, 240, 18), 60);
    // The readout below, as in the other views.
    EXPECT_GT(Count(shot, colours::kYellow, 0, 232, 240, 36), 40);
}

TEST_F(TraceScreen, CommandLineWritesTheTracePicture) {
    ScratchDir dir;
    std::vector<float> tone(static_cast<size_t>(2 * kSampleRate));
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(0.4 * std::sin(2.0 * kPi * 440.0 * static_cast<double>(i) / kSampleRate));
    }
    ASSERT_TRUE(WriteWav(dir.File("a.wav"), kSampleRate, 1, tone));
    const Outcome o = RunBinary(dir, "--analyze " + Quoted(dir.File("a.wav")) + " --screenshot " +
                                         Quoted(dir.File("t.png")) + " --view trace");
    ASSERT_EQ(o.code, 0) << o.err;
    const RgbPicture png = ReadPng(dir.File("t.png"));
    ASSERT_EQ(png.width, kPictureWidth);
    int band = 0, green = 0;
    for (int x = 24; x < 236; ++x) {
        band += png.Rgb565At(x, 118) == colours::kTraceBand;
        green += png.Rgb565At(x, 122) == colours::kLightGreen;  // the centre row: the in-tune line
    }
    EXPECT_GT(band, 100);
    EXPECT_GT(green, 20);
}

}  // namespace
}  // namespace qx
