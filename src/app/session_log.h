// --log FILE: the notes of a live session appended to a TSV file.
#pragma once

#include <cstdio>
#include <string>

#include "tuner/note_history.h"

namespace qx {

constexpr char kSessionLogHeader[] =
    "date\tstart\tend\tnote\tmean_cents\tspread_cents\tsettle_ms\tvibrato_hz\tvibrato_cents\n";

// SessionLog: one line per ended note, the local date and time the note
// began first, then the --notes columns; a new (empty) file gets the
// header first. Each line is flushed as it is written, so a session that
// ends abruptly keeps its notes. A failure (the file cannot be opened, a
// write fails) is said once on `err` and the log stops; the tuner goes on.
class SessionLog final : public NoteListener {
public:
    SessionLog() = default;
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;
    ~SessionLog();

    // `clock`: the seconds of sound the notes' times count from, now (the
    // view's clock), to date a note by.
    void Open(const std::string& path, const double* clock, std::FILE* err);
    void OnNote(const MeasuredNote& note) override;
    bool Failed() const { return failed_; }

private:
    void Fail(const char* what);
    std::FILE* file_ = nullptr;
    std::string path_;
    const double* clock_ = nullptr;
    std::FILE* err_ = nullptr;
    bool failed_ = false;
};

}  // namespace qx
