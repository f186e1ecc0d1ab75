// The settings record on the per-user store, and the move from the earlier layout.
#include "app/settings_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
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

// The record's own key and value name select the record; any other pair names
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

// A store failure as "<path>: <reason>", naming the file for the user.
Status Named(const SettingsStore& store, const char* key, const char* value, const Status& failure) {
    const std::string reason = failure.Code() == EINVAL ? "not a regular file" : failure.Message();
    return Status(failure.Code(), PrintableName(store.ValuePath(key, value)) + ": " + reason);
}

// The earlier input choice, when there was one, becomes the readable file.
// Only what was read is removed; a value that is there but cannot be read
// stays, and so that no default takes its place meanwhile, "input" is kept
// for the session.
Status MoveEarlierInputChoice(const SettingsStore& store) {
    char device[kEarlierDeviceSize] = {};
    char gain[kEarlierGainSize] = {};
    const Status hasDevice = store.Load(kEarlierKey, kEarlierDevice, device, sizeof device);
    const Status hasGain = store.Load(kEarlierKey, kEarlierGain, gain, sizeof gain);
    if (hasDevice.Code() > 0 || hasGain.Code() > 0) {
        store.Keep("", kInputChoiceFile);
        return hasDevice.Code() > 0 ? Named(store, kEarlierKey, kEarlierDevice, hasDevice)
                                    : Named(store, kEarlierKey, kEarlierGain, hasGain);
    }
    if (!hasDevice.IsOk() && !hasGain.IsOk()) return Status();
    device[sizeof device - 1] = '\0';
    gain[sizeof gain - 1] = '\0';
    InputChoice choice;
    choice.device = device;
    GainSetting parsed;
    if (ParseGainSetting(gain, parsed) && parsed.mode != GainSetting::Mode::Off) choice.gain = parsed;
    std::string existing;
    const Status newer = store.LoadText("", kInputChoiceFile, existing, kInputChoiceMaxBytes);
    // A choice already in the new place is newer than the earlier one; one
    // there that cannot be read is kept, and so is the earlier one.
    if (newer.Code() > 0) return Status();
    if (newer.Code() == SettingsStore::kAbsent) {
        const Status saved = SaveInputChoice(choice);
        if (!saved.IsOk()) {
            store.Keep("", kInputChoiceFile);
            return saved;
        }
    }
    if (hasDevice.IsOk()) store.Remove(kEarlierKey, kEarlierDevice);
    if (hasGain.IsOk()) store.Remove(kEarlierKey, kEarlierGain);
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
    const std::string file = RecordFile(keyName, valueNumber);
    Status loaded = store.Load("", file.c_str(), &record, size);
    if (loaded.Code() == SettingsStore::kAbsent && file == kSettingsFile) {
        // Still at the earlier place: its move failed (TidySettingsStore said so).
        loaded = store.Load(kEarlierKey, kEarlierRecord, &record, size);
        if (loaded.Code() > 0) return Named(store, kEarlierKey, kEarlierRecord, loaded);
    }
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

Status SaveChoiceText(const char* file, const std::string& text) {
    static_assert(kChoiceKept == SettingsStore::kKept, "one code for a kept file");
    const SettingsStore store;
    const Status saved = store.Save("", file, text.data(), text.size());
    if (saved.IsOk()) return saved;
    const std::string path = PrintableName(store.ValuePath("", file));
    if (saved.Code() != SettingsStore::kKept) return Status(saved.Code(), path + ": " + saved.Message());
    // Said once per file: every later choice meets the same kept file.
    static std::mutex lock;
    static std::set<std::string> said;
    bool first = false;
    {
        const std::lock_guard<std::mutex> hold(lock);
        first = said.insert(path).second;
    }
    if (first) {
        std::fprintf(stderr,
                     "quillorax: %s could not be read at start and is kept as it is; "
                     "this session's choice is not saved\n",
                     path.c_str());
        std::fflush(stderr);
    }
    return Status(kChoiceKept, path + ": kept as it is, not saved");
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
    const Status input = MoveEarlierInputChoice(store);
    const Status record = store.Move(kEarlierKey, kEarlierRecord, "", kSettingsFile);
    return record.IsOk() ? input : Named(store, kEarlierKey, kEarlierRecord, record);
}

}  // namespace qx
