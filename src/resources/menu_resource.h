// Menu 102 and the toolbar, accelerator and help command ids of the main window.
#pragma once

namespace qx {

// Commands that the menu bar's buttons, the accelerators and the Help menu
// send. (The Instrument menu's preset commands live with the presets.)
namespace commands {
constexpr int kQuit = 1;         // Ctrl+Q: deactivate, then close the window
constexpr int kPause = 101;      // pause check button
constexpr int kClose = 102;      // cross button: quit without closing first
constexpr int kAbout = 40003;    // Help > About, Ctrl+A
constexpr int kManual = 40027;   // Help > Manual, F1
// Added on the desktop, at the end of the Instrument drop-up.
constexpr int kViewSpiral = 41200;  // the spiral and cent meter (the default)
constexpr int kViewStrobe = 41201;  // the strobe bands
constexpr int kLockNote = 41202;    // lock to the note on show, or unlock; key L
}  // namespace commands

// One entry of a pop-up menu: a label and its command, or a separator
// (label null, command 0).
struct MenuResourceItem {
    const char* label;
    int command;
};

// One pop-up menu of the menu bar.
struct MenuResourcePopup {
    const char* title;
    const MenuResourceItem* items;
    int itemCount;
};

// Menu 102: "Instrument" (pop-up 0) and "Help" (pop-up 1), with their items
// and separators in order.
extern const MenuResourcePopup MainMenu[2];
constexpr int kMainMenuPopups = 2;

}  // namespace qx
