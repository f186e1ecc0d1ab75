// ParseViewName, the "view" file beside the settings and the view items of the Instrument drop-up.
#include "app/view_choice.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/settings_io.h"
#include "host/menu_bar.h"
#include "os/settings_store.h"
#include "resources/command_table.h"

namespace qx {
namespace {

constexpr size_t kViewFileMaxBytes = 64;  // "spiral" or "strobe" and a newline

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

ViewMode LoadViewChoice(Status* failure) {
    std::string text;
    ViewMode mode = ViewMode::Spiral;
    const Status loaded = LoadChoiceText(kViewChoiceFile, text, kViewFileMaxBytes);
    if (failure != nullptr) *failure = loaded;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    ParseViewName(text.c_str(), &mode);
    return mode;
}

Status SaveViewChoice(ViewMode mode) {
    const std::string text = std::string(ViewName(mode)) + "\n";
    return SettingsStore().Save("", kViewChoiceFile, text.data(), text.size());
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
