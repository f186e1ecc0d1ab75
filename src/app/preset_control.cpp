// The list of presets in the Instrument drop-up, and the named presets' making and deleting.
#include "app/preset_control.h"

#include <cstdio>
#include <string>

#include "app/message_box.h"
#include "app/preset_file.h"
#include "app/tuner_app.h"
#include "host/app_window.h"
#include "resources/command_table.h"

namespace qx {
namespace {

const char kMorePresets[] = "More presets >";
const char kCaption[] = "Presets";

// The sub-list an item's command belongs in: kShowViews, kShowReadings, or
// 0 for the drop-up's own items.
int SubListOf(int command) {
    switch (command) {
        case commands::kViewSpiral:
        case commands::kViewStrobe:
        case commands::kViewTrace:
        case commands::kLockNote:
        case commands::kNoteTable:
            return commands::kShowViews;
        case commands::kReadNearestString:
        case commands::kReadChromatic:
            return commands::kShowReadings;
        default:
            break;
    }
    return command >= commands::kInTune && command <= commands::kInTuneLast ? commands::kShowReadings : 0;
}

std::vector<MenuItem> SubListHead() { return {MenuItem{"< Back", commands::kPresetsBack, false}, MenuItem{}}; }

}  // namespace

PresetControl::PresetControl(AppWindow& window, TunerApp& app) : window_(window), app_(app) {}

void PresetControl::Attach(bool presetsKept) {
    presetsKept_ = presetsKept;
    MenuBar& menu = window_.Menu();
    if (menu.DropUps().empty()) return;
    // Opened by the user, the drop-up starts at its own items again.
    menu.AddOpenListener([this](int index) {
        if (index != 0 || listShown_ == 0) return;
        listShown_ = 0;
        window_.Menu().SetItems(0, mainItems_);
    });
    std::vector<MenuItem> items = menu.DropUps()[0].items;
    size_t at = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].command == commands::kCello) at = i + 1;
    }
    items.insert(items.begin() + static_cast<long>(at), MenuItem{kMorePresets, commands::kShowPresets, false});
    FoldSubLists(items);
    menu.SetItems(0, std::move(items));
    window_.RepaintMenuBar();
}

// The moved items keep their order and the separators between them; the
// drop-up keeps a separator before the first opener (none between two
// openers) and wherever one stood between two of its own items.
void PresetControl::FoldSubLists(std::vector<MenuItem>& items) {
    viewItems_ = SubListHead();
    readingItems_ = SubListHead();
    std::vector<MenuItem> own;
    bool gap = false;  // a separator came since the last item
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            gap = true;
            continue;
        }
        const int opener = SubListOf(item.command);
        if (opener != 0) {
            std::vector<MenuItem>& list = opener == commands::kShowViews ? viewItems_ : readingItems_;
            if (list.size() == SubListHead().size()) {
                const bool afterOpener = !own.empty() && (own.back().command == commands::kShowViews ||
                                                          own.back().command == commands::kShowReadings);
                if (gap && !own.empty() && !afterOpener) own.push_back(MenuItem{});
                own.push_back(MenuItem{opener == commands::kShowViews ? "View >" : "Reading >", opener, false});
            } else if (gap) {
                list.push_back(MenuItem{});
            }
            list.push_back(item);
        } else {
            if (gap && !own.empty()) own.push_back(MenuItem{});
            own.push_back(item);
        }
        gap = false;
    }
    items = std::move(own);
}

const PresetRow* PresetControl::ActiveRow(const TunerView& view) {
    if (!view.tracker.fixedNotes || view.namedPreset >= 0) return nullptr;
    if (view.presetRow >= 0) return &kPresetRows[view.presetRow];
    if (view.presetIndex >= kCustomIndex1) return nullptr;
    // A row the record itself can name, by presetIndex: the stored command may be any value
    // that selected Guitar.
    for (const PresetRow& row : kPresetRows) {
        if (row.command == row.recordCommand && row.instrument == &InstrumentTable[view.presetIndex]) return &row;
    }
    return nullptr;
}

MenuTick PresetControl::ListTick(const TunerApp& app, int command) {
    const TunerView& view = app.tunerView;
    if (command >= commands::kPresetRow && command < commands::kPresetRow + kPresetRowCount) {
        return ActiveRow(view) == &kPresetRows[command - commands::kPresetRow] ? MenuTick::kOn : MenuTick::kOff;
    }
    if (command >= commands::kNamedPreset && command <= commands::kNamedPresetLast) {
        return view.namedPreset == command - commands::kNamedPreset ? MenuTick::kOn : MenuTick::kOff;
    }
    return MenuTick::kOwn;
}

