// The "Tuning" drop-up: a main list of five choices, each opening the list of its values.
#include "app/tuning_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/a4_reference.h"
#include "app/settings_io.h"
#include "app/tuning_options.h"
#include "app/tuner_app.h"
#include "host/app_window.h"
#include "resources/command_table.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

constexpr size_t kTuningFileMaxBytes = 512;  // five short "name=value" lines
const char kTemperamentValue[] = "temperament";
const char kKeyValue[] = "key";
const char kTransposeValue[] = "transpose";
const char kNamesValue[] = "names";
const char kReferenceValue[] = "reference";
const char* const kTuningValues[] = {kTemperamentValue, kKeyValue, kTransposeValue, kNamesValue, kReferenceValue};
constexpr size_t kTuningValueCount = sizeof kTuningValues / sizeof kTuningValues[0];

const float kReferences[] = {415.0f, 430.0f, 432.0f, 440.0f, 442.0f, 443.0f, 466.0f};
// By index from kReferenceStep (the accelerators send some of them); the
// list shows them in the order of kStepOrder.
const float kReferenceSteps[] = {-1.0f, -0.1f, 0.1f, 1.0f, -0.5f, 0.5f};
const int kStepOrder[] = {0, 4, 1, 2, 5, 3};

// Every generated item's id stays inside its range of the command table.
template <typename T, size_t N>
constexpr int Count(const T (&)[N]) {
    return static_cast<int>(N);
}
static_assert(commands::kTemperament + kTemperamentCount - 1 <= commands::kTemperamentLast, "temperament ids");
static_assert(commands::kKey + 12 - 1 <= commands::kKeyLast, "key ids");
static_assert(commands::kTransposition + Count(kNamedTranspositions) - 1 <= commands::kTranspositionLast,
              "transposition ids");
static_assert(commands::kReference + Count(kReferences) - 1 <= commands::kReferenceLast, "reference ids");
static_assert(commands::kReferenceStep + Count(kReferenceSteps) - 1 <= commands::kReferenceStepLast,
              "reference step ids");
static_assert(commands::kNames + kNameStyleCount - 1 <= commands::kNamesLast, "name style ids");

// The readable file "tuning" beside the record, one "name=value" line per
// remembered choice; a missing, unknown or damaged line keeps its default.
struct TuningFile {
    std::string values[kTuningValueCount];

    static size_t Index(const char* name) {
        for (size_t i = 0; i < kTuningValueCount; ++i) {
            if (std::strcmp(kTuningValues[i], name) == 0) return i;
        }
        return kTuningValueCount;
    }
    const std::string& Get(const char* name) const { return values[Index(name)]; }
    void Set(const char* name, const std::string& value) { values[Index(name)] = value; }

    static TuningFile Load(Status* failure = nullptr) {
        TuningFile file;
        std::string text;
        const Status loaded = LoadChoiceText(kTuningChoiceFile, text, kTuningFileMaxBytes);
        if (failure != nullptr) *failure = loaded;
        ForEachChoiceLine(text, [&](const std::string& name, const std::string& value) {
            const size_t i = Index(name.c_str());
            if (i < kTuningValueCount) file.values[i] = value.substr(0, 31);
        });
        return file;
    }
    Status Save() const {
        std::string text;
        for (size_t i = 0; i < kTuningValueCount; ++i) {
            if (!values[i].empty()) text += std::string(kTuningValues[i]) + "=" + values[i] + "\n";
        }
        return SaveChoiceText(kTuningChoiceFile, text);
    }
};

// Whole tenths of a hertz: the reference moves in 0.1 Hz steps.
float RoundTenth(float hz) { return static_cast<float>(static_cast<long>(hz * 10.0f + 0.5f)) / 10.0f; }

std::string Hz(float a4) {
    char text[24];
    std::snprintf(text, sizeof text, "%.1f Hz", static_cast<double>(a4));
    return text;
}

}  // namespace

TuningChoice LoadTuningChoice(Status* failure) {
    TuningChoice choice;
    const TuningFile file = TuningFile::Load(failure);
    // Each value stands alone; a damaged one keeps its default.
    TemperamentByName(file.Get(kTemperamentValue).c_str(), &choice.temperament);
    PitchClassByName(file.Get(kKeyValue).c_str(), &choice.key);
    TranspositionByName(file.Get(kTransposeValue).c_str(), &choice.transpose);
    NameStyleByName(file.Get(kNamesValue).c_str(), &choice.names);
    return choice;
}

Status SaveTuningChoice(const TuningChoice& choice) {
    TuningFile file = TuningFile::Load();  // keeps the reference
    file.Set(kTemperamentValue, TemperamentName(choice.temperament));
    file.Set(kKeyValue, PitchClassName(NameStyle::English, choice.key));
    file.Set(kTransposeValue, std::to_string(choice.transpose));
    file.Set(kNamesValue, NameStyleName(choice.names));
    return file.Save();
}

