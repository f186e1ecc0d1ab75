// Menu 102: the Instrument and Help pop-ups of the main window's menu bar.
#include "resources/menu_resource.h"

namespace qx {
namespace {

constexpr MenuResourceItem kInstrument[] = {
    {"Guitar", 40019}, {"Violin", 40020},  {"Viola", 40021},   {"Cello", 40022},
    {"Custom 1", 40028}, {"Custom 2", 40029}, {"General", 40024}, {nullptr, 0},
    {"Singing", 40023}, {nullptr, 0},      {"Info", 40032},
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
