// FormatNoteTable and its box.
#include "app/note_table.h"

#include <cmath>
#include <cstdio>

#include "app/message_box.h"

namespace qx {

void FormatNoteTable(char* out, size_t size, const NoteHistory& notes) {
    if (size == 0) return;
    out[0] = '\0';
    if (notes.Kept() == 0) {
        std::snprintf(out, size, "No notes yet.");
        return;
    }
    size_t used = 0;
    const auto add = [&](const char* line) {
        const int n = std::snprintf(out + used, size - used, "%s\n", line);
        if (n > 0) used = used + static_cast<size_t>(n) < size ? used + static_cast<size_t>(n) : size - 1;
    };
    // Short enough for the box drawn in the picture (about 32 characters).
    add("s  note  cents  sd  settle  vibrato");
    for (int i = notes.Kept() - 1; i >= 0; --i) {
        const MeasuredNote& r = notes.Recent(i);
        const NoteFigures& f = r.figures;
        char settle[16], vibrato[48], line[112];
        if (std::isfinite(f.settleMs)) {
            std::snprintf(settle, sizeof settle, "%.0fms", static_cast<double>(f.settleMs));
        } else {
            std::snprintf(settle, sizeof settle, "never");
        }
        if (f.HasVibrato()) {
            std::snprintf(vibrato, sizeof vibrato, "%.1fHz %.0fc%s", static_cast<double>(f.vibratoHz),
                          static_cast<double>(f.vibratoCents), f.vibratoCentred ? "" : " off");
        } else {
            std::snprintf(vibrato, sizeof vibrato, "-");
        }
        std::snprintf(line, sizeof line, "%.1f  %s  %+.1f  %.1f  %s  %s", r.start, r.name,
                      static_cast<double>(f.meanCents), static_cast<double>(f.spreadCents), settle, vibrato);
        add(line);
    }
    if (used > 0 && out[used - 1] == '\n') out[used - 1] = '\0';
}

void ShowNoteTable(const NoteHistory& notes) {
    static char text[kNoteTableTextSize];  // a command's, not a frame's: one buffer for the program
    FormatNoteTable(text, sizeof text, notes);
    ShowMessage(kNoteTableCaption, text);
}

}  // namespace qx