float LoadReference(float recordA4) {
    float a4 = 0.0f;
    const std::string text = TuningFile::Load().Get(kReferenceValue);
    if (text.empty() || !ParseReference(text.c_str(), &a4)) return 0.0f;
    const float nearest = a4 < kA4Min ? kA4Min : a4 > kA4Max ? kA4Max : a4;
    return nearest == recordA4 ? a4 : 0.0f;
}

Status SaveReference(float a4) {
    TuningFile file = TuningFile::Load();
    if (A4InRange(a4) && file.Get(kReferenceValue).empty()) return Status();  // nothing beyond the record
    char value[24];
    std::snprintf(value, sizeof value, "%.1f", static_cast<double>(a4));
    file.Set(kReferenceValue, value);
    return file.Save();
}

TuningControl::TuningControl(AppWindow& window, TunerApp& app) : window_(window), app_(app) {}

void TuningControl::Attach() {
    MenuBar& menu = window_.Menu();
    menu.InsertDropUp(DropUp{"Tuning", {}}, -1);
    menuIndex_ = static_cast<int>(menu.DropUps().size()) - 1;
    // Opened by the user, the drop-up starts at its main list again,
    // whatever list was left when it last closed.
    menu.AddOpenListener([this](int index) {
        if (index != menuIndex_ || list_ == List::Main) return;
        list_ = List::Main;
        BuildItems();
    });
    BuildItems();
    window_.RepaintMenuBar();
}

void TuningControl::BuildItems() {
    const TunerView& view = app_.tunerView;
    const TuningChoice& c = view.tuning.Choice();
    std::vector<MenuItem> items;
    if (list_ != List::Main) {
        items.push_back(MenuItem{"< Back", commands::kTuningBack, false});
        items.push_back(MenuItem{});
    }
    char buffer[8];
    switch (list_) {
        case List::Main:
            items.push_back(MenuItem{c.hasScale ? "Scale: " + (c.scale.description.empty() ? c.scalePath
                                                                                           : c.scale.description)
                                                : std::string("Temperament: ") + TemperamentTitle(c.temperament),
                                     commands::kShowTemperaments, false});
            items.push_back(MenuItem{std::string("Key: ") + KeyName(c.key, c.names), commands::kShowKeys, false});
            items.push_back(MenuItem{std::string("Transpose: ") + TranspositionLabel(c.transpose, buffer),
                                     commands::kShowTranspositions, false});
            items.push_back(MenuItem{"A4: " + Hz(view.tracker.a4), commands::kShowReferences, false});
            items.push_back(MenuItem{std::string("Names: ") + NameStyleTitle(c.names), commands::kShowNames, false});
            break;
        case List::Temperaments:
            for (int i = 0; i < kTemperamentCount; ++i) {
                items.push_back(MenuItem{TemperamentTitle(static_cast<Temperament>(i)), commands::kTemperament + i});
            }
            break;
        case List::Keys:
            for (int pc = 0; pc < 12; ++pc) items.push_back(MenuItem{KeyName(pc, c.names), commands::kKey + pc});
            break;
        case List::Transpositions: {
            const int n = Count(kNamedTranspositions);
            for (int i = 0; i < n; ++i) {
                const char* label = TranspositionLabel(kNamedTranspositions[i].interval, buffer);
                items.push_back(MenuItem{i == 0 ? std::string(label) : std::string("In ") + label,
                                         commands::kTransposition + i});
            }
            items.push_back(MenuItem{});
            char now[32];
            std::snprintf(now, sizeof now, "%+d", c.transpose);
            items.push_back(MenuItem{std::string("Down a semitone (") + now + ")", commands::kTransposeDown, false});
            items.push_back(MenuItem{std::string("Up a semitone (") + now + ")", commands::kTransposeUp, false});
            break;
        }
        case List::References: {
            const float a4 = view.tracker.a4;
            for (int i = 0; i < Count(kReferences); ++i) {
                items.push_back(MenuItem{Hz(kReferences[i]), commands::kReference + i});
            }
            items.push_back(MenuItem{});
            for (const int i : kStepOrder) {
                char label[40];
                std::snprintf(label, sizeof label, "%+g Hz (%.1f)", static_cast<double>(kReferenceSteps[i]),
                              static_cast<double>(a4));
                items.push_back(MenuItem{label, commands::kReferenceStep + i, false});
            }
            break;
        }
        case List::Names:
            for (int i = 0; i < kNameStyleCount; ++i) {
                items.push_back(MenuItem{NameStyleTitle(static_cast<NameStyle>(i)), commands::kNames + i});
            }
            break;
    }
    window_.Menu().SetItems(menuIndex_, std::move(items));
}

void TuningControl::Show(List list, bool open) {
    list_ = list;
    BuildItems();
    if (open) window_.Menu().Open(menuIndex_);
    window_.RepaintMenuBar();
}

