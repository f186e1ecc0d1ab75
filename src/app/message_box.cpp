// Message boxes and error reports over the host's message box.
#include "app/message_box.h"

#include <cstdio>

#include "platform/host_message_box.h"

namespace qx {

constexpr int kReportBytes = 200;

// The handheld restored its shell's full-screen state after each box; a
// desktop window keeps its state, so there is nothing to restore here.
void ShowMessage(const char* caption, const char* text) { ShowHostMessageBox(caption, text); }

void ReportError(const char* message, int32_t code) {
    char text[kReportBytes];
    std::snprintf(text, sizeof text, "%s\n\nCode = %ld", message ? message : "",
                  static_cast<long>(code));
    ShowMessage("Error", text);
}

}  // namespace qx
