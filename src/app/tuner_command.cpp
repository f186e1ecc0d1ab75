// The tuner's main entry: the host pieces wired to the application object.
#include "app/tuner_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/diagnostics.h"
#include "app/input_control.h"
#include "app/live_feed.h"
#include "app/session_log.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/menu_ticks.h"
#include "app/message_box.h"
#include "app/preset_control.h"
#include "app/preset_file.h"
#include "app/reference_tone.h"
#include "app/second_start.h"
#include "app/settings_io.h"
#include "app/tuner_app.h"
#include "app/view_choice.h"
#include "app/tuning_control.h"
#include "audio/sndin.h"
#include "host/app_window.h"
#include "host/idle_timer.h"
#include "host/library_messages.h"
#include "host/sdl_capture_devices.h"
#include "host/sdl_wave_in.h"
#include "host/sdl_wave_out.h"
#include "media/file_wave_in.h"
#include "os/help_viewer.h"
#include "os/printable_name.h"
#include "os/single_instance.h"
#include "tuning/transposition.h"
#include "host/exit_signals.h"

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

// Set while the main loop runs: an exit() from inside a library (Xlib ends
// the process this way when the X server goes away) still saves.
bool gLoopRunning = false;

void SaveIfTheLoopWasCutShort() {
    // ShutDown clears `ready` before its own save.
    if (!gLoopRunning || !gTunerApp.ready) return;
    gLoopRunning = false;
    SaveSettingsNow(gTunerApp);
    // The rest of the exit would close devices behind the back of threads
    // that still run (the capture thread may then never be joined): with
    // the settings safe, the process ends here, with the library's code.
    std::fflush(nullptr);
    std::_Exit(1);
}

