// The four spellings of the pitch classes and the key names they accept.
#include "tuning/note_names.h"

#include <cctype>
#include <cstring>

namespace qx {
namespace {

const char* const kNames[kNameStyleCount][12] = {
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"},
    {"C", "Cis", "D", "Es", "E", "F", "Fis", "G", "Gis", "A", "B", "H"},
    {"Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si"},
};
const char* const kStyleNames[kNameStyleCount] = {"english", "flats", "german", "solfege"};
const char* const kStyleTitles[kNameStyleCount] = {"English (C#)", "English (Db)", "German (H, B)",
                                                   "Solfege (Do Re Mi)"};

}  // namespace

const char kNameStyleNames[] = "english|flats|german|solfege";

const char* NameStyleName(NameStyle s) { return kStyleNames[static_cast<int>(s)]; }
const char* NameStyleTitle(NameStyle s) { return kStyleTitles[static_cast<int>(s)]; }

bool NameStyleByName(const char* name, NameStyle* out) {
    for (int i = 0; name != nullptr && i < kNameStyleCount; ++i) {
        if (EqualNoCase(name, kStyleNames[i])) {
            *out = static_cast<NameStyle>(i);
            return true;
        }
    }
    return false;
}

const char* PitchClassName(NameStyle s, int pitchClass) {
    return kNames[static_cast<int>(s)][((pitchClass % 12) + 12) % 12];
}

bool PitchClassByName(const char* name, int* pitchClass) {
    if (name == nullptr || name[0] == '\0') return false;
    // English first, so "B" is B natural (a German B flat is given as "Bb");
    // the German-only spellings (H, Cis, Es, ...) and solfege follow.
    static const NameStyle kOrder[] = {NameStyle::English, NameStyle::Flats, NameStyle::Solfege,
                                       NameStyle::German};
    for (NameStyle s : kOrder) {
        for (int pc = 0; pc < 12; ++pc) {
            if (EqualNoCase(name, kNames[static_cast<int>(s)][pc])) {
                *pitchClass = pc;
                return true;
            }
        }
    }
    // Other enharmonic spellings: E#, Fb, B#, Cb and the German Des, Ges, As, Dis.
    static const struct { const char* name; int pc; } kExtra[] = {
        {"E#", 5}, {"Fb", 4}, {"B#", 0}, {"Cb", 11}, {"Des", 1}, {"Dis", 3},
        {"Ges", 6}, {"As", 8}, {"Ais", 10}, {"Eis", 5}, {"His", 0}, {"Ces", 11},
    };
    for (const auto& e : kExtra) {
        if (EqualNoCase(name, e.name)) {
            *pitchClass = e.pc;
            return true;
        }
    }
    return false;
}

bool EqualNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}


}  // namespace qx
