// The named custom presets' file "presets" and the exact preset choice beside the settings record.
#pragma once

#include <string>

#include "base/status.h"
#include "tuner/named_presets.h"

namespace qx {

// The readable files beside the record: the named presets, and the preset
// chosen when it is one the record cannot name ("preset=<key>" for a row,
// "custom=<name>" for a named preset).
constexpr const char kPresetsFile[] = "presets";
constexpr const char kPresetChoiceFile[] = "instrument";
constexpr size_t kPresetsFileMaxBytes = 4096;  // eight short lines and a comment, many times over

// Reads the file "presets" into `presets` (empty when there is none). Ok
// when it was read whole, or is absent. Otherwise the file is damaged or
// unreadable: the message says where and why ("<path>: line 3: 'X2' is
// not a note ..."), `presets` holds the lines that could be taken, and
// the file must be kept: SaveNamedPresets is not to be called over it.
Status LoadNamedPresets(NamedPresets& presets);
// Writes the file atomically: Ok, or the store's errno with the previous
// file untouched.
Status SaveNamedPresets(const NamedPresets& presets);

// The exact choice remembered beside the record, as a command
// (commands::kPresetRow + row or commands::kNamedPreset + index), taken
// only while the record still holds the preset that choice
// stores (an older build that chose another since wins); 0 otherwise.
int LoadPresetChoice(int recordCommand, const NamedPresets& presets);
// Remembers `chosen` (a command of TunerView::ChosenPreset) when the
// record cannot name it, or clears what was remembered; Ok or the errno.
Status SavePresetChoice(int chosen, const NamedPresets& presets);

// The command of a --preset name: a built-in preset's, else a named
// preset's (commands::kNamedPreset + index, either case); 0 for none.
int PresetCommandOf(const char* name, const NamedPresets& presets);

}  // namespace qx
