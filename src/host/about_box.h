// The About box: a modal message box with one named button, or stderr when headless.
#pragma once

namespace qx {

// Shows `text` under `caption` with a single button labelled `button`
// (e.g. "Done") and returns when it is dismissed. Owned by the message-box
// owner window. When no display can show it (offscreen or dummy video, or
// the box fails), writes "caption: text" to stderr and returns at once.
// User-interface thread only.
void ShowAboutBox(const char* caption, const char* text, const char* button);

}  // namespace qx
