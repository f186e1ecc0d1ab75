// Message boxes and error reports: every message the program shows the user.
#pragma once

#include <cstdint>

namespace qx {

// A modal box with `caption` and `text`; returns when it is closed (at once
// when headless, after writing "caption: text" to stderr).
// User-interface thread only.
void ShowMessage(const char* caption, const char* text);

// Shows message and code as "%s\n\nCode = %ld" under the caption "Error".
// The text is cut to the 199 characters that the report's buffer holds.
void ReportError(const char* message, int32_t code);

}  // namespace qx