// A remembered choice that is there but cannot be read: the default is
// used, and the user hears why once.
void SayUnreadChoice(const Status& failure) {
    if (failure.IsOk()) return;
    std::fprintf(stderr, "quillorax: cannot read %s; the default is used\n", failure.Message().c_str());
}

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
        const Status loaded = file->Load(options.input.c_str(), Sndin::kSampleRate);
        if (!loaded.IsOk()) {
            std::fprintf(stderr, "quillorax: %s\n", loaded.Message().c_str());
            return kExitFile;
        }
        input = file.get();
        gain = &file->Gain();
    } else {
        microphone = std::make_unique<SdlWaveIn>();
        input = microphone.get();
        gain = &microphone->Gain();
    }
    // The feed's --osc host is resolved now: one it cannot reach is a
    // command-line error too. Its writer thread starts here.
    LiveFeed feed;
    if (options.feed || !options.osc.empty()) {
        const Status opened = feed.Open(options.feed, options.osc);
        if (!opened.IsOk()) {
            std::fprintf(stderr, "quillorax: --osc %s: %s\n", PrintableName(options.osc).c_str(),
                         opened.Message().c_str());
            return kExitUsage;
        }
    }
    // Every ending that can run code goes through the shut-down and saves.
    InstallExitSignals();
    SingleInstance instance;
    // A later start hands its options to the running tuner, which applies
    // them; those that only a first start can take are not handed over.
    const std::string firstOnly = FirstStartOnlyOptions(options);
    const SingleInstance::Result held =
        instance.Acquire(firstOnly.empty() ? HandOverWords(options.words) : std::vector<std::string>());
    if (held == SingleInstance::Result::kRaised) {
        if (firstOnly.empty()) return kExitOk;  // the first one came forward and took the options
        std::fprintf(stderr, "quillorax: Quillorax is already running, and %s can be given only to a first start\n",
                     firstOnly.c_str());
        return kExitFile;
    }
    if (held == SingleInstance::Result::kRefused) {
        std::fprintf(stderr, "quillorax: the running Quillorax could not apply the options: %s\n",
                     instance.Error().Message().c_str());
        return kExitFile;
    }
    if (held != SingleInstance::Result::kFirst) {
        std::fprintf(stderr, "quillorax: %s\n", instance.Error().Message().c_str());
        return instance.Error().Code();
    }
    if (!instance.Warning().IsOk()) std::fprintf(stderr, "quillorax: %s\n", instance.Warning().Message().c_str());
    // Only the instance that holds the lock touches the store.
    const Status tidied = TidySettingsStore();
    if (!tidied.IsOk()) {
        std::fprintf(stderr, "quillorax: the settings of an earlier version could not be moved to %s: %s\n",
                     PrintableName(SettingsFilePath()).c_str(), tidied.Message().c_str());
    }

    // The named presets, and the one to start with: --preset's, else the
    // one remembered beside the record while the record still agrees.
    // A damaged file is said once here and kept.
    const Status presetsRead = LoadNamedPresets(gTunerApp.tunerView.namedPresets);
    gTunerApp.presetsKept = !presetsRead.IsOk();
    if (gTunerApp.presetsKept) {
        std::fprintf(stderr, "quillorax: cannot read the custom presets in %s; the file is kept as it is and new presets are not saved\n",
                     presetsRead.Message().c_str());
    }
    if (!options.preset.empty()) {
        gTunerApp.presetChoice = PresetCommandOf(options.preset.c_str(), gTunerApp.tunerView.namedPresets);
        if (gTunerApp.presetChoice == 0) {
            std::fprintf(stderr, "quillorax: --preset must be one of %s or a custom preset's name, not '%s' (see quillorax --help)\n",
                         kPresetNames, PrintableName(options.preset).c_str());
            return kExitUsage;
        }
    }

    // The same gain stage as --analyze uses; --classic has none. The device
    // and the gain are the remembered ones unless the command line says.
    Status unread;
    const InputChoice remembered = LoadInputChoice(&unread);
    SayUnreadChoice(unread);
    gain->Set(options.classic ? GainSetting::Off() : options.gainGiven ? options.gain : remembered.gain);
    if (microphone) microphone->PreferDevice(options.deviceGiven ? options.device : remembered.device);

    AppWindow window;
    const Status opened = window.Open(options.scale);
    if (!opened.IsOk()) {
        std::fprintf(stderr, "quillorax: cannot open the window: %s\n", opened.Message().c_str());
        return kExitFile;
    }
    if (options.scale > 0 && window.Scale() < options.scale) {
        std::fprintf(stderr, "quillorax: --scale %d does not fit the screen; using %d\n", options.scale,
                     window.Scale());
    }
    TunerApp& app = gTunerApp;
    SdlWaveOut speaker;
    HelpViewer help(manual.dataDir, manual.sourceDir);
    Wiring wiring;
    window.AttachSingleInstance(&instance);
    AttachMainWindow(&window, &app);
    UseStateTicks(window.Menu(), app);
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

    std::unique_ptr<SdlCaptureDevices> devices;
    if (microphone) devices = std::make_unique<SdlCaptureDevices>(*microphone);
    InputControl inputControl(window, *gain, devices.get(), options.classic);
    inputControl.Attach();
    // The view as remembered (the command line's for this run only) and the
    // lock, before the first picture is drawn.
    if (options.viewGiven) {
        app.tunerView.mode = options.view;
    } else {
        app.tunerView.mode = LoadViewChoice(&unread);
        SayUnreadChoice(unread);
    }
    AddViewItems(window.Menu(), app.tunerView.mode, options.lockedNote != kNoLock);
    // The reading as remembered; --chromatic and --classic read every pitch
    // chromatically for this run, and --classic keeps the 5-cent white.
    ReadingChoice reading = LoadReadingChoice();
    if (options.chromatic || options.classic) reading.nearestString = false;
    if (options.classic) reading.inTuneCents = 5;
    app.tunerView.SetNearestString(reading.nearestString);
    app.tunerView.SetInTuneBand(static_cast<float>(reading.inTuneCents) / 100.0f);
    AddReadingItems(window.Menu(), reading);
    AddHoldToneItem(window.Menu(), app.holdTone);
    window.RepaintMenuBar();

    // The remembered tuning, with what the command line gives in its place.
    const TuningOptions& given = options.tuning;
    TuningChoice tuning = LoadTuningChoice(&unread);
    SayUnreadChoice(unread);
    LayTuningOptions(given, tuning);
    app.tunerView.tuning.Set(tuning);
    app.tunerView.lockedNote = SoundingLock(options.lockedNote, tuning.transpose);
    // The practice outputs: the feed's readings and notes, the session log.
    SessionLog log;
    if (!options.log.empty()) log.Open(options.log, &app.tunerView.clock, stderr);
    NoteTee notes(feed.IsOpen() ? &feed : nullptr, options.log.empty() ? nullptr : &log);
    app.tunerView.history.listener = &notes;
    app.feed = feed.IsOpen() ? &feed : nullptr;
    app.reference = given.a4;  // 0: the remembered one
    TuningControl tuningControl(window, app);
    PresetControl presetControl(window, app);

    const int width = window.PictureWidth();
    const int height = window.PictureHeight();
    const Status started = StartUp(app, width, height);
    if (!started.IsOk()) {
        // Reported in its box; a terminal hears it too. The
        // settings stay as stored.
        ReleaseBuffers(app);
        // The sound library's last word, which it was kept from printing, says why.
        const std::string why = started.Code() == kNoCapture ? LastLibraryMessage() : std::string();
        std::fprintf(stderr, "quillorax: cannot start: %s (code %d%s%s)\n", started.Message().c_str(),
                     started.Code(), why.empty() ? "" : "; ", PrintableName(why).c_str());
        return kExitFile;  // a tuner that could not start did not succeed
    }
    inputControl.ReportFallback();
    presetControl.Attach(app.presetsKept);
    if (app.presetsKept) {
        const std::string text = "The custom presets cannot be read: " + presetsRead.Message() +
                                 ".\n\nThe file is kept as it is; new presets are not saved until it is mended.";
        ShowMessage("Presets", text.c_str());
    }
    tuningControl.Attach();  // its items show the reference StartUp set
    // From now on a later start's options are applied here.
    instance.SetWordsHandler([&](const std::vector<std::string>& words) {
        return ApplyHandOver(words, app, inputControl, tuningControl);
    });
    static const bool registered = std::atexit(SaveIfTheLoopWasCutShort) == 0;
    gLoopRunning = registered;
    const int code = RunMainLoop(app, window, &inputControl, &tuningControl, &presetControl);
    gLoopRunning = false;
    instance.SetWordsHandler(nullptr);
    // The note still sounding at the end is a note too.
    app.tunerView.history.Finish(app.tunerView.Practice());
    app.tunerView.history.listener = nullptr;
    app.feed = nullptr;
    feed.Close();
    if (options.stats) {
        std::fprintf(stderr, "quillorax: renderer %s\n", window.RendererName());
        PrintExitStats(app, stderr);
    }
    if (options.stats && (options.feed || !options.osc.empty())) {
        std::fprintf(stderr, "quillorax: feed lines sent %llu, lost %llu\n",
                     static_cast<unsigned long long>(feed.Written()), static_cast<unsigned long long>(feed.Lost()));
    }
    // Settings that could not be saved (said in their line) are a failure.
    return code == kExitOk && app.settingsNotSaved ? kExitFile : code;
}

}  // namespace qx
