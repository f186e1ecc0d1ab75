// The application's capture stream: open, frames, restarts and statistics.
#include "audio/sndin.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "audio/sndin_device.h"

namespace qx {
namespace {

void ReportToStderr(const char* message, int32_t code) {
    std::fprintf(stderr, "Error: %s\n\nCode = %ld\n", message, static_cast<long>(code));
}

struct SndinState {
    SndinDevice device;
    int sampleRate = 0;
    int samplesPerBuffer = 0;
    int bufferCount = 0;
    unsigned ringSamples = 0;
    bool initialised = false;
    bool resumeFailureReported = false;  // never cleared once set
    bool resting = false;                // closed by Rest until Listen or Resume
    ErrorReport report = ReportToStderr;

    // Written by the capture thread's notify, read by FormatStats.
    std::atomic<int32_t> nSndinOverflow{0};
    std::atomic<bool> delivered{false};  // a buffer was stored since the last start
    uint32_t starts = 0;
    int32_t totalSndin = 0;  // samples copied out by ReadFrame
    int32_t Dump = 0;
};

SndinState& State() {
    static SndinState state;
    return state;
}

void OnNotify(int code) {
    if (code == kSndinDropped) State().nSndinOverflow.fetch_add(1, std::memory_order_relaxed);
    if (code == kSndinStored) State().delivered.store(true, std::memory_order_relaxed);
}

// The first failure to start again is said; later ones are not.
void ReportResumeFailure(SndinState& s) {
    if (s.resumeFailureReported) return;
    s.resumeFailureReported = true;
    s.report("waveIn resume failed", s.device.LastError());
}

int ConfigureAndStart(SndinState& s) {
    s.device.Configure(OnNotify, SndinDevice::kNormalPriority,
                       static_cast<uint16_t>(s.bufferCount), s.samplesPerBuffer * 2, 1,
                       static_cast<uint32_t>(s.sampleRate), 16);
    s.starts += 1;
    // No capture thread runs here, so nothing can store a buffer meanwhile.
    s.delivered.store(false, std::memory_order_relaxed);
    return s.device.Start();
}

// Starts capture again after a stop; only the first failure is said.
void StartAgain(SndinState& s) {
    s.device.ClearLastError();
    if (ConfigureAndStart(s)) return;
    ReportResumeFailure(s);
}

}  // namespace

namespace Sndin {

void UseWaveIn(WaveIn* device) { State().device.SetHost(device); }

void SetErrorReport(ErrorReport report) { State().report = report ? report : ReportToStderr; }

int Open(int sampleRate, int samplesPerBuffer, int bufferCount) {
    SndinState& s = State();
    s.sampleRate = sampleRate;
    s.samplesPerBuffer = samplesPerBuffer;
    s.bufferCount = bufferCount;
    s.ringSamples = static_cast<unsigned>(samplesPerBuffer) * static_cast<unsigned>(bufferCount);
    s.resting = false;
    s.nSndinOverflow.store(0, std::memory_order_relaxed);
    s.totalSndin = 0;
    s.Dump = 0;
    s.device.Stop();
    if (!ConfigureAndStart(s)) return kNoCapture;
    s.initialised = true;
    return 0;
}

void Suspend() {
    SndinState& s = State();
    if (s.initialised) s.device.Stop();
}

void Resume() {
    SndinState& s = State();
    if (!s.initialised) return;
    s.resting = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kResumePauseMs));
    StartAgain(s);
}

void Rest() {
    SndinState& s = State();
    if (!s.initialised || s.resting) return;
    s.resting = true;
    s.device.Stop();
}

void Listen() {
    SndinState& s = State();
    if (!s.initialised || !s.resting) return;
    s.resting = false;
    StartAgain(s);
}

bool Resting() { return State().resting; }

void Reopen() {
    SndinState& s = State();
    if (!s.initialised) return;
    s.resting = false;
    s.device.Stop();
    StartAgain(s);
}

uint32_t Starts() { return State().starts; }

bool Delivered() { return State().delivered.load(std::memory_order_relaxed); }

const char* SourceName() {
    const WaveIn* host = State().device.Host();
    return host != nullptr ? host->SourceName() : "";
}

void Close() {
    SndinState& s = State();
    if (s.initialised) s.device.Stop();
}

bool ReadFrame(int16_t* out, int count) {
    SndinState& s = State();
    if (!s.initialised) return true;
    if (count < 0) return false;
    const uint32_t bytes = static_cast<uint32_t>(count) * 2;
    if (s.device.AvailableBytes() < bytes) return false;
    if (!s.device.Read(reinterpret_cast<uint8_t*>(out), bytes)) return false;
    // The counter wraps by design after 2^31 samples (about 54 hours);
    // signed addition would overflow, so the sum is taken modulo 2^32.
    s.totalSndin = static_cast<int32_t>(static_cast<uint32_t>(s.totalSndin) +
                                        static_cast<uint32_t>(count));
    return true;
}

bool PeekUnread(int16_t* out, int count) {
    SndinState& s = State();
    if (!s.initialised || count < 0) return false;
    return s.device.Peek(reinterpret_cast<uint8_t*>(out), static_cast<uint32_t>(count) * 2) != 0;
}

unsigned FillPercent() {
    SndinState& s = State();
    if (s.ringSamples == 0) return 0;
    return (s.device.AvailableBytes() / 2 * 100) / s.ringSamples;
}

unsigned AvailableSamples() { return State().device.AvailableBytes() / 2; }

int SampleRate() { return State().sampleRate; }

void FormatStats(char* text, std::size_t size) {
    if (!text || size == 0) return;
    const SndinState& s = State();
    if (!s.initialised) {
        std::snprintf(text, size, "Audio input not open");
        return;
    }
    std::snprintf(text, size, "nSndinOverflow = %ld\ntotalSndin = %d\n\nDump = %d",
                  static_cast<long>(s.nSndinOverflow.load(std::memory_order_relaxed)),
                  s.totalSndin, s.Dump);
}

}  // namespace Sndin
}  // namespace qx
