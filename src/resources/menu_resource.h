// Menu 102: the main window's pop-up menus as data.
#pragma once

namespace qx {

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
