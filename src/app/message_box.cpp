// Message boxes and error reports over the host's message box.
#include "app/message_box.h"

#include <cstdio>

#include "host/host_message_box.h"

namespace qx {

constexpr int kReportBytes = 200;

// A desktop window keeps its size and state while a box is open, so there
// is nothing to restore once the box closes.
void ShowMessage(const char* caption, const char* text) { ShowHostMessageBox(caption, text); }

void ReportError(const char* message, int32_t code) {
    char text[kReportBytes];
    std::snprintf(text, sizeof text, "%s\n\nCode = %ld", message ? message : "",
                  static_cast<long>(code));
    ShowMessage("Error", text);
}

}  // namespace qx
