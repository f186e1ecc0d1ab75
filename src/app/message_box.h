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

// ReportError's box with one more paragraph after the code: `advice`, a
// plain line that says what to do. The report itself is as above.
void ReportError(const char* message, int32_t code, const char* advice);

// What to do after each start-up failure, said under its report.
constexpr char kNoMemoryAdvice[] = "Close some programs, then start Quillorax again.";
constexpr char kNoCaptureAdvice[] = "No microphone was found: connect one, or choose another in Input.";
constexpr char kNoGraphicsAdvice[] = "The display could not give Quillorax a picture: start it again, or with a smaller --scale.";
constexpr char kNoOutputAdvice[] = "No loudspeaker was found: the tuner works, but the notes you click are not heard.";

}  // namespace qx
