// Diagnostic commands: the stopwatch, timing loops, statistics and the drawing test.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qx {

struct TunerApp;

// An empty label starts the stopwatch; any other label stops it and shows
// "label\n\nTime = t ms" (milliseconds per repetition) under "Time Stat".
void Stopwatch(const char* label, int count);

// Each runs on the user-interface thread and blocks it while it runs; the
// reports go through ShowMessage.
void SndProcTest(TunerApp& app);     // kSndProcTest: 100 x SndProc on an 88 Hz test tone
void TimingSeries(TunerApp& app);    // kTimingSeries: FFT, merge, fade, 8-voice synth, SndProc
void ShowStatistics(TunerApp& app);  // kShowStatistics: three boxes of counters
void DrawingTest(TunerApp& app);     // kDrawingTest: a point and the presenter's blit test

// The "timing and FPS stat" text into a buffer of `size` bytes.
void FormatTimingStats(const TunerApp& app, char* text, std::size_t size);

// The --stats lines at exit: frames analysed, pictures shown, capture
// overflows and time per analysis.
void PrintExitStats(const TunerApp& app, std::FILE* out);

}  // namespace qx
