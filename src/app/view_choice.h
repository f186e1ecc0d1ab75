// The view choice: its name on the command line, its store value and its menu items.
#pragma once

#include <string>

#include "base/status.h"
#include "tuner/tuner_view.h"

namespace qx {

class MenuBar;

// "spiral", "strobe" or "trace" (either case) to a mode; false for anything else.
bool ParseViewName(const char* text, ViewMode* mode);

// The --view and --lock options of both command lines, at argv[i]: 0 when
// argv[i] is neither, 1 when it was taken with its value (i then on the
// value), 2 with a one-line `error` (the value escaped) when it is wrong.
int ParseViewLockOption(int argc, char** argv, int& i, ViewMode& view, bool& viewGiven, int& lockedNote,
                        std::string& error);

// --lock names the note as the player reads it: written, on a transposing
// instrument. The sounding note (kNoLock stays kNoLock).
int SoundingLock(int writtenNote, int transpose);
const char* ViewName(ViewMode mode);

// The view remembered in the per-user store beside the settings record, as
// a small readable value of its own ("spiral", "strobe" or "trace"), so the 104-byte
// record stays as it was. A missing or damaged value is the spiral, and so
// is one that cannot be read: `failure`, when given, then says why
// (LoadChoiceText); the caller tells the user.
ViewMode LoadViewChoice(Status* failure = nullptr);
// Ok, or the store's errno (the previous value then stays).
Status SaveViewChoice(ViewMode mode);

// How the tuner reads a pitch, remembered in the same file after the view's
// line as "reading=nearest" or "reading=chromatic" and "in-tune=1", 2 or 5
// (cents). Missing or unknown values are the defaults: the nearest string
// and 5 cents.
struct ReadingChoice {
    bool nearestString = true;
    int inTuneCents = 5;
};
constexpr int kInTuneChoices[] = {1, 2, 5};
ReadingChoice LoadReadingChoice();
// Rewrites the file with the remembered view and this reading; Ok or the
// store's errno (the previous file then stays).
Status SaveReadingChoice(const ReadingChoice& reading);

// Appends the view items and the lock to the menu's first drop-up (the
// Instrument menu): a separator, "Spiral view", "Strobe view", "Trace
// view", a separator, "Lock note" and "Note table", with the ticks of
// `mode` and `locked`.
void AddViewItems(MenuBar& menu, ViewMode mode, bool locked);
// Appends the reading items to the same drop-up: a separator, "Nearest
// string", "Chromatic", a separator and "In tune within 1 cent", "... 2
// cents", "... 5 cents", with the ticks of `reading`.
void AddReadingItems(MenuBar& menu, const ReadingChoice& reading);

}  // namespace qx
