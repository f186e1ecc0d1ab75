// The main loop's tick and the per-frame analysis driver.
#pragma once

#include <cstdint>

namespace qx {

struct TunerApp;

constexpr int kDropAbovePercent = 70;  // capture fill above which frames are discarded
constexpr int kPollMs = 11;            // wait between attempts to read a frame
constexpr int kLongestWaitMs = 100;    // a tick's longest wait for a frame, then the messages
constexpr int kIdleSleepMs = 20;       // an idle tick's sleep when it cannot wait for messages
constexpr int kIdleWaitMs = 250;       // an idle tick's longest wait for a window message
constexpr int kStalePictureMs = 100;   // no tick presented for this long: input presents itself
constexpr int kStrobePollMs = 4;       // wait between attempts in the strobe view
constexpr uint32_t kStrobeFrameMs = 26;  // the strobe is drawn after 26 ms and a poll: 30 to 36 a second

// One pass of the main loop between two drains of the window messages: in
// idle mode (inactive or not ready) a wait until a window message is there,
// at most kIdleWaitMs (a 20 ms sleep when the app has no waitForMessage);
// nothing but a message can end idle mode, so a hidden tuner wakes four
// times a second instead of fifty, and a shown one reacts at once; in playback mode one
// 4410-sample block rendered, its scope drawn, presented and written to
// sound output (which paces it); in live analysis the drop loop, a wait for
// one frame (11 ms polls), its analysis, the catch-up on queued frames
// without drawing, and one picture; while the picture is frozen and the app
// can wait for messages, the queued frames are passed over and the tick
// waits for a message (at most kIdleWaitMs) instead of polling, and
// presents nothing. In the strobe view the bands move on
// and are shown while the tick waits too, 30 to 36 times a second. A tick
// waits at most kLongestWaitMs for its frame and then ends without a
// picture, so the window's messages are handled while capture is slow or
// silent; the stall rule (StallRule) decides across ticks when capture is
// restarted and when "No sound from <device>" takes the readout's place
// (cleared by the next frame).
// With a window to wait on, capture rests (Sndin::Rest) while the tuner is
// hidden or its picture frozen, and listens again on the first tick that
// shows what it hears. Allocates nothing.
void IdleTick(TunerApp& app);

// After a tap or command was handled: when the program is ready and active
// and no tick has presented for kStalePictureMs (capture is stalled and the
// ticks wait for frames that do not come), or the picture is frozen with a
// window to wait on (such ticks present nothing), presents the layers at
// once, so a moved slider, a new preset or an unfrozen picture shows
// without waiting for sound. Otherwise the next tick presents, as always.
void PresentAfterInput(TunerApp& app);

// One frame through the picture and the analysis: unless skipDrawing, fade
// the background and draw the scope (cyan when displayOnly, else magenta);
// unless displayOnly, the analysis path, each reported pitch reaching the
// scope delay and the view, and the stopwatch added to TunerTime.
void SndProc(TunerApp& app, const int16_t* samples, int count, bool displayOnly,
             bool skipDrawing);

// The strobe view, not frozen: moves the bands on by the time since the
// last strobe picture and draws them. False (nothing drawn) otherwise.
bool AnimateStrobe(TunerApp& app);

// Milliseconds since *stamp (wrapping), and *stamp restarted at now.
uint32_t ElapsedMs(uint32_t& stamp);
// Ticks of the tick count per second: 1000.
uint32_t TicksPerSecond();

}  // namespace qx
