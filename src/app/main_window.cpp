// The window procedure over the host window's messages, and the About box.
#include "app/main_window.h"

#include <cstdio>

#include "app/commands.h"
#include "app/tuner_app.h"
#include "audio/sndout.h"
#include "host/about_box.h"
#include "host/app_window.h"
#include "os/help_viewer.h"
#include "resources/menu_resource.h"
#include "os/printable_name.h"
#include "resources/command_table.h"

namespace qx {
namespace {

AppWindow* gMainWindow = nullptr;
TunerApp* gWindowApp = nullptr;
const HelpViewer* gHelpViewer = nullptr;

const char kAboutCaption[] = "About Quillorax";
// The version is the build's own (the project's version in CMake), the one
// --version prints and the package carries.
const char kAboutText[] =
    "Quillorax " QX_VERSION "\n\n"
    "A chromatic tuner: play or sing a note and see how far it is from the nearest one.\n\n"
    "Free software: you may use, study, share and improve it.";

void Activate(TunerApp& app, int state) {
    if (state != 0) {
        if (app.sndoutOk) Sndout::Resume();
        app.inactive = 0;
    } else {
        if (app.sndoutOk) Sndout::Pause();
        app.inactive = 1;
    }
}

// Help > Manual and F1. A missing manual or viewer is said once on stderr
// (not in a box: the tuner itself is fine), however often the key is hit.
void OpenManual() {
    if (gHelpViewer == nullptr) return;
    static bool said = false;
    const HelpViewer::Result result = gHelpViewer->Open();
    if (said || (result != HelpViewer::Result::kNoViewer && result != HelpViewer::Result::kNoManual)) {
        return;
    }
    said = true;
    std::fprintf(stderr, "quillorax: cannot open the manual: %s\n", gHelpViewer->Error().Message().c_str());
    std::fflush(stderr);
}

void Close() {
    // Default processing of close: the window goes, and its destroy handling
    // posts the quit message.
    if (gMainWindow != nullptr) {
        gMainWindow->Destroy();
    } else {
        PostQuit();
    }
}

// Every way out (Ctrl+Q, the close button, the window manager's close, an
// ending signal): pause output and mark the window inactive before it
// closes, so the tick after the quit message idles and cannot wait on a
// dead microphone or raise a box after the window has gone.
void Leave(TunerApp& app) {
    Activate(app, 0);
    Close();
}

void Command(TunerApp& app, int id) {
    switch (id) {
        case commands::kQuit:
            Leave(app);
            return;
        case commands::kAbout:
            ShowAbout();
            return;
        case commands::kManual:
            OpenManual();
            return;
        default:
            OnCommand(app, id);
            return;
    }
}

}  // namespace

void AttachMainWindow(AppWindow* window, TunerApp* app) {
    gMainWindow = window;
    gWindowApp = app;
}

AppWindow* MainWindow() { return gMainWindow; }

void SetHelpViewer(const HelpViewer* viewer) { gHelpViewer = viewer; }

void WindowProc(TunerApp& app, const WindowMessage& m) {
    switch (m.kind) {
        case WindowMessageKind::kCreate:
            // The host window builds its menu bar and buttons as it opens.
            return;
        case WindowMessageKind::kDestroy:
            PostQuit();
            return;
        case WindowMessageKind::kActivate:
            Activate(app, m.state);
            return;
        case WindowMessageKind::kPaint:
            if (app.ready) {
                app.display->MergePaint(&app.background, &app.overlay, m.x, m.y, m.w, m.h);
            }
            return;
        case WindowMessageKind::kCommand:
            Command(app, m.command);
            return;
        case WindowMessageKind::kTap:
            // Coordinates arrive as 16-bit signed values, as the window procedure reads them.
            OnTap(app, static_cast<int16_t>(m.x), static_cast<int16_t>(m.y), m.lockModifier);
            return;
        case WindowMessageKind::kClose:
            Leave(app);
            return;
        case WindowMessageKind::kQuit:
            return;
        case WindowMessageKind::kText:
        case WindowMessageKind::kTextKey:
            return;  // a text field's, when one is open (PresetControl)
    }
}

void CheckToolButton(int command, bool on) {
    if (gMainWindow != nullptr) gMainWindow->SetChecked(command, on);
}

void SendCommand(int command) {
    if (gWindowApp == nullptr) return;
    WindowMessage m;
    m.kind = WindowMessageKind::kCommand;
    m.command = command;
    WindowProc(*gWindowApp, m);
}

void PostQuit() {
    if (gMainWindow != nullptr) gMainWindow->PostQuit(0);
}

void ShowAbout() { ShowAboutBox(kAboutCaption, kAboutText, "Done"); }

}  // namespace qx
