// The box with the last notes' figures (Instrument > Note table, key N).
#pragma once

#include <cstddef>

#include "tuner/note_history.h"

namespace qx {

constexpr char kNoteTableCaption[] = "Notes";
constexpr size_t kNoteTableTextSize = 96 * (kNoteTableSize + 2);

// The kept notes, oldest first, one line each: the time the note began
// (seconds since the start), its name, mean offset and spread in cents,
// settling time ("never") and vibrato (rate and extent either way, "off"
// when not centred; "-" for none); "No notes yet." when none has ended.
// Cut to fit `size`.
void FormatNoteTable(char* out, size_t size, const NoteHistory& notes);

// FormatNoteTable shown in a box (on stderr without a display).
void ShowNoteTable(const NoteHistory& notes);

}  // namespace qx
