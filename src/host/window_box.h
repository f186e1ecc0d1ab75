// A modal message box drawn in the tuner's own window, with its own fonts.
#pragma once

#include <string>
#include <vector>

namespace qx {

class SdlScreen;
class TtfText;

// The box over the picture: the picture dimmed, a panel with the caption on
// a bar, the text in the window's default face (the menu bar's), wrapped to
// the panel, and one button. It is drawn in client pixels and shown through
// the screen, so it grows with the window like everything else in it and is
// as readable as the picture's own text at any size.
//
// Modal: ShowWindowBox runs its own event loop until Enter, Escape, Space
// or a click on the button closes the box, or the window's close button,
// SDL_QUIT or an ending signal (ExitSignal) ends it; events it does not
// take (the close, window changes) are put back for the application, and
// the picture is shown again as it was. False, with nothing shown, when the
// window is not open or not on show (hidden, minimised), the default face
// is missing, or the text does not fit
// on the picture: the caller then uses the host's own box.
// User-interface thread only.
bool ShowWindowBox(SdlScreen& screen, const TtfText& text, const char* caption, const char* body,
                   const char* button);

// The lines `body` is wrapped into for a width of `width` pixels in the
// default face: paragraphs at each '\n', words at spaces, a word wider than
// the line cut where it must be. For tests and the box's own layout.
std::vector<std::string> WrapText(const TtfText& text, const char* body, int width);

}  // namespace qx
