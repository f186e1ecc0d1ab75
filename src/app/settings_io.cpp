// The settings record on the per-user store, under the key "SOFTWARE\Tarvel", value "257".
#include "app/settings_io.h"

#include <cstdio>
#include <cstring>

#include "os/settings_store.h"

namespace qx {
namespace {

struct Names {
    char key[64];
    char value[24];
};

Names MakeNames(const char* keyName, long valueNumber) {
    Names n{};
    std::snprintf(n.key, sizeof n.key, "SOFTWARE\\%s", keyName ? keyName : "");
    std::snprintf(n.value, sizeof n.value, "%ld", valueNumber);
    return n;
}

}  // namespace

int LoadSettings(Settings& record, size_t size, const char* keyName, long valueNumber) {
    if (size > sizeof record) size = sizeof record;
    std::memset(&record, 0, size);
    const Names n = MakeNames(keyName, valueNumber);
    const SettingsStore store;
    // What the store could not read leaves the record zero: every field then
    // takes its default when the view loads it.
    return store.Load(n.key, n.value, &record, size) == 0 ? 0 : 1;
}

int SaveSettings(const Settings& record, size_t size, const char* keyName, long valueNumber) {
    if (size > sizeof record) size = sizeof record;
    const Names n = MakeNames(keyName, valueNumber);
    const SettingsStore store;
    return store.Save(n.key, n.value, &record, size);
}

}  // namespace qx
