// The main loop's tick and the per-frame analysis driver.
#pragma once

#include <cstdint>

namespace qx {

struct TunerApp;

constexpr int kDropAbovePercent = 70;  // capture fill above which frames are discarded
constexpr int kPollMs = 11;            // wait between attempts to read a frame
constexpr int kRestartAfterMs = 500;   // polling without a frame before capture restarts
constexpr int kIdleSleepMs = 20;       // an idle tick's sleep when it cannot wait for messages
constexpr int kIdleWaitMs = 100;       // an idle tick's longest wait for a window message

// One pass of the main loop between two drains of the window messages: in
// idle mode (inactive or not ready) a wait until a window message is there,
// at most kIdleWaitMs (a 20 ms sleep when the app has no waitForMessage);
// nothing but a message can end idle mode, so a hidden tuner wakes ten
// times a second instead of fifty, and a shown one reacts at once; in playback mode one
// 4410-sample block rendered, its scope drawn, presented and written to
// sound output (which paces it); in live analysis the drop loop, a wait for
// one frame (11 ms polls), its analysis, the catch-up on queued frames
// without drawing, and one picture. After 500 ms without a frame capture is
// restarted and the tick ends without a picture, so a capture that never
// delivers again cannot keep the window's messages waiting for ever.
// Allocates nothing.
void IdleTick(TunerApp& app);

// One frame through the picture and the analysis: unless skipDrawing, fade
// the background and draw the scope (cyan when displayOnly, else magenta);
// unless displayOnly, the analysis path, each reported pitch reaching the
// scope delay and the view, and the stopwatch added to TunerTime.
void SndProc(TunerApp& app, const int16_t* samples, int count, bool displayOnly,
             bool skipDrawing);

// Milliseconds since *stamp (wrapping), and *stamp restarted at now.
uint32_t ElapsedMs(uint32_t& stamp);
// Ticks of the tick count per second: 1000.
uint32_t TicksPerSecond();

}  // namespace qx
