// The Instrument drop-up's list of presets, and making and deleting named presets.
#pragma once

#include <vector>

#include "app/preset_editor.h"
#include "tuner/presets.h"
#include "host/menu_bar.h"
#include "host/window_message.h"

namespace qx {

class AppWindow;
struct TunerApp;
class TunerView;

// PresetControl: puts "More presets" into the Instrument drop-up (after
// "Cello"). Choosing it shows, in the same drop-up, "< Back", the rows of
// kPresetRows, the named presets, "New preset..." and, while a named
// preset is in use, "Delete <name>"; the one in use is ticked (ListTick).
// Opened by the user again, the drop-up shows its own items. A preset
// takes effect at once. "New preset..." opens a PresetEditor over the
// picture, with text input on; its messages (TakeMessage) go to it until it
// is done or cancelled.
//
// So that the drop-up fits the picture, Attach also moves the items the
// drop-up was given for the views, the lock and the note table into a
// "View >" sub-list, and those for the reading and the in-tune band into a
// "Reading >" one, each where its first item was. A sub-list shows in the
// same drop-up under "< Back", as the list of presets does; its items send
// their own commands, so their keys and ticks are as before.
//
// The named presets are saved to the "presets" file
// at once; a file that could not be read at start (`presetsKept`) is never
// written: making or deleting then only says why. User-interface thread.
class PresetControl {
public:
    PresetControl(AppWindow& window, TunerApp& app);

    // `presetsKept`: the file "presets" was damaged or unreadable.
    void Attach(bool presetsKept);
    // True when `command` was one of the list's and was handled.
    bool HandleCommand(int command);
    // True when `message` was the editor's (text, its keys, and taps while
    // it is open, which would otherwise play notes under the panel).
    bool TakeMessage(const WindowMessage& message);
    // Draws the panel again when a redraw of the view cleared it.
    void Tick();
    // The tick of a command of the list (a row or a named preset) for the
    // menu bar's tick source; kOwn for any other command.
    static MenuTick ListTick(const TunerApp& app, int command);
    // The row of kPresetRows in use, or null (a custom slot, a named
    // preset, General or Singing).
    static const PresetRow* ActiveRow(const TunerView& view);
    bool Editing() const { return editor_.Active(); }

private:
    // Shows the list `opener` opens (kShowPresets, kShowViews,
    // kShowReadings) in place of the drop-up's own items; 0: its own again.
    void ShowList(int opener);
    std::vector<MenuItem> ListItems() const;
    void FoldSubLists(std::vector<MenuItem>& items);
    void Finish(PresetEditor::Outcome outcome);
    void Say(const char* text);
    void Present();

    AppWindow& window_;
    TunerApp& app_;
    PresetEditor editor_;
    int listShown_ = 0;  // the opener of the list that shows, 0: none
    bool presetsKept_ = false;
    std::vector<MenuItem> mainItems_;  // the drop-up's own items while a list shows
    std::vector<MenuItem> viewItems_;     // "View >", under "< Back"
    std::vector<MenuItem> readingItems_;  // "Reading >", under "< Back"
};

}  // namespace qx
