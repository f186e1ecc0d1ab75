// The ticks of the drop-ups' items, read from the tuner's state.
#pragma once

#include "host/menu_bar.h"

namespace qx {

struct TunerApp;

// Whether the item of `command` shows a tick now: on for the active preset,
// the view on show, a held lock, the reading (nearest string or
// chromatic) and its in-tune band, and the temperament, key, transposition,
// reference and names in force; off for the other items of those groups;
// kOwn for commands that name no state here (the Input drop-up ticks its
// own items). A preset command that IsPresetCommand knows gets its tick
// with no further code. Cheap (a few comparisons): the menu bar asks it
// for every item it paints.
MenuTick CommandTick(const TunerApp& app, int command);

// Makes CommandTick the tick source of `menu` for `app` (which outlives it).
void UseStateTicks(MenuBar& menu, const TunerApp& app);

}  // namespace qx
