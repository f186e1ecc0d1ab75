// Diagnostic commands: the stopwatch, timing loops, statistics and the drawing test.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qx {

struct TunerApp;

// Diagnostic command ids that no menu item sends.
namespace commands {
constexpr int kSndProcTest = 40007;
constexpr int kSndProcTestAndReset = 40011;
constexpr int kPlayTestNote = 40012;
constexpr int kTimingSeries = 40013;
constexpr int kShowStatistics = 40014;
constexpr int kDrawingTest = 40015;
}  // namespace commands

// An empty label starts the stopwatch; any other label stops it and shows
// "label\n\nTime = t ms" (milliseconds per repetition) under "Time Stat".
void Stopwatch(const char* label, int count);

// Each runs on the user-interface thread and blocks it while it runs; the
// reports go through ShowMessage.
void SndProcTest(TunerApp& app);     // 40007: 100 x SndProc on an 88 Hz test tone
void TimingSeries(TunerApp& app);    // 40013: FFT, merge, fade, 8-voice synth, SndProc
void ShowStatistics(TunerApp& app);  // 40014: three boxes of counters
void DrawingTest(TunerApp& app);     // 40015: a point and the presenter's blit test

// The "timing and FPS stat" text into a buffer of `size` bytes.
void FormatTimingStats(const TunerApp& app, char* text, std::size_t size);

// The --stats lines at exit: frames analysed, pictures shown, capture
// overflows and time per analysis.
void PrintExitStats(const TunerApp& app, std::FILE* out);

}  // namespace qx
