// The settings record on the per-user store, and the move from the earlier layout.
#include "app/settings_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/input_choice.h"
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
int MoveEarlierInputChoice(const SettingsStore& store) {
    char device[kEarlierDeviceSize] = {};
    char gain[kEarlierGainSize] = {};
    const bool hasDevice = store.Load(kEarlierKey, kEarlierDevice, device, sizeof device) == 0;
    const bool hasGain = store.Load(kEarlierKey, kEarlierGain, gain, sizeof gain) == 0;
    if (hasDevice || hasGain) {
        device[sizeof device - 1] = '\0';
        gain[sizeof gain - 1] = '\0';
        InputChoice choice;
        choice.device = device;
        GainSetting parsed;
        if (ParseGainSetting(gain, parsed) && parsed.mode != GainSetting::Mode::Off) choice.gain = parsed;
        std::string existing;
        // A choice already in the new place is newer than the earlier one.
        if (store.LoadText("", kInputChoiceFile, existing, kInputChoiceMaxBytes) == SettingsStore::kAbsent) {
            const int code = SaveInputChoice(choice);
            if (code != 0) return code;
        }
    }
    store.Remove(kEarlierKey, kEarlierDevice);
    store.Remove(kEarlierKey, kEarlierGain);
    return 0;
}

}  // namespace

int LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber, int* readError) {
    if (size > sizeof record) size = sizeof record;
    std::memset(&record, 0, size);
    if (readError != nullptr) *readError = 0;
    const SettingsStore store;
    if (store.Root().empty()) return 1;
    // What the store could not read leaves the record zero: every field then
    // takes its default when the view loads it.
    const int result = store.Load("", RecordFile(keyName, valueNumber).c_str(), &record, size);
    if (result > 0 && readError != nullptr) *readError = result;
    return 0;
}

int SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber) {
    if (size > sizeof record) size = sizeof record;
    const SettingsStore store;
    if (store.Root().empty()) return ENOENT;
    return store.Save("", RecordFile(keyName, valueNumber).c_str(), &record, size);
}

const char* SettingsFilePath() {
    static std::string path;
    path = SettingsStore().ValuePath("", kSettingsFile);
    return path.c_str();
}

int TidySettingsStore() {
    const SettingsStore store;
    if (store.Root().empty()) return 0;
    store.RemoveStaleTemporaries("", {kSettingsFile, kInputChoiceFile, kViewChoiceFile, kTuningChoiceFile});
    store.RemoveStaleTemporaries(kEarlierKey, {kEarlierRecord, kEarlierDevice, kEarlierGain});
    const int input = MoveEarlierInputChoice(store);
    const int record = store.Move(kEarlierKey, kEarlierRecord, "", kSettingsFile);
    return record != 0 ? record : input;
}

}  // namespace qx
