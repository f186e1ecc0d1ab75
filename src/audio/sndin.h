// The application's single capture stream: 16-bit mono frames for the analysis.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/wave_in.h"
#include "base/status.h"

namespace qx {

// How a module reports a failure to the user: the message and its code.
// The application installs its error box; see Sndin::SetErrorReport.
using ErrorReport = void (*)(const char* message, int32_t code);

// One module-wide capture stream on one SndinDevice. Open starts it; the
// main loop takes frames with ReadFrame, discards frames while FillPercent
// is above 70, and after half a second without a frame calls Suspend then
// Resume. Every operation runs on the main thread and takes the device's
// lock at most once; ReadFrame copies one frame and allocates nothing.
// The overflow counter is written by the capture thread and read here.
namespace Sndin {

constexpr int kSampleRate = 11025;
constexpr int kBufferSamples = 367;  // 734 bytes, about 33.3 ms
constexpr int kBufferCount = 30;     // a ring of 11010 samples, just under a second
constexpr int kResumePauseMs = 500;
using ::qx::kNoCapture;             // Open's result when capture is unavailable
constexpr std::size_t kStatsSize = 96;

// The host device that Open and Resume use (not owned; it must outlive
// Close). Ignored while capture runs. Without one, Open returns kNoCapture.
void UseWaveIn(WaveIn* device);

// The report used when a resume fails; null restores the default, which
// writes the message and code to stderr.
void SetErrorReport(ErrorReport report);

// Configures and starts capture: 0, or kNoCapture on failure.
int Open(int sampleRate, int samplesPerBuffer, int bufferCount);

// After Open: stop capture (counters kept) / reopen it after kResumePauseMs.
// The first resume that fails is reported as "waveIn resume failed" with the
// device's error code; later failures are not.
void Suspend();
void Resume();
void Close();

// Stops listening, for a tuner that will show nothing of what it hears
// (paused, hidden): the device is closed, which ends every thread's
// wake-ups and frees the microphone, and what was unread is forgotten.
// Listen opens it again at once (without Resume's pause), so reading goes
// on with fresh samples; a failure is reported as Resume's is. No counter
// moves. Resume ends a rest too.
void Rest();
void Listen();
bool Resting();

// After Suspend: opens capture again at once (no pause), reporting a
// failure as Resume does. For a caller that keeps its own pace between
// restarts (the stall rule's back-off).
void Reopen();
// Starts tried since the program began (Open, Resume, Listen, Reopen and a
// device choice alike), so a reader can tell that capture was opened anew.
uint32_t Starts();
// Capture stored samples since its last start. Set by the capture thread.
bool Delivered();
// The printable name of the device capture listens to; "" when unknown.
const char* SourceName();

// Copies count samples to out: true when copied, or when capture was never
// opened (out untouched); false when fewer than count samples are buffered
// or nothing has arrived since the last start.
bool ReadFrame(int16_t* out, int count);

// Copies the first count unread samples to out and leaves them unread:
// true when copied; false when fewer are buffered, nothing has arrived
// since the last start, or capture was never opened.
bool PeekUnread(int16_t* out, int count);

unsigned FillPercent();       // buffered samples * 100 / ring samples, truncated
unsigned AvailableSamples();
int SampleRate();

// The statistics text, at most `size` bytes with the terminating zero.
void FormatStats(char* text, std::size_t size);

}  // namespace Sndin
}  // namespace qx
