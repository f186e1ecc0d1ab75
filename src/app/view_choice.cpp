// ParseViewName, the "view" file beside the settings and the view items of the Instrument drop-up.
#include "app/view_choice.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/settings_io.h"
#include "host/menu_bar.h"
#include "tuning/transposition.h"
#include "os/printable_name.h"
#include "resources/command_table.h"
#include "tuning/note_names.h"

namespace qx {
namespace {

constexpr size_t kViewFileMaxBytes = 64;  // "spiral" or "strobe" and a newline

}  // namespace

bool ParseViewName(const char* text, ViewMode* mode) {
    if (text == nullptr) return false;
    if (EqualNoCase(text, "spiral")) *mode = ViewMode::Spiral;
    else if (EqualNoCase(text, "strobe")) *mode = ViewMode::Strobe;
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
    return SaveChoiceText(kViewChoiceFile, text);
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

int ParseViewLockOption(int argc, char** argv, int& i, ViewMode& view, bool& viewGiven, int& lockedNote,
                        std::string& error) {
    const std::string arg = argv[i];
    if (arg != "--view" && arg != "--lock") return 0;
    const bool have = i + 1 < argc;
    const std::string given = have ? std::string(", not '") + PrintableName(argv[i + 1]) + "'" : "";
    if (arg == "--view") {
        if (!have || !ParseViewName(argv[i + 1], &view)) {
            error = "--view must be spiral or strobe" + given;
            return 2;
        }
        viewGiven = true;
    } else if (!have || !ParseNoteName(argv[i + 1], &lockedNote)) {
        error = "--lock needs a note from C2 to C8, such as A4 or C#3" + given;
        return 2;
    }
    ++i;
    return 1;
}

int SoundingLock(int writtenNote, int transpose) {
    return writtenNote == kNoLock ? kNoLock : SoundingNote(writtenNote, transpose);
}

}  // namespace qx
