// ParseViewName, the "view" file beside the settings and the view items of the Instrument drop-up.
#include "app/view_choice.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "app/settings_io.h"
#include "host/menu_bar.h"
#include "tuning/transposition.h"
#include "os/printable_name.h"
#include "resources/command_table.h"
#include "tuning/note_names.h"

namespace qx {
namespace {

constexpr size_t kViewFileMaxBytes = 256;  // the view's line and a few name=value lines

// The file's lines without '=': the first of them is the view.
std::string ViewLine(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find('=') == std::string::npos) return line;
        start = end + 1;
    }
    return std::string();
}

std::string ReadingLines(const ReadingChoice& reading) {
    return std::string("reading=") + (reading.nearestString ? "nearest" : "chromatic") +
           "\nin-tune=" + std::to_string(reading.inTuneCents) + "\n";
}

// Reading lines are kept as found when the view is saved, and the other
// way round, so each choice keeps what the other wrote.
std::string LoadViewText() {
    std::string text;
    if (!LoadChoiceText(kViewChoiceFile, text, kViewFileMaxBytes).IsOk()) text.clear();
    return text;
}

}  // namespace

bool ParseViewName(const char* text, ViewMode* mode) {
    if (text == nullptr) return false;
    if (EqualNoCase(text, "spiral")) *mode = ViewMode::Spiral;
    else if (EqualNoCase(text, "strobe")) *mode = ViewMode::Strobe;
    else if (EqualNoCase(text, "trace")) *mode = ViewMode::Trace;
    else return false;
    return true;
}

const char* ViewName(ViewMode mode) {
    return mode == ViewMode::Strobe ? "strobe" : mode == ViewMode::Trace ? "trace" : "spiral";
}

ViewMode LoadViewChoice(Status* failure) {
    std::string text;
    ViewMode mode = ViewMode::Spiral;
    const Status loaded = LoadChoiceText(kViewChoiceFile, text, kViewFileMaxBytes);
    if (failure != nullptr) *failure = loaded;
    text = ViewLine(text);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    ParseViewName(text.c_str(), &mode);
    return mode;
}

Status SaveViewChoice(ViewMode mode) {
    const std::string text = std::string(ViewName(mode)) + "\n" + ReadingLines(LoadReadingChoice());
    return SaveChoiceText(kViewChoiceFile, text);
}

ReadingChoice LoadReadingChoice() {
    ReadingChoice reading;
    ForEachChoiceLine(LoadViewText(), [&reading](const std::string& name, const std::string& value) {
        if (name == "reading" && (value == "nearest" || value == "chromatic")) {
            reading.nearestString = value == "nearest";
        } else if (name == "in-tune") {
            for (int cents : kInTuneChoices) {
                if (value == std::to_string(cents)) reading.inTuneCents = cents;
            }
        }
    });
    return reading;
}

Status SaveReadingChoice(const ReadingChoice& reading) {
    const std::string text = std::string(ViewName(LoadViewChoice())) + "\n" + ReadingLines(reading);
    return SaveChoiceText(kViewChoiceFile, text);
}

void AddReadingItems(MenuBar& menu, const ReadingChoice& reading) {
    if (menu.DropUps().empty()) return;
    std::vector<MenuItem> items = menu.DropUps()[0].items;
    items.push_back(MenuItem{});
    items.push_back(MenuItem{"Nearest string", commands::kReadNearestString, reading.nearestString});
    items.push_back(MenuItem{"Chromatic", commands::kReadChromatic, !reading.nearestString});
    items.push_back(MenuItem{});
    for (int i = 0; i < static_cast<int>(std::size(kInTuneChoices)); ++i) {
        const int cents = kInTuneChoices[i];
        const std::string text = "In tune within " + std::to_string(cents) + (cents == 1 ? " cent" : " cents");
        items.push_back(MenuItem{text, commands::kInTune + i, reading.inTuneCents == cents});
    }
    menu.SetItems(0, std::move(items));
}

void AddViewItems(MenuBar& menu, ViewMode mode, bool locked) {
    if (menu.DropUps().empty()) return;
    std::vector<MenuItem> items = menu.DropUps()[0].items;
    items.push_back(MenuItem{});
    items.push_back(MenuItem{"Spiral view", commands::kViewSpiral, mode == ViewMode::Spiral});
    items.push_back(MenuItem{"Strobe view", commands::kViewStrobe, mode == ViewMode::Strobe});
    items.push_back(MenuItem{"Trace view", commands::kViewTrace, mode == ViewMode::Trace});
    items.push_back(MenuItem{});
    items.push_back(MenuItem{"Lock note", commands::kLockNote, locked});
    items.push_back(MenuItem{"Note table", commands::kNoteTable, false});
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
            error = "--view must be spiral, strobe or trace" + given;
            return 2;
        }
        viewGiven = true;
    } else if (!have || !ParseNoteName(argv[i + 1], &lockedNote)) {
        error = "--lock needs a note from A0 to C8, such as A4 or C#3" + given;
        return 2;
    }
    ++i;
    return 1;
}

int SoundingLock(int writtenNote, int transpose) {
    return writtenNote == kNoLock ? kNoLock : SoundingNote(writtenNote, transpose);
}

}  // namespace qx
