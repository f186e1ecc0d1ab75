// The "presets" file of named custom presets and the "instrument" file of the exact choice.
#include "app/preset_file.h"

#include <cerrno>
#include <cstdio>

#include "app/settings_io.h"
#include "os/printable_name.h"
#include "os/settings_store.h"
#include "resources/command_table.h"

namespace qx {
namespace {

// Keeps named presets in one text file and the exact choice in a second one beside the settings
// record. The choice file is only an addition to the record: it is believed when RecordCommandOf
// maps its command to the preset the record holds. Named choices are stored by name but handed out
// as an index into the list passed in, so load that list first.
constexpr size_t kChoiceFileMaxBytes = 128;
const char kRowValue[] = "preset";
const char kNamedValue[] = "custom";

// The preset the record stores for a chosen command, 0 for none.
int RecordCommandOf(int chosen) {
    // Every named preset is recorded as General, so General in the record may stand for any of
    // them.
    if (chosen >= commands::kNamedPreset && chosen <= commands::kNamedPresetLast) return commands::kGeneral;
    const PresetRow* row = PresetRowOf(chosen);
    return row != nullptr ? row->recordCommand : 0;
}

}  // namespace

Status LoadNamedPresets(NamedPresets& presets) {
    presets = NamedPresets{};
    const SettingsStore store;
    std::string text;
    const Status loaded = store.LoadText("", kPresetsFile, text, kPresetsFileMaxBytes);
    const std::string path = PrintableName(store.ValuePath("", kPresetsFile));
    // LoadText gives kAbsent both for a missing file and for one over the limit, so opening the
    // file tells them apart.
    if (loaded.Code() == SettingsStore::kAbsent) {
        // None, or one too long to be ours: only the first may be written.
        std::FILE* file = store.Root().empty() ? nullptr : std::fopen(store.ValuePath("", kPresetsFile).c_str(), "rb");
        if (file == nullptr) return Status();
        std::fclose(file);
        return Status(SettingsStore::kAbsent, path + ": longer than " + std::to_string(kPresetsFileMaxBytes) + " bytes");
    }
    if (!loaded.IsOk()) return Status(loaded.Code(), path + ": " + loaded.Message());
    std::string problem;
    const int problems = ParseNamedPresets(text, presets, &problem);
    if (problems == 0) return Status();
    // The first problem is quoted and the rest are counted: three problems end in "(and 2 more)".
    return Status(SettingsStore::kAbsent, path + ": " + PrintableName(problem) +
                                              (problems > 1 ? " (and " + std::to_string(problems - 1) + " more)" : ""));
}

Status SaveNamedPresets(const NamedPresets& presets) {
    const std::string text = FormatNamedPresets(presets);
    const SettingsStore store;
    if (store.Root().empty()) return Status::FromErrno(ENOENT);
    return store.Save("", kPresetsFile, text.data(), text.size());
}

int LoadPresetChoice(int recordCommand, const NamedPresets& presets) {
    std::string text;
    if (!LoadChoiceText(kPresetChoiceFile, text, kChoiceFileMaxBytes).IsOk()) return 0;
    int chosen = 0;
    // A later recognised line replaces an earlier one; an unknown key or name leaves `chosen` as
    // it was.
    ForEachChoiceLine(text, [&](const std::string& name, const std::string& value) {
        if (name == kRowValue) {
            const PresetRow* row = PresetRowByKey(value.c_str());
            if (row != nullptr) chosen = commands::kPresetRow + PresetRowIndex(row);
        } else if (name == kNamedValue) {
            const int i = presets.Find(value);
            if (i >= 0) chosen = commands::kNamedPreset + i;
        }
    });
    // With "custom=" naming the preset at index 2, this yields kNamedPreset + 2 if the record
    // holds General, and 0 if it holds another preset.
    return chosen != 0 && RecordCommandOf(chosen) == recordCommand ? chosen : 0;
}

Status SavePresetChoice(int chosen, const NamedPresets& presets) {
    std::string text;
    const int named = chosen - commands::kNamedPreset;
    const PresetRow* row = PresetRowOf(chosen);
    // An index past the end of the list fails here, so Name() is not asked for a missing entry.
    if (chosen >= commands::kNamedPreset && named < presets.count) {
        text = std::string(kNamedValue) + "=" + presets.Name(named) + "\n";
    } else if (row != nullptr && row->command != row->recordCommand) {
        text = std::string(kRowValue) + "=" + row->key + "\n";
    } else {
        // The record names it: a remembered choice would only mislead.
        std::string old;
        // Nothing is written when there is nothing to clear; otherwise the empty `text` replaces
        // the old choice.
        if (!LoadChoiceText(kPresetChoiceFile, old, kChoiceFileMaxBytes).IsOk() || old.empty()) return Status();
    }
    if (SettingsStore().Root().empty()) return Status::FromErrno(ENOENT);
    // A file that could not be read at start is kept, and said once.
    return SaveChoiceText(kPresetChoiceFile, text);
}

// Built-in names are tried first, so a named preset with the same name cannot be reached here.
int PresetCommandOf(const char* name, const NamedPresets& presets) {
    const int command = PresetCommandByName(name);
    if (command != 0) return command;
    const int i = presets.Find(name);
    return i >= 0 ? commands::kNamedPreset + i : 0;
}

}  // namespace qx