std::vector<MenuItem> PresetControl::ListItems() const {
    const TunerView& view = app_.tunerView;
    const PresetRow* chosenRow = ActiveRow(view);
    std::vector<MenuItem> items;
    items.push_back(MenuItem{"< Back", commands::kPresetsBack, false});
    items.push_back(MenuItem{});
    for (int i = 0; i < kPresetRowCount; ++i) {
        items.push_back(MenuItem{kPresetRows[i].title, commands::kPresetRow + i, chosenRow == &kPresetRows[i]});
    }
    items.push_back(MenuItem{});
    for (int i = 0; i < view.namedPresets.count; ++i) {
        items.push_back(MenuItem{view.namedPresets.Name(i), commands::kNamedPreset + i, view.namedPreset == i});
    }
    items.push_back(MenuItem{"New preset...", commands::kNewPreset, false});
    if (view.namedPreset >= 0) {
        items.push_back(MenuItem{"Delete " + view.namedPresets.Name(view.namedPreset), commands::kDeletePreset, false});
    }
    return items;
}

void PresetControl::ShowList(int opener) {
    MenuBar& menu = window_.Menu();
    if (opener != 0) {
        if (listShown_ == 0) mainItems_ = menu.DropUps()[0].items;
        listShown_ = opener;
        menu.SetItems(0, opener == commands::kShowViews      ? viewItems_
                         : opener == commands::kShowReadings ? readingItems_
                                                             : ListItems());
        menu.Open(0);
    } else if (listShown_ != 0) {
        listShown_ = 0;
        menu.SetItems(0, mainItems_);
    }
    window_.RepaintMenuBar();
}

void PresetControl::Present() {
    if (app_.ready) app_.display->Present(&app_.background, &app_.overlay);
}

void PresetControl::Say(const char* text) {
    std::fprintf(stderr, "quillorax: %s\n", text);
    ShowMessage(kCaption, text);
}

bool PresetControl::HandleCommand(int command) {
    if (command < kPresetsSpan.first || command > kPresetsSpan.last) return false;
    TunerView& view = app_.tunerView;
    if (command == commands::kShowPresets || command == commands::kShowViews || command == commands::kShowReadings) {
        ShowList(command);
        return true;
    }
    if (command == commands::kPresetsBack) {
        ShowList(0);
        window_.Menu().Open(0);
        window_.RepaintMenuBar();
        return true;
    }
    ShowList(0);
    const bool row = command >= commands::kPresetRow && command < commands::kPresetRow + kPresetRowCount;
    const bool named = command >= commands::kNamedPreset && command < commands::kNamedPreset + view.namedPresets.count;
    if (row || named) {
        view.SwitchPreset(command);
    } else if (command == commands::kNewPreset) {
        const TunerView::NoteList notes = view.PresetNotes();
        editor_.Start(view.namedPresets, notes.notes, notes.count);
        if (presetsKept_) editor_.SetProblem("the presets file is kept: not saved");
        window_.SetTextInput(true);
        editor_.Draw(*app_.display, app_.overlay, view.width);
    } else if (command == commands::kDeletePreset && view.namedPreset >= 0) {
        if (presetsKept_) {
            Say("The presets file could not be read, so it is kept as it is: nothing is deleted.");
            return true;
        }
        NamedPresets after = view.namedPresets;
        after.Remove(view.namedPreset);
        const Status saved = SaveNamedPresets(after);
        if (!saved.IsOk()) {
            Say(("Cannot save the presets: " + saved.Message() + "; the file is kept as it was.").c_str());
            return true;
        }
        view.SwitchPreset(commands::kGeneral);  // the record's choice for it
        view.namedPresets = after;
    }
    Present();
    return true;
}

void PresetControl::Finish(PresetEditor::Outcome outcome) {
    TunerView& view = app_.tunerView;
    if (outcome == PresetEditor::Outcome::kDone) {
        const Status saved = presetsKept_ ? Status(1, "the presets file could not be read and is kept as it is")
                                          : SaveNamedPresets(editor_.Result());
        if (!saved.IsOk()) {
            // Still editing: the preset is not lost, and Esc gives up.
            editor_.Resume("not saved: " + saved.Message());
            editor_.Draw(*app_.display, app_.overlay, view.width);
            return;
        }
        view.namedPresets = editor_.Result();
        view.SelectPreset(commands::kNamedPreset + view.namedPresets.count - 1);
    }
    window_.SetTextInput(false);
    view.RepaintAll();
}

bool PresetControl::TakeMessage(const WindowMessage& message) {
    if (!editor_.Active()) return false;
    TunerView& view = app_.tunerView;
    switch (message.kind) {
        case WindowMessageKind::kText:
            editor_.Type(message.text);
            break;
        case WindowMessageKind::kTextKey: {
            const int heard = view.tracker.freq > 0.0f ? view.tracker.nearestNote : -1;
            const PresetEditor::Outcome outcome = editor_.Key(message.textKey, heard);
            if (outcome != PresetEditor::Outcome::kEditing) {
                Finish(outcome);
                Present();
                return true;
            }
            break;
        }
        case WindowMessageKind::kTap:
            return message.y >= PresetEditor::kTop && message.y < PresetEditor::kTop + PresetEditor::kHeight;
        default:
            return false;
    }
    editor_.Draw(*app_.display, app_.overlay, view.width);
    Present();
    return true;
}

void PresetControl::Tick() {
    if (!editor_.Active() || editor_.Shown(app_.overlay)) return;
    editor_.Draw(*app_.display, app_.overlay, app_.tunerView.width);
}

}  // namespace qx
