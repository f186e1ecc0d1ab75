// The settings record on the per-user store, and the move from the earlier layout.
#include "app/settings_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/input_choice.h"
#include "app/preset_file.h"
#include "os/printable_name.h"
#include "os/settings_store.h"

namespace qx {
namespace {

// The layout of earlier versions: a registry path copied into the folder.
const char kEarlierKey[] = "SOFTWARE\\Tarvel";
const char kEarlierRecord[] = "257";
const char kEarlierDevice[] = "InputDevice";  // 256 bytes, the name zero-padded
const char kEarlierGain[] = "InputGain";      // 16 bytes, the gain as text, zero-padded
constexpr size_t kEarlierDeviceSize = 256;
constexpr size_t kEarlierGainSize = 16;

// The designed key and value name select the record; any other pair names
// a file of its own beside it.
std::string RecordFile(const char* keyName, long valueNumber) {
    if (keyName != nullptr && std::strcmp(keyName, kSettingsKeyName) == 0 &&
        valueNumber == kSettingsValueNumber) {
        return kSettingsFile;
    }
    char name[96];
    std::snprintf(name, sizeof name, "%s-%ld", keyName ? keyName : "", valueNumber);
    return name;
}

// The earlier input choice, when there was one, becomes the readable file.
Status MoveEarlierInputChoice(const SettingsStore& store) {
    char device[kEarlierDeviceSize] = {};
    char gain[kEarlierGainSize] = {};
    const bool hasDevice = store.Load(kEarlierKey, kEarlierDevice, device, sizeof device).IsOk();
    const bool hasGain = store.Load(kEarlierKey, kEarlierGain, gain, sizeof gain).IsOk();
    if (hasDevice || hasGain) {
        device[sizeof device - 1] = '\0';
        gain[sizeof gain - 1] = '\0';
        InputChoice choice;
        choice.device = device;
        GainSetting parsed;
        if (ParseGainSetting(gain, parsed) && parsed.mode != GainSetting::Mode::Off) choice.gain = parsed;
        std::string existing;
        // A choice already in the new place is newer than the earlier one.
        if (store.LoadText("", kInputChoiceFile, existing, kInputChoiceMaxBytes).Code() == SettingsStore::kAbsent) {
            Status saved = SaveInputChoice(choice);
            if (!saved.IsOk()) return saved;
        }
    }
    store.Remove(kEarlierKey, kEarlierDevice);
    store.Remove(kEarlierKey, kEarlierGain);
    return Status();
}

}  // namespace

Status LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber) {
    if (size > sizeof record) size = sizeof record;
    std::memset(&record, 0, size);
    const SettingsStore store;
    if (store.Root().empty()) return Status();  // the save will say it
    // What the store could not read leaves the record zero: every field then
    // takes its default when the view loads it.
    Status loaded = store.Load("", RecordFile(keyName, valueNumber).c_str(), &record, size);
    return loaded.Code() > 0 ? loaded : Status();
}

Status SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber) {
    if (size > sizeof record) size = sizeof record;
    const SettingsStore store;
    if (store.Root().empty()) return Status::FromErrno(ENOENT);
    return store.Save("", RecordFile(keyName, valueNumber).c_str(), &record, size);
}

Status LoadChoiceText(const char* file, std::string& text, size_t maxBytes) {
    text.clear();
    const SettingsStore store;
    const Status loaded = store.LoadText("", file, text, maxBytes);
    if (loaded.IsOk()) return loaded;
    text.clear();
    if (loaded.Code() == SettingsStore::kAbsent) return Status();
    return Status(loaded.Code(), PrintableName(store.ValuePath("", file)) + ": " + loaded.Message());
}

const char* SettingsFilePath() {
    static std::string path;
    path = SettingsStore().ValuePath("", kSettingsFile);
    return path.c_str();
}

Status TidySettingsStore() {
    const SettingsStore store;
    if (store.Root().empty()) return Status();
    store.RemoveStaleTemporaries("", {kSettingsFile, kInputChoiceFile, kViewChoiceFile, kTuningChoiceFile,
                                      kPresetsFile, kPresetChoiceFile});
    store.RemoveStaleTemporaries(kEarlierKey, {kEarlierRecord, kEarlierDevice, kEarlierGain});
    Status input = MoveEarlierInputChoice(store);
    Status record = store.Move(kEarlierKey, kEarlierRecord, "", kSettingsFile);
    return record.IsOk() ? input : record;
}

}  // namespace qx
