// Notes as TSV lines: `--analyze --notes` and the session log share the format.
#pragma once

#include <cstddef>
#include <cstdio>

#include "tuner/note_history.h"
#include "tuning/tuning.h"

namespace qx {

constexpr size_t kNoteLineSize = 160;

// "start\tend\tnote\tmean_cents\tspread_cents\tsettle_ms\tvibrato_hz\tvibrato_cents"
// without a newline: times in seconds (six decimals, as the readings'),
// cents to two decimals, the settling time in whole milliseconds, the
// vibrato's rate to two decimals and extent to one; "nan" for what the
// note does not have.
void FormatNoteLine(char* out, size_t size, const MeasuredNote& note);

// NoteLines: readings in, one line per note on `out` as each ends.
class NoteLines final : public NoteListener {
public:
    NoteLines(std::FILE* out, float a4, const TuningChoice& tuning, int lockedNote, bool singing,
              StringNotes strings = {});
    void OnReading(double t, float hz);
    void Finish();
    void OnNote(const MeasuredNote& note) override;

private:
    std::FILE* out_;
    Tuning tuning_;
    NoteContext context_;
    NoteHistory history_;
};

}  // namespace qx
