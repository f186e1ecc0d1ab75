// The tuner's main entry: the host pieces wired to the application object.
#include "app/tuner_command.h"

#include <cstdio>
#include <memory>

#include "app/diagnostics.h"
#include "app/input_control.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/tuner_app.h"
#include "audio/sndin.h"
#include "platform/app_window.h"
#include "platform/file_wave_in.h"
#include "platform/help_viewer.h"
#include "platform/idle_timer.h"
#include "platform/sdl_wave_in.h"
#include "platform/sdl_wave_out.h"
#include "platform/single_instance.h"

namespace qx {
namespace {

AppWindow* gWindow = nullptr;  // the window an idle tick waits on
void WaitForWindowMessage(int ms) {
    if (gWindow != nullptr) gWindow->WaitMessage(ms);
}

// Undoes the wiring on every way out, so no global keeps a pointer to a
// device or window that has gone.
struct Wiring {
    ~Wiring() {
        Sndin::UseWaveIn(nullptr);
        Sndin::SetErrorReport(nullptr);
        gDisplay.SetHost(nullptr);
        gTunerApp.waveOut = nullptr;
        gTunerApp.resetIdleTimer = nullptr;
        gTunerApp.waitForMessage = nullptr;
        gWindow = nullptr;
        AttachMainWindow(nullptr, nullptr);
        SetHelpViewer(nullptr);
    }
};

}  // namespace

int RunTuner(const TunerOptions& options, const ManualLocation& manual) {
    // The input is checked first: a bad file is a command-line error, and
    // it must not take the single-instance lock or open a window.
    std::unique_ptr<FileWaveIn> file;
    std::unique_ptr<SdlWaveIn> microphone;
    WaveIn* input = nullptr;
    GainStage* gain = nullptr;
    if (!options.input.empty()) {
        file = std::make_unique<FileWaveIn>();
        if (!file->Load(options.input.c_str(), Sndin::kSampleRate)) {
            std::fprintf(stderr, "quillorax: %s\n", file->Error().c_str());
            return 1;
        }
        input = file.get();
        gain = &file->Gain();
    } else {
        microphone = std::make_unique<SdlWaveIn>();
        input = microphone.get();
        gain = &microphone->Gain();
    }
    // The same gain stage as --analyze uses; --classic has none. The device
    // and the gain are the remembered ones unless the command line says.
    const InputChoice remembered = LoadInputChoice();
    gain->Set(options.classic ? GainSetting::Off() : options.gainGiven ? options.gain : remembered.gain);
    if (microphone) microphone->PreferDevice(options.deviceGiven ? options.device : remembered.device);

    SingleInstance instance;
    if (!instance.Acquire()) return 0;  // the first one was asked to come forward

    AppWindow window;
    if (window.Open(options.scale) != 0) {
        std::fprintf(stderr, "quillorax: cannot open the window (is there a display?)\n");
        return 1;
    }
    TunerApp& app = gTunerApp;
    SdlWaveOut speaker;
    HelpViewer help(manual.dataDir, manual.sourceDir);
    Wiring wiring;
    window.AttachSingleInstance(&instance);
    AttachMainWindow(&window, &app);
    SetHelpViewer(&help);
    gDisplay.SetHost(window.Host());
    Sndin::UseWaveIn(input);
    Sndin::SetErrorReport(ReportError);
    app.waveOut = &speaker;
    app.resetIdleTimer = ResetIdleTimer;
    gWindow = &window;
    app.waitForMessage = WaitForWindowMessage;
    // The analysis's later addition, as --analyze runs it; --classic has none.
    app.harmonicCheck = !options.classic;

    InputControl inputControl(window, *gain, microphone.get(), options.classic);
    inputControl.Attach();

    const int width = window.PictureWidth();
    const int height = window.PictureHeight();
    const int failed = StartUp(app, width, height);
    if (failed != 0) {
        // Reported in its box; a terminal hears it too. The
        // settings stay as stored.
        ReleaseBuffers(app);
        std::fprintf(stderr, "quillorax: cannot start: %s (code %d)\n",
                     failed == Sndin::kNoCapture ? "no audio input (microphone) is available"
                     : failed == kErrNoMemory     ? "not enough memory"
                                                  : "no graphics surface",
                     failed);
        return 0;
    }
    inputControl.ReportFallback();
    const int code = RunMainLoop(app, window, &inputControl);
    if (options.stats) PrintExitStats(app, stderr);
    return code;
}

}  // namespace qx
