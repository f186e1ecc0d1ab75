// The named custom presets: their checks, and their readable text form.
#include "tuner/named_presets.h"

#include <cctype>
#include <cstring>

#include "analysis/notes.h"
#include "resources/command_table.h"
#include "tuner/note_target.h"
#include "tuning/note_names.h"

namespace qx {
namespace {

const char kFormatComment[] =
    "# Quillorax custom presets: a name, '=', then the notes in string order (string 1 last)\n";

std::string Trimmed(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// Printable bytes (UTF-8 letters included) with no '=' that could end it.
bool NameIsValid(const std::string& name, std::string* why) {
    if (name.empty()) {
        *why = "the name is empty";
        return false;
    }
    if (name.size() > static_cast<size_t>(kInstrumentNameSize)) {
        *why = "the name is longer than 12 bytes";
        return false;
    }
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '=') {
            *why = "the name holds a character a preset name may not (a control character or '=')";
            return false;
        }
    }
    if (name != Trimmed(name)) {
        *why = "the name begins or ends with a space";
        return false;
    }
    if (name[0] == '#') {
        *why = "the name begins with '#', which makes its line a comment";
        return false;
    }
    return true;
}

}  // namespace

bool ParsePresetNote(const std::string& text, int* note) {
    // The note names of --lock, over the same range (A0 to C8).
    static_assert(kPresetLowestNote == kLowestNamedNote, "a preset's notes are those a name may give");
    return text.find('\0') == std::string::npos && ParseNoteName(text.c_str(), note);
}

int ParsePresetNotes(const std::string& text, int notes[kInstrumentMaxNotes], std::string* why) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',') ++end;
        const std::string word = text.substr(i, end - i);
        int note = 0;
        if (!ParsePresetNote(word, &note)) {
            *why = "'" + word + "' is not a note from A0 to C8 (such as E2, F#3 or Bb1)";
            return -1;
        }
        if (count == kInstrumentMaxNotes) {
            *why = "a preset holds at most 6 notes";
            return -1;
        }
        notes[count++] = note;
        i = end;
    }
    if (count == 0) *why = "there are no notes";
    return count == 0 ? -1 : count;
}

std::string FormatPresetNotes(const int8_t* notes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char name[8];
        FormatNoteName(name, sizeof name, notes[i]);
        if (i > 0) text += ' ';
        text += name;
    }
    return text;
}

int NamedPresets::Find(const std::string& name) const {
    for (int i = 0; i < count; ++i) {
        if (EqualNoCase(Name(i).c_str(), name.c_str())) return i;
    }
    return -1;
}

std::string NamedPresets::Name(int i) const {
    const Instrument& p = presets[i];
    return std::string(p.name, strnlen(p.name, sizeof p.name));
}

bool NamedPresets::Add(const std::string& name, const int* notes, int noteCount, std::string* why) {
    std::string unused;
    if (why == nullptr) why = &unused;
    if (!NameIsValid(name, why)) return false;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (Find(name) >= 0 || PresetCommandByName(lower.c_str()) != 0) {
        *why = "a preset named '" + name + "' is there already";
        return false;
    }
    if (noteCount < 1 || noteCount > kInstrumentMaxNotes) {
        *why = noteCount < 1 ? "there are no notes" : "a preset holds at most 6 notes";
        return false;
    }
    for (int i = 0; i < noteCount; ++i) {
        if (notes[i] < kPresetLowestNote || notes[i] > kHighestNote) {
            *why = "a note lies outside A0 to C8";
            return false;
        }
    }
    if (count == kNamedPresetMax) {
        *why = "there are 8 custom presets already; delete one first";
        return false;
    }
    Instrument& p = presets[count];
    p = Instrument{};
    std::memcpy(p.name, name.data(), name.size());
    p.noteCount = static_cast<int8_t>(noteCount);
    for (int i = 0; i < noteCount; ++i) p.notes[i] = static_cast<int8_t>(notes[i]);
    ++count;
    return true;
}

const Instrument* PresetInstrument(int command, const NamedPresets& named) {
    const int i = command - commands::kNamedPreset;
    if (i >= 0 && i < named.count && command <= commands::kNamedPresetLast) return &named.presets[i];
    if (command == commands::kCustom1 || command == commands::kCustom2 || command == commands::kGeneral ||
        command == commands::kSinging) {
        return nullptr;
    }
    const PresetRow* row = PresetRowOf(command);
    return row != nullptr ? row->instrument : &InstrumentTable[0];  // any other command is Guitar
}

void NamedPresets::Remove(int i) {
    if (i < 0 || i >= count) return;
    for (int k = i; k + 1 < count; ++k) presets[k] = presets[k + 1];
    presets[--count] = Instrument{};
}

int ParseNamedPresets(const std::string& text, NamedPresets& presets, std::string* firstProblem) {
    presets = NamedPresets{};
    int problems = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        std::string why;
        const size_t eq = line.find('=');
        int notes[kInstrumentMaxNotes];
        int count = -1;
        if (eq == std::string::npos) {
            why = "no '=' between a name and its notes";
        } else {
            count = ParsePresetNotes(line.substr(eq + 1), notes, &why);
        }
        if (count > 0) presets.Add(Trimmed(line.substr(0, eq)), notes, count, &why);
        if (count > 0 && why.empty()) continue;
        if (problems++ == 0 && firstProblem != nullptr) {
            *firstProblem = "line " + std::to_string(lineNumber) + ": " + why;
        }
    }
    return problems;
}

std::string FormatNamedPresets(const NamedPresets& presets) {
    std::string text = kFormatComment;
    for (int i = 0; i < presets.count; ++i) {
        const Instrument& p = presets.presets[i];
        text += presets.Name(i) + "=" + FormatPresetNotes(p.notes, p.noteCount) + "\n";
    }
    return text;
}

}  // namespace qx
