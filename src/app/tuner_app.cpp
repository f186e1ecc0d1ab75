// Construction, start-up and shut-down of the application object.
#include "app/tuner_app.h"

#include <cstdio>
#include <new>
#include <string>

#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"
#include "app/frame_pipeline.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/preset_file.h"
#include "app/settings_io.h"
#include "app/tuning_control.h"
#include "audio/sndin.h"
#include "audio/sndout.h"
#include "host/app_window.h"
#include "os/printable_name.h"

namespace qx {

// Order matters: the application object points at the presenter.
Display gDisplay;
TunerApp gTunerApp(gDisplay);

TunerApp::TunerApp(Display& presenter)
    : display(&presenter),
      tunerView(background, overlay, presenter, static_cast<int8_t>(kLowestNote),
                static_cast<int8_t>(kHighestNote)),
      fftLog2(kFftLog2),
      frameLen(1 << kFftLog2) {
    overlay.pixels = nullptr;
    background.pixels = nullptr;
    phaseScope.target = &background;
}

namespace {

// One line on stderr, and a box while the window is still on the screen.
void ReportNotSaved(const Status& failure) {
    const std::string path = PrintableName(SettingsFilePath());
    char line[512];
    std::snprintf(line, sizeof line,
                  "cannot save the settings to %s: %s; the previous file is kept",
                  path.c_str(), failure.Message().c_str());
    std::fprintf(stderr, "quillorax: %s\n", line);
    std::fflush(stderr);
    const AppWindow* window = MainWindow();
    if (window != nullptr && window->Shown()) ShowMessage("Error", line);
}

template <typename T>
void Free(T*& p) {
    delete[] p;
    p = nullptr;
}

}  // namespace

int AllocBuffers(TunerApp& app, int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t n = static_cast<size_t>(app.frameLen);
    app.outBuf = new (std::nothrow) int16_t[static_cast<size_t>(app.outLen)];
    app.frameBuf = new (std::nothrow) int16_t[n];
    app.halfBuf = new (std::nothrow) int16_t[n]();
    app.sinceBuf = new (std::nothrow) int16_t[n];
    app.spectrumA = new (std::nothrow) int32_t[n];
    app.spectrumB = new (std::nothrow) int32_t[n];
    app.backgroundPixels = new (std::nothrow) uint16_t[pixels];
    app.overlayPixels = new (std::nothrow) uint16_t[pixels];
    try {
        app.analyzer = new FrameAnalyzer();
        app.analyzer->EnableHarmonicCheck(app.harmonicCheck);
    } catch (const std::bad_alloc&) {
        app.analyzer = nullptr;
    }
    if (app.outBuf && app.frameBuf && app.halfBuf && app.sinceBuf && app.spectrumA && app.spectrumB &&
        app.backgroundPixels && app.overlayPixels && app.analyzer) {
        return 0;
    }
    ReleaseBuffers(app);
    return kErrNoMemory;
}

void ReleaseBuffers(TunerApp& app) {
    Free(app.spectrumB);
    Free(app.spectrumA);
    Free(app.sinceBuf);
    Free(app.halfBuf);
    Free(app.frameBuf);
    Free(app.outBuf);
    Free(app.backgroundPixels);
    Free(app.overlayPixels);
    delete app.analyzer;
    app.analyzer = nullptr;
}

Status StartUp(TunerApp& app, int width, int height) {
    // A missing or unreadable record stays zero; the view supplies defaults.
    const Status loaded = LoadSettings(app.settings, Settings::kSize, kSettingsKeyName, kSettingsValueNumber);
    app.settingsReadError = loaded.Code();
    if (!loaded.IsOk()) {
        // Defaults over a file that is only unreadable would lose it for good.
        std::fprintf(stderr,
                     "quillorax: cannot read the settings in %s: %s; the file is kept as it is "
                     "and this session's settings will not be saved\n",
                     PrintableName(SettingsFilePath()).c_str(), loaded.Message().c_str());
        std::fflush(stderr);
    }
    // A reference beyond the record's range is kept beside it.
    if (app.reference == 0.0f) app.reference = LoadReference(app.settings.A4());
    // A row or named preset the record can name only by its nearest.
    if (app.presetChoice == 0) app.presetChoice = LoadPresetChoice(app.settings.PresetCommand(), app.tunerView.namedPresets);
    app.outLen = kOutLen;
    int code = AllocBuffers(app, width, height);
    if (code != 0) {
        ReportError("Cannot allocate enough memory.\n\nPlease quit some program and try again",
                    code, kNoMemoryAdvice);
        return Status(code, "not enough memory");
    }
    code = Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount);
    if (code != 0) {
        ReportError("Audio Input not available.\n\nQuillorax cannot start without Audio input.",
                    code, kNoCaptureAdvice);
        return Status(code, "no audio input (microphone) is available");
    }
    code = app.display->Init(width, height);
    if (code != 0) {
        // Capture stops before the box: nothing plays on behind it.
        app.display->Release();
        Sndin::Close();
        ReportError("Graphics: \n\nCannot allocate graphic resource.", code, kNoGraphicsAdvice);
        return Status(code, "no graphics surface");
    }
    InitModules(app, width, height);
    app.ready = 1;
    app.display->Present(&app.background, &app.overlay);
    return Status();
}

