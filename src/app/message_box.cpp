// Message boxes and error reports over the host's message box.
#include "app/message_box.h"

#include <cstdio>
#include <string>

#include "host/host_message_box.h"

namespace qx {

constexpr int kReportBytes = 200;

// A desktop window keeps its size and state while a box is open, so there
// is nothing to restore once the box closes.
void ShowMessage(const char* caption, const char* text) { ShowHostMessageBox(caption, text); }

namespace {

// The report's own text, cut to its buffer.
void FormatReport(char (&text)[kReportBytes], const char* message, int32_t code) {
    std::snprintf(text, sizeof text, "%s\n\nCode = %ld", message ? message : "",
                  static_cast<long>(code));
}

}  // namespace

void ReportError(const char* message, int32_t code) {
    char text[kReportBytes];
    FormatReport(text, message, code);
    ShowMessage("Error", text);
}

void ReportError(const char* message, int32_t code, const char* advice) {
    char text[kReportBytes];
    FormatReport(text, message, code);
    std::string whole = text;
    if (advice != nullptr && advice[0] != '\0') whole += std::string("\n\n") + advice;
    ShowMessage("Error", whole.c_str());
}

}  // namespace qx
