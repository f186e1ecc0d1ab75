// Menu 102: the Instrument and Help pop-ups of the main window's menu bar.
#include "resources/menu_resource.h"

#include "resources/command_table.h"

namespace qx {
namespace {

constexpr MenuResourceItem kInstrument[] = {
    {"Guitar", commands::kGuitar},
    {"Violin", commands::kViolin},
    {"Viola", commands::kViola},
    {"Cello", commands::kCello},
    {"Custom 1", commands::kCustom1},
    {"Custom 2", commands::kCustom2},
    {"General", commands::kGeneral},
    {nullptr, 0},
    {"Singing", commands::kSinging},
    {nullptr, 0},
    {"Info", commands::kInfo},
};

constexpr MenuResourceItem kHelp[] = {
    {"About", commands::kAbout},
    {nullptr, 0},
    {"Manual", commands::kManual},
};

}  // namespace

const MenuResourcePopup MainMenu[kMainMenuPopups] = {
    {"Instrument", kInstrument, static_cast<int>(sizeof kInstrument / sizeof kInstrument[0])},
    {"Help", kHelp, static_cast<int>(sizeof kHelp / sizeof kHelp[0])},
};

}  // namespace qx
