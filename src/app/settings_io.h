// LoadSettings and SaveSettings: the 104-byte record in the per-user store.
#pragma once

#include <cstddef>
#include <string>

#include "base/status.h"
#include "tuner/settings.h"

namespace qx {

constexpr const char kSettingsKeyName[] = "Tarvel";
constexpr long kSettingsValueNumber = 257;

// The store's file names: the record (key "SOFTWARE\Tarvel", value "257")
// is the file "settings" at the store's root; the input choice sits beside
// it in the readable file "input".
constexpr const char kSettingsFile[] = "settings";
constexpr const char kInputChoiceFile[] = "input";
// The view (spiral or strobe), a readable one-word file beside them.
constexpr const char kViewChoiceFile[] = "view";
// The tuning (temperament, key, transposition, names, a reference beyond
// the record's range), readable "name=value" lines beside them.
constexpr const char kTuningChoiceFile[] = "tuning";

// Zero-fills the record, then reads value "257" of key "SOFTWARE\<keyName>"
// into it; a missing value, or one of any other size, leaves it zero and is
// Ok, as is a store that cannot be reached (no home directory: the save
// says so). Otherwise the errno of a record file that is there but could
// not be read: that file must be kept, not saved over. When the record is
// not in its place yet but still at the earlier layout's (its move failed:
// a folder that cannot be written), it is read from there, so that the
// session starts from it and a later save carries it over. Shows nothing.
Status LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber);

// Writes the record atomically: Ok, or the store's errno, with the
// previous value then untouched. Shows nothing.
Status SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber);

// A small readable value beside the record (`file`: kInputChoiceFile or
// kViewChoiceFile), at most `maxBytes`, into `text`. Ok when it was read,
// and when there is none or it is too long (`text` then counts for
// nothing); otherwise the errno of a file that is there but cannot be
// read, with the message "<path>: <reason>".
Status LoadChoiceText(const char* file, std::string& text, size_t maxBytes);

// The code of SaveChoiceText for a file that is kept: nothing was written,
// and the user was told (once).
constexpr int kChoiceKept = -2;

// Writes a choice file beside the record (`file`: kInputChoiceFile,
// kViewChoiceFile, kTuningChoiceFile or any other of that folder) atomically.
// Ok when it now holds `text`. A file that could not be read at start (or
// whose earlier value could not be moved) is kept as it is: nothing is
// written, the result is kChoiceKept, and the first such save of the
// session says on stderr, once per file, that this session's choice is not
// saved; the choice still holds in the running program. Any other failure
// is the store's errno with "<path>: <reason>", for the caller to say.
Status SaveChoiceText(const char* file, const std::string& text);

// Calls `line(name, value)` for each "name=value" line of a choice file's
// text, in order; a line without '=' is passed over.
template <typename Line>
void ForEachChoiceLine(const std::string& text, Line line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const size_t eq = text.find('=', start);
        if (eq < end) line(text.substr(start, eq - start), text.substr(eq + 1, end - eq - 1));
        start = end + 1;
    }
}

// The file that holds the record, for messages.
const char* SettingsFilePath();

// Moves what an earlier version stored under "SOFTWARE/Tarvel" (the record
// "257" and the input choice's "InputDevice" and "InputGain") to the files
// above, once, and removes the folders it leaves empty; then removes
// temporary files that interrupted saves left. Call while holding the
// single-instance lock, before anything is loaded. Ok, or the errno of a
// move that failed with "<path>: <reason>". Nothing that was not moved is
// removed: an earlier input choice that cannot be read stays, and the
// file "input" is then kept for the session (SaveChoiceText), so that no
// default replaces it; a record whose move failed is read from its earlier
// place (LoadSettings).
Status TidySettingsStore();

}  // namespace qx
