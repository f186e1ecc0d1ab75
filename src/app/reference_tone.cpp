// Reference tones: the tapped note, held or not, and the keys that end it.
#include "app/reference_tone.h"

#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/tuner_app.h"
#include "host/menu_bar.h"
#include "resources/command_table.h"

namespace qx {

// Plays a tap as a timed or a held tone, with `heldNote` naming the held note, or -1 for none. In
// hold mode, tapping 57, 60, 60 holds 57, moves to 60, then falls silent.
void PlayReferenceTone(TunerApp& app, int8_t note, uint8_t volume, float a4) {
    if (!app.holdTone) {
        app.synth.PlayNote(kTapTimbre, volume, note, kTapToneMs, a4);
        return;
    }
    // Must be worked out before the release below resets `heldNote`.
    const bool again = app.synth.Holding() && app.heldNote == note;
    app.synth.ReleaseAll();
    app.heldNote = -1;
    if (again) return;  // tapped again: it ends
    app.heldTone = app.synth.HoldNote(kTapTimbre, volume, note, a4);
    app.heldNote = note;
}

void StopReferenceTone(TunerApp& app) {
    app.synth.ReleaseAll();
    app.heldNote = -1;
}

void ToggleHoldTone(TunerApp& app) {
    app.holdTone = !app.holdTone;
    // Only a held tone is cut; a timed one runs out by itself.
    if (!app.holdTone && app.synth.Holding()) StopReferenceTone(app);
    CheckToolButton(commands::kHoldTone, app.holdTone);
}

void AddHoldToneItem(MenuBar& menu, bool on) {
    if (menu.DropUps().empty()) return;
    // Works on a copy, since SetItems takes the whole list.
    std::vector<MenuItem> items = menu.DropUps()[0].items;
    items.push_back(MenuItem{"Hold tone", commands::kHoldTone, on});
    menu.SetItems(0, std::move(items));
}

}  // namespace qx
