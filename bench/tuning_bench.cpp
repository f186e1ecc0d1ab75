// The tuning's cost per report: the target alone, and a whole view update.
#include <benchmark/benchmark.h>

#include "fixed/fixed_point.h"
#include "app/screenshot.h"
#include "resources/command_table.h"
#include "tuning/tuning.h"

namespace qx {
namespace {

// 0 equal, 1 Werckmeister III in G with a B-flat transposition and German
// names, 2 a 13-note non-octave scale (measured by degree), 3 a 1024-note
// scale (the largest a .scl may hold: one pass over its degrees).
TuningChoice ChoiceFor(int which) {
    TuningChoice c;
    if (which == 1) {
        c.temperament = Temperament::Werckmeister3;
        c.key = 7;
        c.transpose = -2;
        c.names = NameStyle::German;
    } else if (which >= 2) {
        const int n = which == 2 ? 13 : 1024;
        const double period = which == 2 ? 1901.955 : 1200.0;
        c.hasScale = true;
        for (int i = 1; i <= n; ++i) c.scale.cents.push_back(i * period / n);
    }
    return c;
}

// TargetFor alone, over a sweep of notes.
void BM_TuningTargetFor(benchmark::State& state) {
    Tuning tuning;
    tuning.Set(ChoiceFor(static_cast<int>(state.range(0))));
    float note = 40.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tuning.TargetFor(note));
        note = note > 90.0f ? 40.0f : note + 0.013f;
    }
}
BENCHMARK(BM_TuningTargetFor)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// One report through the view under each tuning: compare with Arg(0), the
// default, which draws what the plain nearest note draws. Arg(4) and
// Arg(5): the equal tuning with Guitar, read chromatically and from the
// nearest string, on its A2 string (the same note and cents either way, so
// the difference is the choice's own: the strings' pass, the ring, words).
void BM_TunerViewOnFrequencyTuned(benchmark::State& state) {
    BuildTables();
    const int which = static_cast<int>(state.range(0));
    const bool guitar = which >= 4;
    Screenshot shot(guitar ? commands::kGuitar : commands::kGeneral, 440.0f, ChoiceFor(guitar ? 0 : which),
                    ViewMode::Spiral, kNoLock, nullptr, which == 5);
    const float low = guitar ? 110.0f : 220.0f;
    float hz = low;
    for (auto _ : state) {
        shot.View().OnFrequency(hz);
        hz = hz > low + 1.0f ? low : hz + 0.005f;
    }
}
BENCHMARK(BM_TunerViewOnFrequencyTuned)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5);

}  // namespace
}  // namespace qx
