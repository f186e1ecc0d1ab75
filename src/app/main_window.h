// The main window's procedure and the calls that reach the window from anywhere.
#pragma once

#include "host/window_message.h"

namespace qx {

class AppWindow;
class HelpViewer;
struct TunerApp;

// The window and the application that the procedure and SendCommand serve
// (not owned; null detaches). Set right after the window is created.
void AttachMainWindow(AppWindow* window, TunerApp* app);
AppWindow* MainWindow();
// What the Manual command opens (not owned; null: nothing).
void SetHelpViewer(const HelpViewer* viewer);

// The window procedure: create, destroy, activate, paint, command, tap,
// close and quit. Activation pauses or resumes tone output and sets or
// clears `inactive`; paint merges the invalid rectangle when ready; the
// commands Quit (through close), About and Manual are handled here, every
// other command by OnCommand; taps go to OnTap; close destroys the
// window, and destroy posts the quit message.
void WindowProc(TunerApp& app, const WindowMessage& message);

// Sets or clears the checked look of the menu bar's button with `command`.
void CheckToolButton(int command, bool on);
// Delivers the command through the window procedure at once.
void SendCommand(int command);
// Posts the quit message with exit code 0.
void PostQuit();

// The About box: "About Quillorax", with a Done button.
void ShowAbout();

}  // namespace qx
