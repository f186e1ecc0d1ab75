// The host's modal message box, with a headless fallback to stderr.
#pragma once

struct SDL_Window;

namespace qx {

// The window that owns message boxes (null: none). Set by the application
// right after creating its main window.
void SetMessageBoxOwner(SDL_Window* window);

// The box drawn in the owner window itself (ShowWindowBox, with the
// window's own fonts): true when it was shown and closed, false when it
// could not be (then the host's box is used). Set with the owner; null: none.
using WindowBoxFunction = bool (*)(void* context, const char* caption, const char* text, const char* button);
void SetWindowBox(WindowBoxFunction box, void* context);

// Shows `text` under `caption` in a modal information box with one button
// (`button`, default "OK") and returns when it is closed: in the owner
// window when one is set and can show it (so it is drawn at the window's
// size with its fonts), else in SDL's own box. When no display can show one (SDL's video
// driver is offscreen or dummy, or the box fails), writes "caption: text"
// and a newline to stderr instead and returns at once: it never hangs.
// After an ending signal (ExitSignal) no box is shown any more: the text
// goes to stderr. User-interface thread only.
void ShowHostMessageBox(const char* caption, const char* text, const char* button = nullptr);

// Ends the box that is open, if any, as if it had been dismissed. SDL draws
// an X11 box in a child process of its own and waits for it; this ends
// that child. Async-signal-safe: for the ending signals' handler.
void EndMessageBoxForSignal();

}  // namespace qx
