// The application object: every subsystem by value, every buffer, the run flags and counters.
#pragma once

#include <cstdint>

#include "analysis/notes.h"
#include "audio/phase_scope.h"
#include "audio/synth.h"
#include "render/blit_buf.h"
#include "render/display.h"
#include "tuner/settings.h"
#include "tuner/tuner_view.h"

namespace qx {

class FrameAnalyzer;
class WaveOut;

// TunerApp: the one application record. Static construction only wires the
// parts together (no allocation, no device); StartUp reads the settings,
// allocates every buffer once and opens the devices; ShutDown saves the
// settings and releases everything in the reverse order of use. Nothing is
// allocated between the two. User-interface thread only; the capture thread
// and the audio thread never see this record.
//
// The fields up to overlayPixels are the original record, in its order.
// The host adds, after them: the analysis path that --analyze shares (it
// keeps its own companion frame and spectra, so SndProc and the analyzer
// cannot drift apart) with its optional harmonic check, the output device
// that InitModules opens, the platform's idle-timer reset, and the times
// that --stats reports.
struct TunerApp {
    BlitBuf overlay;
    BlitBuf background;
    Display* display;
    Synth synth;
    TunerView tunerView;
    PhaseScope phaseScope;
    uint32_t tunerStamp = 0;
    Settings settings{};
    uint8_t ready = 0;
    uint8_t inactive = 0;
    uint8_t sndoutOk = 0;
    int32_t fftLog2;
    int32_t frameLen;
    int32_t waitMs = 0;
    int32_t outLen = 0;
    int32_t TunerTime = 0;
    int32_t totalFrames = 0;
    int32_t nBlit = 0;
    int32_t nSndinRestart = 0;
    int32_t nSndinDrop = 0;
    int16_t* frameBuf = nullptr;
    int16_t* halfBuf = nullptr;
    int16_t* outBuf = nullptr;
    int32_t* spectrumA = nullptr;
    int32_t* spectrumB = nullptr;
    uint16_t* backgroundPixels = nullptr;
    uint16_t* overlayPixels = nullptr;

    // Host additions.
    FrameAnalyzer* analyzer = nullptr;   // owned; made by AllocBuffers
    WaveOut* waveOut = nullptr;          // not owned; null: no tone output
    void (*resetIdleTimer)() = nullptr;  // null: nothing to reset
    // Sleeps until a window message is waiting or the milliseconds have
    // passed; null: the idle tick sleeps its fixed time instead.
    void (*waitForMessage)(int ms) = nullptr;
    bool harmonicCheck = false;          // the analysis's later addition; off: the classic chain
    uint64_t analysisNs = 0;             // summed time of the analysis itself (--stats)
    uint64_t viewNs = 0;                 // summed time of the view updates it caused

    explicit TunerApp(Display& display);
    TunerApp(const TunerApp&) = delete;
    TunerApp& operator=(const TunerApp&) = delete;
};

constexpr int kOutLen = 4410;      // synthesizer block: 200 ms at 22050 Hz
constexpr int kOutputRate = 22050;
constexpr int kErrNoMemory = 5;

// The single presenter and the single application object, built by static
// initialisation in this order.
extern Display gDisplay;
extern TunerApp gTunerApp;

// Settings, buffers, capture, display, then InitModules; sets `ready` and
// presents the first picture. 0, or the failing step's code after its box.
int StartUp(TunerApp& app, int width, int height);
// Every buffer or none: 0, or 5 with all pointers null again.
int AllocBuffers(TunerApp& app, int width, int height);
// Output, tables, synthesizer, layers, view and scope; zeroes the counters.
void InitModules(TunerApp& app, int width, int height);
// Saves the settings, closes output, display and capture, frees the buffers.
void ShutDown(TunerApp& app);
// Frees whatever AllocBuffers obtained (each once) and nulls the pointers.
void ReleaseBuffers(TunerApp& app);

}  // namespace qx
