// LoadSettings and SaveSettings: the 104-byte record in the per-user store.
#pragma once

#include <cstddef>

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
// into it; a missing value, or one of any other size, leaves it zero. 0 when
// the store could be reached, 1 when not (no home directory). When
// `readError` is given it receives 0, or the errno of a record file that is
// there but could not be read: that file must be kept, not saved over.
// Shows nothing.
int LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber,
                 int* readError = nullptr);

// Writes the record atomically: 0, or the store's error code, with the
// previous value then untouched. Shows nothing.
int SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber);

// The file that holds the record, for messages.
const char* SettingsFilePath();

// Moves what an earlier version stored under "SOFTWARE/Tarvel" (the record
// "257" and the input choice's "InputDevice" and "InputGain") to the files
// above, once, and removes the folders it leaves empty; then removes
// temporary files that interrupted saves left. Call while holding the
// single-instance lock, before anything is loaded. 0, or the errno of a
// move that failed (the old file then stays where it was).
int TidySettingsStore();

}  // namespace qx
