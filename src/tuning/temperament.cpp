// Temperaments built from their definitions: fifths tempered by fractions of a comma, or ratios.
#include "tuning/temperament.h"

#include "tuning/note_names.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

namespace qx {
namespace {

double Cents(double ratio) { return 1200.0 * std::log2(ratio); }

const double kPureFifth = Cents(3.0 / 2.0);                       // 701.955
const double kPythagoreanComma = Cents(531441.0 / 524288.0);      // 3^12 / 2^19, 23.460
const double kSyntonicComma = Cents(81.0 / 80.0);                 // 21.506
const double kSchisma = kPythagoreanComma - kSyntonicComma;       // 1.954

struct Entry {
    Temperament id;
    const char* name;
    const char* title;
};
const Entry kEntries[kTemperamentCount] = {
    {Temperament::Equal, "equal", "Equal"},
    {Temperament::Pythagorean, "pythagorean", "Pythagorean"},
    {Temperament::Meantone4, "meantone4", "1/4-comma meantone"},
    {Temperament::Meantone6, "meantone6", "1/6-comma meantone"},
    {Temperament::Werckmeister3, "werckmeister3", "Werckmeister III"},
    {Temperament::Kirnberger3, "kirnberger3", "Kirnberger III"},
    {Temperament::Vallotti, "vallotti", "Vallotti"},
    {Temperament::Young, "young", "Young"},
    {Temperament::Just, "just", "Just (5-limit)"},
};

// The chain of fifths from C upwards, C-G, G-D, ..., F-C: fifth i rises from
// pitch class 7i mod 12. `narrowing[i]` is how much fifth i is narrower than
// pure, in cents. Pitch classes are placed by walking the chain upwards from
// C for `up` fifths and downwards from C for the rest; the fifth that is not
// walked is where the comma (or the wolf) lands.
void FromFifths(const double narrowing[12], int up, double cents[12]) {
    cents[0] = 0.0;
    double pitch = 0.0;
    for (int i = 0; i < up; ++i) {
        pitch += kPureFifth - narrowing[i];
        cents[(7 * (i + 1)) % 12] = std::fmod(pitch, 1200.0);
    }
    pitch = 0.0;
    for (int i = 11; i > up; --i) {  // F-C is fifth 11, Bb-F fifth 10, ...
        pitch -= kPureFifth - narrowing[i];
        const double folded = std::fmod(pitch, 1200.0);
        cents[(7 * i) % 12] = folded < 0.0 ? folded + 1200.0 : folded;
    }
}

// Fifths narrowed by `amount` at the chain positions listed (0: C-G, 1:
// G-D, 2: D-A, 3: A-E, 4: E-B, 5: B-F#, 6: F#-C#, ..., 11: F-C).
void Narrow(double narrowing[12], std::initializer_list<int> fifths, double amount) {
    for (int i : fifths) narrowing[i] = amount;
}

}  // namespace

const char kTemperamentNames[] =
    "equal|pythagorean|meantone4|meantone6|werckmeister3|kirnberger3|vallotti|young|just";

const char* TemperamentName(Temperament t) { return kEntries[static_cast<int>(t)].name; }
const char* TemperamentTitle(Temperament t) { return kEntries[static_cast<int>(t)].title; }

bool TemperamentByName(const char* name, Temperament* out) {
    if (name == nullptr) return false;
    for (const Entry& e : kEntries) {
        if (EqualNoCase(e.name, name)) {
            *out = e.id;
            return true;
        }
    }
    return false;
}

void TemperamentCents(Temperament t, double cents[12]) {
    double narrowing[12] = {};
    switch (t) {
        case Temperament::Equal:
            for (int i = 0; i < 12; ++i) cents[i] = 100.0 * i;
            return;
        case Temperament::Pythagorean:
            // Eb-Bb-F-C-G-D-A-E-B-F#-C#-G#: eight fifths up, three down.
            FromFifths(narrowing, 8, cents);
            return;
        case Temperament::Meantone4:
        case Temperament::Meantone6: {
            const double part = kSyntonicComma / (t == Temperament::Meantone4 ? 4.0 : 6.0);
            for (double& n : narrowing) n = part;
            FromFifths(narrowing, 8, cents);
            return;
        }
        case Temperament::Werckmeister3:
            Narrow(narrowing, {0, 1, 2, 5}, kPythagoreanComma / 4.0);
            FromFifths(narrowing, 6, cents);
            return;
        case Temperament::Kirnberger3:
            Narrow(narrowing, {0, 1, 2, 3}, kSyntonicComma / 4.0);
            Narrow(narrowing, {6}, kSchisma);
            FromFifths(narrowing, 7, cents);
            return;
        case Temperament::Vallotti:
            Narrow(narrowing, {0, 1, 2, 3, 4, 11}, kPythagoreanComma / 6.0);
            FromFifths(narrowing, 6, cents);
            return;
        case Temperament::Young:
            Narrow(narrowing, {0, 1, 2, 3, 4, 5}, kPythagoreanComma / 6.0);
            FromFifths(narrowing, 6, cents);
            return;
        case Temperament::Just: {
            // The 5-limit chromatic scale over the tonic.
            static const double kRatios[12][2] = {{1, 1},   {16, 15}, {9, 8},  {6, 5},   {5, 4},  {4, 3},
                                                  {45, 32}, {3, 2},   {8, 5},  {5, 3},   {16, 9}, {15, 8}};
            for (int i = 0; i < 12; ++i) cents[i] = Cents(kRatios[i][0] / kRatios[i][1]);
            return;
        }
    }
}

}  // namespace qx
