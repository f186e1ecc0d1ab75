// The tuning model: per-pitch-class offsets or scale degrees, and the nearest target.
#include "tuning/tuning.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/notes.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

constexpr int kReferencePitchClass = 9;  // A
constexpr double kOctaveCents = 1200.0;
constexpr double kOctaveTolerance = 0.01;  // cents: a period this close is an octave

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Header titles, short enough for the header row.
const char* ShortTitle(Temperament t) {
    static const char* const kShort[kTemperamentCount] = {"Equal",     "Pythag.",    "1/4 mean.",
                                                          "1/6 mean.", "Werck. III", "Kirnb. III",
                                                          "Vallotti",  "Young",      "Just"};
    return kShort[static_cast<int>(t)];
}

void CopyName(char out[kMaxNameChars + 1], const char* name) {
    std::strncpy(out, name, kMaxNameChars);
    out[kMaxNameChars] = '\0';
}

}  // namespace

bool TuningChoice::IsDefault() const {
    return temperament == Temperament::Equal && transpose == 0 && names == NameStyle::English && !hasScale;
}

float Tuning::MappingReference(const KeyboardMapping& m) {
    return static_cast<float>(m.referenceHz * std::pow(2.0, (69 - m.referenceNote) / 12.0));
}

void Tuning::Set(const TuningChoice& choice) {
    choice_ = choice;
    MakeHeader();
    degree_.clear();
    for (float& o : offset_) o = 0.0f;
    const bool mapped = choice.hasScale && choice.hasMapping;
    const int tonic = mapped ? choice.mapping.middleNote % 12 : ((choice.key % 12) + 12) % 12;
    twelve_ = !choice.hasScale ||
              (choice.scale.Size() == 12 && std::fabs(choice.scale.Period() - kOctaveCents) < kOctaveTolerance);

    if (twelve_) {
        double cents[12];
        if (choice.hasScale) {
            cents[0] = 0.0;
            for (int i = 1; i < 12; ++i) cents[i] = choice.scale.cents[static_cast<size_t>(i - 1)];
        } else if (choice.temperament == Temperament::Equal) {
            return;  // all offsets zero, exactly
        } else {
            TemperamentCents(choice.temperament, cents);
        }
        double raw[12];  // cents from equal temperament, by pitch class
        for (int i = 0; i < 12; ++i) raw[(tonic + i) % 12] = cents[i] - 100.0 * i;
        const int reference = mapped ? choice.mapping.referenceNote % 12 : kReferencePitchClass;
        for (int pc = 0; pc < 12; ++pc) offset_[pc] = static_cast<float>((raw[pc] - raw[reference]) / 100.0);
        return;
    }

    const int size = choice.scale.Size();
    degree_.push_back(0.0f);
    for (double c : choice.scale.cents) degree_.push_back(static_cast<float>(c / 100.0));
    tonicMidi_ = mapped ? choice.mapping.middleNote : 60 + tonic;
    tonicNote_ = static_cast<float>(tonicMidi_);
    if (mapped) {
        // The reference key's degree sounds at the mapping's frequency, and
        // the reference (MappingReference) puts that key on its own number.
        const int d = choice.mapping.referenceNote - choice.mapping.middleNote;
        const int periods = FloorDiv(d, size);
        const int j = d - periods * size;
        const double above = periods * (choice.scale.Period() / 100.0) + degree_[static_cast<size_t>(j)];
        tonicNote_ = static_cast<float>(choice.mapping.referenceNote - above);
    }
}

Target Tuning::TargetFor(float note) const {
    Target t;
    if (twelve_) {
        // The nearest note as the tracker rounds it, then its neighbours: a
        // tempered pitch may lie nearer from the next semitone. Ties keep
        // the first candidate, the plain nearest note.
        const int n0 = static_cast<int>(static_cast<double>(note) + 0.5);
        int best = n0;
        float bestDev = (note - static_cast<float>(n0)) - offset_[((n0 % 12) + 12) % 12];
        for (int step : {-1, 1, -2, 2}) {
            const int n = n0 + step;
            const float dev = (note - static_cast<float>(n)) - offset_[((n % 12) + 12) % 12];
            if (std::fabs(dev) < std::fabs(bestDev)) {
                best = n;
                bestDev = dev;
            }
        }
        t = Named(best);
        t.targetNote = static_cast<float>(best) + offset_[((best % 12) + 12) % 12];
        t.deviation = bestDev;
        t.cents = bestDev * 100.0f;
        return t;
    }
    const int size = static_cast<int>(degree_.size()) - 1;
    const float period = degree_.back();
    const float above = note - tonicNote_;
    int periods = static_cast<int>(std::floor(above / period));
    const float within = above - static_cast<float>(periods) * period;
    int best = 0;
    for (int j = 1; j <= size; ++j) {
        if (std::fabs(within - degree_[static_cast<size_t>(j)]) <
            std::fabs(within - degree_[static_cast<size_t>(best)])) {
            best = j;
        }
    }
    if (best == size) {
        best = 0;
        ++periods;
    }
    t.targetNote = tonicNote_ + static_cast<float>(periods) * period + degree_[static_cast<size_t>(best)];
    t.deviation = note - t.targetNote;
    t.cents = t.deviation * 100.0f;
    t.note = static_cast<int>(std::floor(static_cast<double>(t.targetNote) + 0.5));
    t.degree = best;
    // best < kScalaMaxPitches: at most four digits.
    std::snprintf(t.name, sizeof t.name, "%u", static_cast<unsigned>(best) % 10000u);
    t.octave = FloorDiv(tonicMidi_, 12) - 1 + periods;
    return t;
}

Target Tuning::TargetForHz(float hz, float a4, float* targetHz) const {
    const Target t = TargetFor(NoteFromFrequency(hz, a4));
    if (targetHz != nullptr) *targetHz = FrequencyFromNote(t.targetNote, a4);
    return t;
}

Target Tuning::Named(int note) const {
    Target t;
    t.note = note;
    t.targetNote = static_cast<float>(note) + offset_[((note % 12) + 12) % 12];
    const int written = WrittenNote(note, choice_.transpose);
    CopyName(t.name, PitchClassName(choice_.names, written));
    t.octave = FloorDiv(written, 12) - 1;
    return t;
}

float Tuning::OffsetCents(int pitchClass) const { return offset_[((pitchClass % 12) + 12) % 12] * 100.0f; }

void Tuning::HeaderText(char* out, size_t size) const {
    if (size == 0) return;
    std::snprintf(out, size, "%s", header_);
}

void Tuning::MakeHeader() {
    std::string text;
    if (choice_.hasScale) {
        // The file's own name, without folders and extension, is shorter
        // and more telling than most description lines.
        std::string name = choice_.scalePath;
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
        text = name.empty() ? choice_.scale.description : name;
    } else if (choice_.temperament != Temperament::Equal) {
        text = std::string(ShortTitle(choice_.temperament)) + " " + KeyName(choice_.key, choice_.names);
    }
    if (choice_.transpose != 0) {
        char buffer[8];
        if (!text.empty()) text += " ";
        text += std::string("in ") + TranspositionLabel(choice_.transpose, buffer);
    }
    std::snprintf(header_, sizeof header_, "%s", text.c_str());
}

}  // namespace qx