void InitModules(TunerApp& app, int width, int height) {
    const int result = Sndout::Open(app.waveOut, kOutputRate, kOutLen);
    app.sndoutOk = result == 0;
    if (!app.sndoutOk) {
        // Capture rests while the box is up, so a recording does not play
        // on unseen behind it; it listens again when the box is closed.
        const bool wasResting = Sndin::Resting();
        Sndin::Rest();
        ReportError("Audio output not available.\n\nTone Generation Feature disabled.", result,
                    kNoOutputAdvice);
        if (!wasResting) Sndin::Listen();
    }
    app.waitMs = 0;
    BuildTables();
    app.synth.Init(kOutputRate);
    app.background.init(width, height, app.backgroundPixels);
    app.overlay.init(width, height, app.overlayPixels);
    app.background.fadeRate = 60;
    app.tunerView.Setup(app.settings, width, height);
    if (app.reference != 0.0f) app.tunerView.SetReference(app.reference);
    if (app.presetChoice != 0) app.tunerView.SelectPreset(app.presetChoice);
    const SpiralPixel centre = app.tunerView.ScopeCentre();
    app.phaseScope.Init(centre.x, centre.y, 10);
    app.tunerView.RepaintAll();
    ElapsedMs(app.tunerStamp);
    app.totalFrames = 0;
    app.waitMs = 0;
    app.TunerTime = 0;
    app.nSndinRestart = 0;
    app.nSndinDrop = 0;
    app.nBlit = 0;
}

void ShutDown(TunerApp& app) {
    app.ready = 0;
    SaveSettingsNow(app);
    if (app.sndoutOk) Sndout::Close();
    app.sndoutOk = 0;
    app.display->Release();
    Sndin::Close();
    ReleaseBuffers(app);
}

void SaveSettingsNow(TunerApp& app) {
    if (app.settingsReadError != 0) return;  // said at start-up
    app.tunerView.StoreSettings(app.settings);
    const Status saved = SaveSettings(app.settings, Settings::kSize, kSettingsKeyName, kSettingsValueNumber);
    if (!saved.IsOk()) {
        ReportNotSaved(saved);
        app.settingsNotSaved = true;
        return;
    }
    SaveReference(app.tunerView.tracker.a4);
    // Which row or named preset, where the record names only the nearest
    // of its own presets.
    const Status chosen = SavePresetChoice(app.tunerView.ChosenPreset(), app.tunerView.namedPresets);
    if (!chosen.IsOk() && chosen.Code() != kChoiceKept) {
        std::fprintf(stderr, "quillorax: the preset chosen could not be saved: %s\n", chosen.Message().c_str());
    }
}

}  // namespace qx
