// The practice tools' cost: measuring a note when it ends, one trace
// picture, one report through the view in each view, and a feed record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/note_statistics.h"
#include "app/screenshot.h"
#include "fixed/fixed_point.h"
#include "os/feed_record.h"
#include "render/blit_buf.h"
#include "render/picture_geometry.h"
#include "render/pitch_trace.h"
#include "resources/command_table.h"

namespace qx {
namespace {

// A sung note of `seconds` with a 5.5 Hz vibrato: the work at its end.
void BM_MeasureNote(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    std::vector<double> t;
    std::vector<float> c;
    for (double s = 0.0; s < seconds; s += kReportSeconds) {
        t.push_back(s);
        c.push_back(static_cast<float>(3.0 + 27.0 * std::sin(2.0 * 3.14159265358979 * 5.5 * s)));
    }
    for (auto _ : state) {
        const NoteFigures f = MeasureNote(t.data(), c.data(), static_cast<int>(t.size()));
        benchmark::DoNotOptimize(f);
    }
    state.counters["readings"] = static_cast<double>(t.size());
}
BENCHMARK(BM_MeasureNote)->Arg(1)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

// One picture of a full trace (ten seconds of a vibrato).
void BM_PitchTracePicture(benchmark::State& state) {
    std::vector<uint16_t> back(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    std::vector<uint16_t> over(back.size());
    BlitBuf background, overlay;
    background.init(kPictureWidth, kPictureHeight, back.data());
    overlay.init(kPictureWidth, kPictureHeight, over.data());
    PitchTrace trace(&background, &overlay);
    trace.Init(0, 34, kPictureWidth - 4, 178);
    double t = 0.0;
    for (int i = 0; i < kTracePoints; ++i, t += kReportSeconds) {
        trace.Add(t, static_cast<float>(30.0 * std::sin(2.0 * 3.14159265358979 * 5.5 * t)), i % 60 == 0 ? "A4" : nullptr);
    }
    for (auto _ : state) {
        trace.Draw(t);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_PitchTracePicture)->Unit(benchmark::kMicrosecond);

// One report through the view: Arg 0 the spiral, 1 the strobe, 2 the trace.
void BM_TunerViewOnFrequencyByView(benchmark::State& state) {
    BuildTables();
    Screenshot shot(commands::kGeneral, 440.0f, TuningChoice{}, static_cast<ViewMode>(state.range(0)));
    float hz = 220.0f;
    double t = 0.0;
    for (auto _ : state) {
        shot.View().readingSeconds = t;
        shot.View().OnFrequency(hz);
        hz = hz > 222.0f ? 220.0f : hz + 0.01f;
        t += kReportSeconds;
    }
}
BENCHMARK(BM_TunerViewOnFrequencyByView)->Arg(0)->Arg(1)->Arg(2);

// One reading as the feed's writer thread formats it.
void BM_FeedJsonLine(benchmark::State& state) {
    FeedRecord r;
    r.t = 12.345;
    r.hz = 440.1f;
    r.cents = 0.4f;
    r.targetHz = 440.0f;
    r.levelDb = -18.0f;
    r.note[0] = 'A';
    r.note[1] = '4';
    char line[512];
    for (auto _ : state) benchmark::DoNotOptimize(FormatFeedJson(line, sizeof line, r));
}
BENCHMARK(BM_FeedJsonLine);

}  // namespace
}  // namespace qx
