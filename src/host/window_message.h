// The window procedure's messages, as the host window hands them to the application.
#pragma once

namespace qx {

enum class WindowMessageKind {
    kCreate,    // the window exists (always the first message)
    kDestroy,   // the window was destroyed by AppWindow::Destroy
    kActivate,  // state 1: shown or restored; 0: minimised or hidden (not focus)
    kPaint,     // the rectangle x, y, w, h of the picture must be drawn again
    kCommand,   // command id from the menu bar, a toolbar button or an accelerator
    kTap,       // left button (or touch) down at x, y in logical picture coordinates
    kClose,     // the window manager's close button, or SIGTERM
    kQuit,      // posted by PostQuit; exitCode holds the code
    kText,      // typed text (UTF-8) while text input is on
    kTextKey,   // a key that edits text while text input is on
};

// The keys of a text field.
enum class TextEditKey { kNone, kEnter, kEscape, kBackspace, kTab };

// One message. Only the fields named for its kind mean anything; the others
// are 0.
struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::kCreate;
    int state = 0;     // kActivate
    int command = 0;   // kCommand
    int x = 0;         // kPaint, kTap
    int y = 0;         // kPaint, kTap
    int w = 0;         // kPaint
    int h = 0;         // kPaint
    int exitCode = 0;  // kQuit
    bool lockModifier = false;  // kTap: Shift or Ctrl was held
    bool fromKey = false;       // kCommand: sent by an accelerator, not by a menu item
    char text[32] = {};         // kText: zero-terminated
    TextEditKey textKey = TextEditKey::kNone;  // kTextKey
};

}  // namespace qx
