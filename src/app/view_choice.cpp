// ParseViewName, the "View" store value and the view items of the Instrument drop-up.
#include "app/view_choice.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/settings_io.h"
#include "host/menu_bar.h"
#include "os/settings_store.h"
#include "resources/menu_resource.h"

namespace qx {
namespace {

constexpr size_t kViewValueSize = 16;  // the name, zero-padded
const char kViewValue[] = "View";

std::string KeyPath() { return std::string("SOFTWARE\\") + kSettingsKeyName; }

}  // namespace

bool ParseViewName(const char* text, ViewMode* mode) {
    if (text == nullptr) return false;
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "spiral") *mode = ViewMode::Spiral;
    else if (lower == "strobe") *mode = ViewMode::Strobe;
    else return false;
    return true;
}

const char* ViewName(ViewMode mode) { return mode == ViewMode::Strobe ? "strobe" : "spiral"; }

ViewMode LoadViewChoice() {
    char value[kViewValueSize] = {};
    const SettingsStore store;
    store.Load(KeyPath().c_str(), kViewValue, value, sizeof value);
    value[sizeof value - 1] = '\0';
    ViewMode mode = ViewMode::Spiral;
    ParseViewName(value, &mode);
    return mode;
}

int SaveViewChoice(ViewMode mode) {
    char value[kViewValueSize] = {};
    std::strncpy(value, ViewName(mode), sizeof value - 1);
    const SettingsStore store;
    return store.Save(KeyPath().c_str(), kViewValue, value, sizeof value);
}

void AddViewItems(MenuBar& menu, ViewMode mode, bool locked) {
    if (menu.DropUps().empty()) return;
    std::vector<MenuItem> items = menu.DropUps()[0].items;
    items.push_back(MenuItem{});
    items.push_back(MenuItem{"Spiral view", commands::kViewSpiral, mode == ViewMode::Spiral});
    items.push_back(MenuItem{"Strobe view", commands::kViewStrobe, mode == ViewMode::Strobe});
    items.push_back(MenuItem{});
    items.push_back(MenuItem{"Lock note", commands::kLockNote, locked});
    menu.SetItems(0, std::move(items));
}

}  // namespace qx