void TuningControl::Changed(const TuningChoice& choice) {
    app_.tunerView.ApplyTuning(choice);
    const Status saved = SaveTuningChoice(choice);
    if (!saved.IsOk() && saved.Code() != kChoiceKept) {
        std::fprintf(stderr, "quillorax: the tuning could not be saved: %s\n", saved.Message().c_str());
    }
}

void TuningControl::SetReference(float a4) {
    if (a4 < kReferenceMin) a4 = kReferenceMin;
    if (a4 > kReferenceMax) a4 = kReferenceMax;
    app_.tunerView.SetReference(a4);
    // Kept at shut-down with the record, as the slider's value is.
}

MenuTick TuningControl::Tick(const TunerApp& app, int command) {
    const TuningChoice& c = app.tunerView.tuning.Choice();
    const auto in = [command](int first, int count) { return command >= first && command < first + count; };
    bool on = false;
    if (in(commands::kTemperament, kTemperamentCount)) {
        on = !c.hasScale && static_cast<int>(c.temperament) == command - commands::kTemperament;
    } else if (in(commands::kKey, 12)) {
        on = c.key == command - commands::kKey;
    } else if (in(commands::kTransposition, Count(kNamedTranspositions))) {
        on = c.transpose == kNamedTranspositions[command - commands::kTransposition].interval;
    } else if (in(commands::kReference, Count(kReferences))) {
        on = app.tunerView.tracker.a4 == kReferences[command - commands::kReference];
    } else if (in(commands::kNames, kNameStyleCount)) {
        on = static_cast<int>(c.names) == command - commands::kNames;
    } else {
        return MenuTick::kOwn;
    }
    return on ? MenuTick::kOn : MenuTick::kOff;
}

void TuningControl::Apply(const TuningOptions& given) {
    TuningChoice choice = app_.tunerView.tuning.Choice();
    if (LayTuningOptions(given, choice)) Changed(choice);
    if (given.a4 != 0.0f) SetReference(given.a4);
    Show(List::Main, false);
}

bool TuningControl::HandleCommand(int command, bool fromKey) {
    if (command < kTuningSpan.first || command > kTuningSpan.last) return false;
    TuningChoice choice = app_.tunerView.tuning.Choice();
    const int transpositions = Count(kNamedTranspositions);
    const int references = Count(kReferences);
    // The main list's items that open a second list.
    const struct {
        int command;
        List list;
    } opens[] = {{commands::kShowTemperaments, List::Temperaments}, {commands::kShowKeys, List::Keys},
                 {commands::kShowTranspositions, List::Transpositions},
                 {commands::kShowReferences, List::References}, {commands::kShowNames, List::Names}};
    const auto opened = std::find_if(std::begin(opens), std::end(opens),
                                     [command](const auto& o) { return o.command == command; });
    List next = List::Main;
    bool keepOpen = false;
    if (opened != std::end(opens)) {
        next = opened->list;
        keepOpen = true;
    } else if (command == commands::kTuningBack) {
        keepOpen = true;
    } else if (command >= commands::kTemperament && command < commands::kTemperament + kTemperamentCount) {
        choice.temperament = static_cast<Temperament>(command - commands::kTemperament);
        choice.hasScale = choice.hasMapping = false;  // a temperament replaces a scale
        choice.scalePath.clear();
        Changed(choice);
    } else if (command >= commands::kKey && command < commands::kKey + 12) {
        choice.key = command - commands::kKey;
        Changed(choice);
    } else if (command >= commands::kTransposition && command < commands::kTransposition + transpositions) {
        choice.transpose = kNamedTranspositions[command - commands::kTransposition].interval;
        Changed(choice);
    } else if (command == commands::kTransposeDown || command == commands::kTransposeUp) {
        const int step = command == commands::kTransposeUp ? 1 : -1;
        if (std::abs(choice.transpose + step) <= kTransposeLimit) choice.transpose += step;
        Changed(choice);
        next = List::Transpositions;
        keepOpen = true;
    } else if (command >= commands::kReference && command < commands::kReference + references) {
        SetReference(kReferences[command - commands::kReference]);
    } else if (command >= commands::kReferenceStep && command < commands::kReferenceStep + Count(kReferenceSteps)) {
        SetReference(RoundTenth(app_.tunerView.tracker.a4 + kReferenceSteps[command - commands::kReferenceStep]));
        // A key changes the reference behind whatever list is kept; an item
        // of the list keeps it open for the next step.
        next = fromKey ? list_ : List::References;
        keepOpen = !fromKey;
    } else if (command >= commands::kNames && command < commands::kNames + kNameStyleCount) {
        choice.names = static_cast<NameStyle>(command - commands::kNames);
        Changed(choice);
    } else {
        return true;  // a command of the range that no item sends
    }
    Show(next, keepOpen);
    if (app_.ready) app_.display->Present(&app_.background, &app_.overlay);
    return true;
}

}  // namespace qx
