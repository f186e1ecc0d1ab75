// CommandTick: each group of stateful items and the state its tick shows.
#include "app/menu_ticks.h"

#include "app/preset_control.h"
#include "app/tuner_app.h"
#include "app/tuning_control.h"
#include "app/view_choice.h"
#include "resources/command_table.h"
#include "tuner/presets.h"

namespace qx {
namespace {

MenuTick On(bool on) { return on ? MenuTick::kOn : MenuTick::kOff; }

// The preset the view runs: a stored command that names none runs Guitar.
int ActivePreset(const TunerView& view) {
    return IsPresetCommand(view.presetCommand) ? view.presetCommand : commands::kGuitar;
}

}  // namespace

MenuTick CommandTick(const TunerApp& app, int command) {
    const TunerView& view = app.tunerView;
    // A preset of the list keeps one of the record's presets in presetCommand for the
    // record; that one's item is not the preset in use then.
    const bool listPreset = view.presetRow >= 0 || view.namedPreset >= 0;
    if (IsPresetCommand(command)) return On(!listPreset && command == ActivePreset(view));
    if (command >= kPresetsSpan.first && command <= kPresetsSpan.last) return PresetControl::ListTick(app, command);
    switch (command) {
        case commands::kViewSpiral: return On(view.mode == ViewMode::Spiral);
        case commands::kViewStrobe: return On(view.mode == ViewMode::Strobe);
        case commands::kViewTrace: return On(view.mode == ViewMode::Trace);
        case commands::kLockNote: return On(view.lockedNote != kNoLock);
        case commands::kReadNearestString: return On(view.nearestString);
        case commands::kReadChromatic: return On(!view.nearestString);
        default: break;
    }
    if (command >= commands::kInTune && command <= commands::kInTuneLast) {
        const float cents = static_cast<float>(kInTuneChoices[command - commands::kInTune]);
        return On(static_cast<int>(view.inTuneBand * 100.0f + 0.5f) == static_cast<int>(cents));
    }
    if (command >= kTuningSpan.first && command <= kTuningSpan.last) return TuningControl::Tick(app, command);
    return MenuTick::kOwn;
}

void UseStateTicks(MenuBar& menu, const TunerApp& app) {
    menu.SetTickSource([&app](int command) { return CommandTick(app, command); });
}

}  // namespace qx
