// The view choice: its name on the command line, its store value and its menu items.
#pragma once

#include "base/status.h"
#include "tuner/tuner_view.h"

namespace qx {

class MenuBar;

// "spiral" or "strobe" (either case) to a mode; false for anything else.
bool ParseViewName(const char* text, ViewMode* mode);
const char* ViewName(ViewMode mode);

// The view remembered in the per-user store beside the settings record, as
// a small readable value of its own ("spiral" or "strobe"), so the 104-byte
// record stays as it was. A missing or damaged value is the spiral, and so
// is one that cannot be read: `failure`, when given, then says why
// (LoadChoiceText); the caller tells the user.
ViewMode LoadViewChoice(Status* failure = nullptr);
// Ok, or the store's errno (the previous value then stays).
Status SaveViewChoice(ViewMode mode);

// Appends the view items and the lock to the menu's first drop-up (the
// Instrument menu): a separator, "Spiral view", "Strobe view", a separator
// and "Lock note", with the ticks of `mode` and `locked`.
void AddViewItems(MenuBar& menu, ViewMode mode, bool locked);

}  // namespace qx
