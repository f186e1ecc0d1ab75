// Parsing of the tuning options; the Scala files are read once the line is parsed.
#include "app/tuning_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/decimal_number.h"
#include "os/printable_name.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

std::string Quoted(const char* value) { return "'" + PrintableName(value) + "'"; }

// "390 to 490 Hz": the reference range, from the tuning's own limits.
std::string ReferenceRange() {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f to %.0f Hz", static_cast<double>(kReferenceMin),
                  static_cast<double>(kReferenceMax));
    return text;
}

// "Bb, Eb, F, G, A, D or semitones from -12 to 12".
std::string TranspositionChoices() {
    std::string text;
    for (const NamedTransposition& t : kNamedTranspositions) {
        if (t.interval == 0) continue;  // concert pitch is 0 semitones
        text += text.empty() ? "" : ", ";
        text += t.label;
    }
    return text + " or semitones from -" + std::to_string(kTransposeLimit) + " to " + std::to_string(kTransposeLimit);
}

}  // namespace

bool ParseReference(const char* text, float* a4) {
    if (!IsDecimalNumber(text)) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    if (v < kReferenceMin || v > kReferenceMax) return false;
    *a4 = static_cast<float>(v);
    return true;
}

int ParseTuningOption(int argc, char** argv, int& i, TuningOptions& options, std::string& error) {
    const std::string arg = argv[i];
    static const char* const kTaken[] = {"--temperament", "--key", "--scala", "--kbm",
                                         "--transpose",   "--names", "--a4"};
    bool mine = false;
    for (const char* t : kTaken) mine = mine || arg == t;
    if (!mine) return 0;
    if (i + 1 >= argc) {
        error = arg + " needs " +
                (arg == "--temperament" ? std::string("one of ") + kTemperamentNames
                 : arg == "--key"       ? std::string("a note name such as C, F# or Bb")
                 : arg == "--scala"     ? std::string("a FILE.scl")
                 : arg == "--kbm"       ? std::string("a FILE.kbm")
                 : arg == "--transpose" ? std::string("Bb, Eb, F, G, A, D or semitones from -12 to 12")
                 : arg == "--names"     ? std::string("one of ") + kNameStyleNames
                                        : std::string("a frequency in Hz"));
        return 2;
    }
    const char* value = argv[++i];
    TuningChoice& c = options.choice;
    if (arg == "--temperament") {
        if (!TemperamentByName(value, &c.temperament)) {
            error = std::string("--temperament must be one of ") + kTemperamentNames + ", not " + Quoted(value);
            return 2;
        }
        options.temperamentGiven = true;
    } else if (arg == "--key") {
        if (!PitchClassByName(value, &c.key)) {
            error = "--key must be a note name such as C, F#, Bb, H or Sol, not " + Quoted(value);
            return 2;
        }
        options.keyGiven = true;
    } else if (arg == "--transpose") {
        if (!TranspositionByName(value, &c.transpose)) {
            error = "--transpose must be " + TranspositionChoices() + ", not " + Quoted(value);
            return 2;
        }
        options.transposeGiven = true;
    } else if (arg == "--names") {
        if (!NameStyleByName(value, &c.names)) {
            error = std::string("--names must be one of ") + kNameStyleNames + ", not " + Quoted(value);
            return 2;
        }
        options.namesGiven = true;
    } else if (arg == "--a4") {
        if (!ParseReference(value, &options.a4)) {
            error = "--a4 must be a frequency from " + ReferenceRange() + ", not " + Quoted(value);
            return 2;
        }
    } else if (value[0] == '\0') {
        error = arg + (arg == "--scala" ? " needs a FILE.scl" : " needs a FILE.kbm");
        return 2;
    } else if (arg == "--scala") {
        options.scalaPath = value;
    } else {
        options.kbmPath = value;
    }
    return 1;
}

int FinishTuningOptions(TuningOptions& options, std::string& error) {
    TuningChoice& c = options.choice;
    if (!options.kbmPath.empty() && options.scalaPath.empty()) {
        error = "--kbm maps the keys of a scale: give the scale with --scala";
        return 2;
    }
    if (!options.scalaPath.empty() && options.temperamentGiven) {
        error = "--temperament contradicts --scala, which gives the scale";
        return 2;
    }
    if (!options.kbmPath.empty() && options.keyGiven) {
        error = "--key contradicts --kbm, whose middle note is the scale's tonic";
        return 2;
    }
    if (!options.kbmPath.empty() && options.a4 != 0.0f) {
        error = "--a4 contradicts --kbm, whose reference note and frequency set the pitch";
        return 2;
    }
    if (options.scalaPath.empty()) return 0;
    ScalaScale scale;
    // The messages quote the path and the file's own words: escaped, as
    // every file name on a terminal is.
    if (!LoadScala(options.scalaPath, &scale, &error)) {
        error = PrintableName(error);
        return 2;
    }
    KeyboardMapping mapping;
    if (!options.kbmPath.empty()) {
        if (!LoadKeyboardMapping(options.kbmPath, scale.Size(), &mapping, &error)) {
            error = PrintableName(error);
            return 2;
        }
        const float a4 = Tuning::MappingReference(mapping);
        if (!ReferenceInRange(a4)) {
            char text[160];
            std::snprintf(text, sizeof text, "%s: the reference makes A4 %.1f Hz, outside %s",
                          PrintableName(options.kbmPath).c_str(), static_cast<double>(a4),
                          ReferenceRange().c_str());
            error = text;
            return 2;
        }
        options.a4 = a4;
        c.hasMapping = true;
        c.mapping = mapping;
    }
    c.hasScale = true;
    c.scale = std::move(scale);
    c.scalePath = options.scalaPath;
    return 0;
}

bool LayTuningOptions(const TuningOptions& given, TuningChoice& choice) {
    if (given.temperamentGiven) {
        choice.temperament = given.choice.temperament;
        choice.hasScale = choice.hasMapping = false;
        choice.scalePath.clear();
    }
    if (given.keyGiven) choice.key = given.choice.key;
    if (given.transposeGiven) choice.transpose = given.choice.transpose;
    if (given.namesGiven) choice.names = given.choice.names;
    if (given.choice.hasScale) {
        choice.hasScale = true;
        choice.scale = given.choice.scale;
        choice.scalePath = given.choice.scalePath;
        choice.hasMapping = given.choice.hasMapping;
        choice.mapping = given.choice.mapping;
    }
    return given.temperamentGiven || given.keyGiven || given.transposeGiven || given.namesGiven ||
           given.choice.hasScale;
}

}  // namespace qx
