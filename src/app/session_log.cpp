// SessionLog: append, flush, and one word on failure.
#include "app/session_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/note_lines.h"
#include "os/printable_name.h"

namespace qx {

SessionLog::~SessionLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void SessionLog::Open(const std::string& path, const double* clock, std::FILE* err) {
    path_ = path;
    clock_ = clock;
    err_ = err;
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        Fail("open");
        return;
    }
    std::fseek(file_, 0, SEEK_END);
    if (std::ftell(file_) == 0 && (std::fputs(kSessionLogHeader, file_) < 0 || std::fflush(file_) != 0)) {
        Fail("write");
    }
}

void SessionLog::OnNote(const MeasuredNote& note) {
    if (file_ == nullptr || failed_) return;
    // The wall clock when the note began: now, less the sound heard since.
    const double ago = clock_ != nullptr ? *clock_ - note.start : 0.0;
    const std::time_t began = std::time(nullptr) - static_cast<std::time_t>(ago > 0.0 ? ago + 0.5 : 0.0);
    char date[32] = "";
    const std::tm* local = std::localtime(&began);
    if (local != nullptr) std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", local);
    char line[kNoteLineSize];
    FormatNoteLine(line, sizeof line, note);
    if (std::fprintf(file_, "%s\t%s\n", date, line) < 0 || std::fflush(file_) != 0) Fail("write");
}

void SessionLog::Fail(const char* what) {
    const int error = errno;
    failed_ = true;
    if (err_ != nullptr) {
        std::fprintf(err_, "quillorax: cannot %s the session log %s: %s; the notes are not logged\n", what,
                     PrintableName(path_).c_str(), std::strerror(error));
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace qx
