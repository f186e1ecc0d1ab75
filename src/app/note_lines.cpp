// FormatNoteLine and the --notes printer.
#include "app/note_lines.h"

#include <cmath>

namespace qx {
namespace {

// A figure with `decimals`, or "nan"; never "-0.00".
void Figure(char* out, size_t size, float value, int decimals) {
    if (!std::isfinite(value)) {
        std::snprintf(out, size, "nan");
        return;
    }
    const double half = 0.5 * std::pow(10.0, -decimals);
    double v = static_cast<double>(value);
    if (v > -half && v < half) v = 0.0;
    std::snprintf(out, size, "%.*f", decimals, v);
}

}  // namespace

void FormatNoteLine(char* out, size_t size, const MeasuredNote& note) {
    const NoteFigures& f = note.figures;
    char mean[24], spread[24], settle[24], hz[24], extent[24];
    Figure(mean, sizeof mean, f.meanCents, 2);
    Figure(spread, sizeof spread, f.spreadCents, 2);
    Figure(settle, sizeof settle, f.settleMs, 0);
    Figure(hz, sizeof hz, f.vibratoHz, 2);
    Figure(extent, sizeof extent, f.vibratoCents, 1);
    std::snprintf(out, size, "%.6f\t%.6f\t%s\t%s\t%s\t%s\t%s\t%s", note.start, note.end, note.name, mean, spread,
                  settle, hz, extent);
}

NoteLines::NoteLines(std::FILE* out, float a4, const TuningChoice& tuning, int lockedNote, bool singing,
                     StringNotes strings)
    : out_(out), context_{&tuning_, a4, lockedNote, singing, strings} {
    tuning_.Set(tuning);
    history_.listener = this;
}

void NoteLines::OnReading(double t, float hz) { history_.OnReading(t, hz, context_); }

void NoteLines::Finish() { history_.Finish(context_); }

void NoteLines::OnNote(const MeasuredNote& note) {
    char line[kNoteLineSize];
    FormatNoteLine(line, sizeof line, note);
    std::fprintf(out_, "%s\n", line);
}

}  // namespace qx
