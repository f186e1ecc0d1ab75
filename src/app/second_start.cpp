// Applying a later start's options in the running tuner, as its menus would.
#include "app/second_start.h"

#include <filesystem>
#include <system_error>

#include "app/input_control.h"
#include "app/main_window.h"
#include "app/tuner_app.h"
#include "app/tuning_control.h"
#include "app/preset_file.h"
#include "app/view_choice.h"
#include "host/app_window.h"
#include "os/printable_name.h"
#include "tuner/presets.h"
#include "resources/command_table.h"

namespace qx {
namespace {

std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    return failed ? path : absolute.string();
}

}  // namespace

std::string FirstStartOnlyOptions(const TunerOptions& options) {
    std::vector<const char*> given;
    if (!options.input.empty()) given.push_back("--input");
    if (options.scale != 0) given.push_back("--scale");
    if (options.stats) given.push_back("--stats");
    if (options.classic) given.push_back("--classic");
    // The feed writes to the first start's own output; the log is opened once.
    if (options.feed) given.push_back("--feed");
    if (!options.osc.empty()) given.push_back("--osc");
    if (!options.log.empty()) given.push_back("--log");
    std::string text;
    for (size_t i = 0; i < given.size(); ++i) {
        if (i > 0) text += i + 1 == given.size() ? " and " : ", ";
        text += given[i];
    }
    return text;
}

std::vector<std::string> HandOverWords(const std::vector<std::string>& words) {
    std::vector<std::string> out = words;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == "--scala" || out[i] == "--kbm") {
            out[i + 1] = Absolute(out[i + 1]);
            ++i;
        }
    }
    return out;
}

std::string ApplyHandOver(const std::vector<std::string>& words, TunerApp& app, InputControl& input,
                          TuningControl& tuning) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    static char program[] = "quillorax";
    argv.push_back(program);
    for (std::string& word : copy) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    TunerOptions options;
    std::string error;
    if (ParseTunerArgs(static_cast<int>(copy.size()) + 1, argv.data(), options, error) != kExitOk) return error;
    const std::string firstOnly = FirstStartOnlyOptions(options);
    if (!firstOnly.empty()) return firstOnly + " can be given only to a first start";
    // The preset by this tuner's own names (its custom presets among them).
    int presetCommand = 0;
    if (!options.preset.empty()) {
        presetCommand = PresetCommandOf(options.preset.c_str(), app.tunerView.namedPresets);
        if (presetCommand == 0) {
            return std::string("--preset must be one of ") + kPresetNames + " or a custom preset's name, not '" +
                   PrintableName(options.preset) + "'";
        }
    }
    // The input first: a refusal there leaves everything else as it was.
    if (options.deviceGiven || options.gainGiven) {
        const std::string refused = input.Choose(options.deviceGiven ? &options.device : nullptr,
                                                 options.gainGiven ? &options.gain : nullptr);
        if (!refused.empty()) return refused;
    }
    tuning.Apply(options.tuning);
    // The preset and the view as their items send them: through the main
    // loop, to whichever part answers each (the list of presets, the view).
    const auto choose = [](int command) {
        WindowMessage m;
        m.kind = WindowMessageKind::kCommand;
        m.command = command;
        if (MainWindow() != nullptr) MainWindow()->Post(m);
    };
    if (presetCommand != 0) choose(presetCommand);
    if (options.viewGiven) {
        choose(options.view == ViewMode::Strobe  ? commands::kViewStrobe
               : options.view == ViewMode::Trace ? commands::kViewTrace
                                                 : commands::kViewSpiral);
    }
    TunerView& view = app.tunerView;
    if (options.lockedNote != kNoLock) {
        view.LockTo(SoundingLock(options.lockedNote, view.tuning.Choice().transpose));
        CheckToolButton(commands::kLockNote, view.lockedNote != kNoLock);
    }
    // --chromatic reads chromatically from now on in this run, as at a first
    // start; the remembered choice stays.
    if (options.chromatic) view.SetNearestString(false);
    if (app.ready) app.display->Present(&app.background, &app.overlay);
    return std::string();
}

}  // namespace qx
