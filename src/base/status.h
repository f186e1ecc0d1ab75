// Status: how a failure crosses a module boundary, and every code it can carry.
#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace qx {

// The convention. An operation that can fail for a reason the user should
// know returns a Status (or, when it also returns a value, keeps one that
// the caller reads): code 0 is success with an empty message; any other
// code comes with a one-line message that says why, without the program's
// name and without a trailing newline. The module that fails reports
// nothing itself: the caller that knows whether a terminal or a box is
// listening says it, once, adding its own context ("cannot open the
// window: " + message). A failure found on a module's own thread, which
// has no caller to return to, goes to the report its owner installed
// (Sndin::SetErrorReport, FileWaveIn::ReportFailuresTo). Outcomes that are
// not failures (another instance was raised, a viewer is already running)
// stay enums; the settings store's kAbsent ("no value yet") is the one
// code that a caller never reports. The codes below are the only ones a Status carries
// besides those it passes through unchanged: a device's result code
// (kWaveIn*, kWaveOut*) and an errno value, with strerror's text as the
// message. A Status that is Ok holds no text and costs nothing to make or
// copy; a failure allocates its message, so one is made only where
// something failed, never per analysed frame.

// Exit codes of the command line.
constexpr int kExitOk = 0;
constexpr int kExitFile = 1;   // unreadable or non-audio file, write failure, start refused
constexpr int kExitUsage = 2;  // bad command line

// Start-up results, each shown in its error box with its code.
constexpr int kErrNoGraphics = 2;  // no window, renderer, texture or surface
constexpr int kErrNoMemory = 5;    // the buffers could not be had
constexpr int kNoCapture = 7;      // capture is unavailable

class Status {
public:
    // Success.
    Status() = default;
    // A failure: `code` is not 0 and `message` is one line.
    Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

    // A failed system call: the errno as code, strerror's text as message.
    static Status FromErrno(int error) { return Status(error, std::strerror(error)); }

    bool IsOk() const { return code_ == 0; }
    int Code() const { return code_; }
    const std::string& Message() const { return message_; }

private:
    int code_ = 0;
    std::string message_;
};

}  // namespace qx
