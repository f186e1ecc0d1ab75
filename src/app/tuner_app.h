// The application object: every subsystem by value, every buffer, the run flags and counters.
#pragma once

#include <cstdint>

#include "analysis/notes.h"
#include "render/phase_scope.h"
#include "audio/stall_rule.h"
#include "audio/synth.h"
#include "render/blit_buf.h"
#include "base/status.h"
#include "render/display.h"
#include "tuner/settings.h"
#include "tuner/tuner_view.h"

namespace qx {

class FrameAnalyzer;
class LiveFeed;
class WaveOut;

// TunerApp: the one application record. Static construction only wires the
// parts together (no allocation, no device); StartUp reads the settings,
// allocates every buffer once and opens the devices; ShutDown saves the
// settings and releases everything in the reverse order of use. Nothing is
// allocated between the two. User-interface thread only; the capture thread
// and the audio thread never see this record.
//
// The fields up to overlayPixels are the application's core, in the
// order start-up fills them. After them come: the analysis path that --analyze shares (it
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
    uint32_t TunerTime = 0;  // wraps after 49.7 days, never overflows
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
    uint32_t presentedMs = 0;            // tick count of the last picture a tick presented
    uint32_t strobeStamp = 0;            // tick count of the last strobe picture
    int32_t strobePictures = 0;          // strobe pictures drawn (--stats)
    int settingsReadError = 0;           // errno of a record file that could not be read: kept, not saved
    bool settingsNotSaved = false;       // a save failed and was said: the tuner then exits 1
    float reference = 0.0f;              // A4 to set after the view's setup (390..490 Hz); 0: the record's
    int presetChoice = 0;                // preset to select after the view's setup; 0: the record's
    bool presetsKept = false;            // the "presets" file could not be read: kept, never written
    bool holdTone = false;               // "Hold tone": a tapped note sounds until tapped again
    int8_t heldNote = -1;                // the note held, or -1
    uint32_t heldTone = 0;               // its tone handle
    StallRule stall;                     // when a silent capture is restarted, and said
    uint32_t seenStarts = 0;             // Sndin::Starts() when the stall rule last heard of an open
    LiveFeed* feed = nullptr;            // not owned; null: no --feed or --osc
    int16_t* sinceBuf = nullptr;         // the samples come since the last frame, for the onset's preview
    unsigned previewed = 0;              // how many of them the last preview read; 0 after a frame
    double previewEnd = -1.0;            // the view's time of a preview shown since the last frame; -1: none

    explicit TunerApp(Display& display);
    TunerApp(const TunerApp&) = delete;
    TunerApp& operator=(const TunerApp&) = delete;
};

constexpr int kOutLen = 4410;      // synthesizer block: 200 ms at 22050 Hz
constexpr int kOutputRate = 22050;

// The single presenter and the single application object, built by static
// initialisation in this order.
extern Display gDisplay;
extern TunerApp gTunerApp;

// Settings, buffers, capture, display, then InitModules; sets `ready` and
// presents the first picture. Ok, or, after the failing step's box, its
// code (kErrNoMemory, kNoCapture, kErrNoGraphics) and a few words for the
// terminal's line.
Status StartUp(TunerApp& app, int width, int height);
// Every buffer or none: 0, or 5 with all pointers null again.
int AllocBuffers(TunerApp& app, int width, int height);
// Output, tables, synthesizer, layers, view and scope; zeroes the counters.
void InitModules(TunerApp& app, int width, int height);
// Saves the settings, closes output, display and capture, frees the buffers.
// A failed save is said once, on stderr and, while the window is shown, in
// a box; a record that could not be read at start-up is left as it is.
void ShutDown(TunerApp& app);
// Only the save of ShutDown: the view's state into the record, the record
// into the store, a failure said. For endings that cannot shut down.
void SaveSettingsNow(TunerApp& app);
// Frees whatever AllocBuffers obtained (each once) and nulls the pointers.
void ReleaseBuffers(TunerApp& app);

}  // namespace qx
