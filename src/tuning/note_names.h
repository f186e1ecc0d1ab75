// Names of the twelve pitch classes in the spellings players read.
#pragma once

namespace qx {

enum class NameStyle {
    English,  // C C# D D# ... (the default)
    Flats,    // C Db D Eb ...
    German,   // C Cis D Es E F Fis G Gis A B H
    Solfege,  // fixed: Do Do# Re Re# Mi Fa Fa# Sol Sol# La La# Si
};
constexpr int kNameStyleCount = 4;
constexpr int kMaxNameChars = 4;  // "Sol#"

const char* NameStyleName(NameStyle s);   // "english", "flats", "german", "solfege"
const char* NameStyleTitle(NameStyle s);  // "English (C#)", ...
bool NameStyleByName(const char* name, NameStyle* out);
extern const char kNameStyleNames[];  // "english|flats|german|solfege"

// The pitch class's name, at most kMaxNameChars characters; pitchClass is
// taken modulo 12 (negative values too).
const char* PitchClassName(NameStyle s, int pitchClass);

// A pitch class (0 = C) from a key name in any of the styles ("C", "F#",
// "Bb", "Es", "H", "Sol", ...), case-insensitive for the first letter;
// false when it names none.
bool PitchClassByName(const char* name, int* pitchClass);

// True when a and b are the same text but for the case of ASCII letters.
bool EqualNoCase(const char* a, const char* b);

}  // namespace qx
