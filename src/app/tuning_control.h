// The "Tuning" drop-up and the tuning choices remembered beside the settings record.
#pragma once

#include <string>

#include "base/status.h"
#include "host/menu_bar.h"
#include "app/tuning_options.h"
#include "tuning/tuning.h"

namespace qx {

class AppWindow;
struct TunerApp;

// The remembered tuning: the temperament, key, transposition and names as
// readable lines of the file "tuning" beside the 104-byte record (so the
// record stays as it was). A Scala scale is a command-line choice and is
// not remembered.
// A file that is there but cannot be read gives the default; `failure`,
// when given, then says why (LoadChoiceText), for the caller to tell.
TuningChoice LoadTuningChoice(Status* failure = nullptr);
// Ok, or the store's errno (the file before stays whole).
Status SaveTuningChoice(const TuningChoice& choice);

// The reference beside the record: the record holds 430..450 Hz only, so a
// wider one is written as the nearer end there and in full here. The value
// (the line "reference=" of the same file) is taken only when the record still agrees with it (an older build that
// moved the slider since wins); 0 when there is none to take.
float LoadReference(float recordA4);
// Writes the reference when it lies outside 430..450 Hz, or when one was
// remembered before (so it follows the slider); 0 or the store's error code.
Status SaveReference(float a4);

// TuningControl: adds the "Tuning" drop-up to the window's menu bar. Its
// items name the current temperament (or scale), key, transposition,
// reference and note names; choosing one shows the list of its values in
// the same drop-up, with "Back" on top (opened again by the user, it starts
// at the main list). A value takes effect at once
// (cents, needle, readout and header follow the new target) and is saved;
// the semitone and reference steps keep their list open for the next step
// when chosen from it; sent by a key (Up, Down, with Shift), a step changes
// the reference and opens nothing.
// User-interface thread only; HandleCommand allocates the item labels.
class TuningControl {
public:
    TuningControl(AppWindow& window, TunerApp& app);

    void Attach();
    // True when `command` was one of the drop-up's and was handled.
    // `fromKey`: an accelerator sent it, not an item of the drop-up.
    bool HandleCommand(int command, bool fromKey = false);
    // The tick of an item of the drop-up's lists: on for the temperament,
    // key, transposition, reference and names in force; kOwn for any other
    // command.
    static MenuTick Tick(const TunerApp& app, int command);
    // The tuning options a later start handed over, taken as if each had
    // been chosen here: what they give replaces the current choice (a
    // temperament a scale, a scale a temperament), the rest stays.
    void Apply(const TuningOptions& given);

private:
    enum class List { Main, Temperaments, Keys, Transpositions, References, Names };
    void BuildItems();
    void Show(List list, bool open);
    void Changed(const TuningChoice& choice);
    void SetReference(float a4);

    AppWindow& window_;
    TunerApp& app_;
    int menuIndex_ = -1;
    List list_ = List::Main;
};

}  // namespace qx
