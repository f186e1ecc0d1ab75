// LoadSettings and SaveSettings: the 104-byte record in the per-user store.
#pragma once

#include <cstddef>

#include "tuner/settings.h"

namespace qx {

constexpr const char kSettingsKeyName[] = "Tarvel";
constexpr long kSettingsValueNumber = 257;

// Zero-fills the record, then reads value "257" of key "SOFTWARE\<keyName>"
// into it; a missing value, or one of any other size, leaves it zero. 0 when
// the key could be opened (or created), 1 when not. Shows nothing.
int LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber);

// Writes the record atomically: 0, or the store's error code, with the
// previous value then untouched. Shows nothing.
int SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber);

}  // namespace qx
