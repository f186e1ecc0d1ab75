// Every command id of the main window, its name, the ranges of the
// drop-ups' generated items, and the keyboard accelerators.
#pragma once

namespace qx {

// The ids are the one place a command's number is written. Preset ids are
// part of the settings record (the chosen preset is saved as its command),
// so they never change.
namespace commands {
// The menu bar's buttons and the window's own commands.
constexpr int kQuit = 1;     // Ctrl+Q: deactivate, then close the window
constexpr int kPause = 101;  // pause check button, Space
constexpr int kClose = 102;  // cross button: quit without closing first

// Help menu.
constexpr int kAbout = 40003;   // Help > About, Ctrl+A
constexpr int kManual = 40027;  // Help > Manual, F1

// Instrument menu: the eight presets and Info.
constexpr int kGuitar = 40019;
constexpr int kViolin = 40020;
constexpr int kViola = 40021;
constexpr int kCello = 40022;
constexpr int kSinging = 40023;
constexpr int kGeneral = 40024;
constexpr int kCustom1 = 40028;
constexpr int kCustom2 = 40029;
constexpr int kInfo = 40032;

// Sent by the application to itself.
constexpr int kTestButton = 40010;  // the hidden Test button: does nothing
constexpr int kFreeze = 40030;      // sets frozen without touching the pause button
constexpr int kUnfreeze = 40031;    // clears frozen without touching the pause button

// Diagnostics, reached only by Ctrl+Shift and a letter.
constexpr int kSndProcTest = 40007;
constexpr int kSndProcTestAndReset = 40011;
constexpr int kPlayTestNote = 40012;
constexpr int kTimingSeries = 40013;
constexpr int kShowStatistics = 40014;
constexpr int kDrawingTest = 40015;

// Added at the end of the Instrument drop-up.
constexpr int kViewSpiral = 41200;  // the spiral and cent meter (the default)
constexpr int kViewStrobe = 41201;  // the strobe bands
constexpr int kLockNote = 41202;    // lock to the note on show, or unlock; key L
constexpr int kReadNearestString = 41220;  // measure from the preset's nearest string
constexpr int kReadChromatic = 41221;      // measure from the nearest note
constexpr int kInTune = 41222;             // + 0..2: the needle white within 1, 2, 5 cents
constexpr int kInTuneLast = 41224;
constexpr int kHoldTone = 41204;    // a tapped note sounds until tapped again (a check item)
constexpr int kStopTone = 41205;    // ends the reference tone; Esc
constexpr int kViewTrace = 41210;   // the trace of the readings and the note's figures; key R
constexpr int kNoteTable = 41211;   // the box with the last notes' figures; key N

// The window's own: F11.
constexpr int kFullScreen = 41203;  // the window fills the screen, or stops filling it

// The "Input" drop-up: generated items, an index added to the first id.
constexpr int kInputDevice = 41000;  // + index: 0 "Default", 1.. the listed devices
constexpr int kInputDeviceLast = 41099;
constexpr int kInputGain = 41100;  // + index into the gain items
constexpr int kInputGainLast = 41119;

// The "Tuning" drop-up: every id from kTuningFirst to kTuningLast is its.
constexpr int kTuningFirst = 41300;
constexpr int kShowTemperaments = 41300;  // the main list's items open a second list
constexpr int kShowKeys = 41301;
constexpr int kShowTranspositions = 41302;
constexpr int kShowReferences = 41303;
constexpr int kShowNames = 41304;
constexpr int kTuningBack = 41305;
constexpr int kTemperament = 41310;  // + Temperament
constexpr int kTemperamentLast = 41329;
constexpr int kKey = 41330;  // + pitch class
constexpr int kKeyLast = 41349;
constexpr int kTransposition = 41350;  // + index into the instruments (concert first)
constexpr int kTranspositionLast = 41359;
constexpr int kTransposeDown = 41360;
constexpr int kTransposeUp = 41361;
constexpr int kReference = 41370;  // + index into the usual references
constexpr int kReferenceLast = 41379;
constexpr int kReferenceStep = 41380;  // + 0..5: -1, -0.1, +0.1, +1, -0.5, +0.5 Hz
constexpr int kReferenceStepLast = 41389;
constexpr int kNames = 41390;  // + NameStyle
constexpr int kNamesLast = 41399;
constexpr int kTuningLast = 41399;

// The Instrument drop-up's list of presets and its other sub-lists: every
// id from kPresetsFirst to kPresetsLast is theirs. The record's presets in it send their own ids above.
constexpr int kPresetsFirst = 41400;
constexpr int kShowPresets = 41400;   // "More presets": the list in place of the menu
constexpr int kPresetsBack = 41401;   // back to the menu
constexpr int kNewPreset = 41402;     // a named preset made from the current one
constexpr int kDeletePreset = 41403;  // deletes the named preset in use
constexpr int kShowViews = 41404;     // "View >": the views, the lock and the note table
constexpr int kShowReadings = 41405;  // "Reading >": how a pitch is read, the in-tune band
constexpr int kPresetRow = 41410;     // + row of the preset table
constexpr int kPresetRowLast = 41439;
constexpr int kNamedPreset = 41440;  // + index of the named custom presets
constexpr int kNamedPresetLast = 41447;
constexpr int kPresetsLast = 41449;
}  // namespace commands

// Who answers a command: the main loop offers each command to the Input
// drop-up, then to the Tuning drop-up, then to the list of presets, and
// what none takes goes to the window procedure. A drop-up may take any id of its span, so no other
// command may lie in one.
enum class CommandHandler { kWindow, kInput, kTuning, kPresets };

struct CommandSpan {
    int first;
    int last;
};
constexpr CommandSpan kInputSpan = {commands::kInputDevice, commands::kInputGainLast};
constexpr CommandSpan kTuningSpan = {commands::kTuningFirst, commands::kTuningLast};
constexpr CommandSpan kPresetsSpan = {commands::kPresetsFirst, commands::kPresetsLast};

// One command, or (first < last) a range of generated items, with its name
// and the part that answers it.
struct CommandEntry {
    int first;
    int last;
    const char* name;
    CommandHandler handler;
};

constexpr CommandEntry SingleCommand(int id, const char* name, CommandHandler handler = CommandHandler::kWindow) {
    return {id, id, name, handler};
}

constexpr CommandEntry kCommandTable[] = {
    SingleCommand(commands::kQuit, "Quit"),
    SingleCommand(commands::kPause, "Pause"),
    SingleCommand(commands::kClose, "Close"),
    SingleCommand(commands::kAbout, "About"),
    SingleCommand(commands::kManual, "Manual"),
    SingleCommand(commands::kGuitar, "Guitar"),
    SingleCommand(commands::kViolin, "Violin"),
    SingleCommand(commands::kViola, "Viola"),
    SingleCommand(commands::kCello, "Cello"),
    SingleCommand(commands::kSinging, "Singing"),
    SingleCommand(commands::kGeneral, "General"),
    SingleCommand(commands::kCustom1, "Custom 1"),
    SingleCommand(commands::kCustom2, "Custom 2"),
    SingleCommand(commands::kInfo, "Info"),
    SingleCommand(commands::kTestButton, "Test button"),
    SingleCommand(commands::kFreeze, "Freeze"),
    SingleCommand(commands::kUnfreeze, "Unfreeze"),
    SingleCommand(commands::kSndProcTest, "SndProc timing"),
    SingleCommand(commands::kSndProcTestAndReset, "SndProc timing and view reset"),
    SingleCommand(commands::kPlayTestNote, "Test note"),
    SingleCommand(commands::kTimingSeries, "Timing series"),
    SingleCommand(commands::kShowStatistics, "Statistics"),
    SingleCommand(commands::kDrawingTest, "Drawing test"),
    SingleCommand(commands::kViewSpiral, "Spiral view"),
    SingleCommand(commands::kViewStrobe, "Strobe view"),
    SingleCommand(commands::kLockNote, "Lock note"),
    SingleCommand(commands::kFullScreen, "Full screen"),
    SingleCommand(commands::kReadNearestString, "Nearest string"),
    SingleCommand(commands::kReadChromatic, "Chromatic"),
    {commands::kInTune, commands::kInTuneLast, "In tune within", CommandHandler::kWindow},
    SingleCommand(commands::kHoldTone, "Hold tone"),
    SingleCommand(commands::kStopTone, "Stop tone"),
    SingleCommand(commands::kViewTrace, "Trace view"),
    SingleCommand(commands::kNoteTable, "Note table"),
    {commands::kInputDevice, commands::kInputDeviceLast, "Input device", CommandHandler::kInput},
    {commands::kInputGain, commands::kInputGainLast, "Input gain", CommandHandler::kInput},
    SingleCommand(commands::kShowTemperaments, "Show temperaments", CommandHandler::kTuning),
    SingleCommand(commands::kShowKeys, "Show keys", CommandHandler::kTuning),
    SingleCommand(commands::kShowTranspositions, "Show transpositions", CommandHandler::kTuning),
    SingleCommand(commands::kShowReferences, "Show references", CommandHandler::kTuning),
    SingleCommand(commands::kShowNames, "Show note names", CommandHandler::kTuning),
    SingleCommand(commands::kTuningBack, "Tuning back", CommandHandler::kTuning),
    {commands::kTemperament, commands::kTemperamentLast, "Temperament", CommandHandler::kTuning},
    {commands::kKey, commands::kKeyLast, "Key", CommandHandler::kTuning},
    {commands::kTransposition, commands::kTranspositionLast, "Transposition", CommandHandler::kTuning},
    SingleCommand(commands::kTransposeDown, "Transpose down", CommandHandler::kTuning),
    SingleCommand(commands::kTransposeUp, "Transpose up", CommandHandler::kTuning),
    {commands::kReference, commands::kReferenceLast, "Reference", CommandHandler::kTuning},
    {commands::kReferenceStep, commands::kReferenceStepLast, "Reference step", CommandHandler::kTuning},
    {commands::kNames, commands::kNamesLast, "Note names", CommandHandler::kTuning},
    SingleCommand(commands::kShowPresets, "More presets", CommandHandler::kPresets),
    SingleCommand(commands::kPresetsBack, "Presets back", CommandHandler::kPresets),
    SingleCommand(commands::kNewPreset, "New preset", CommandHandler::kPresets),
    SingleCommand(commands::kDeletePreset, "Delete preset", CommandHandler::kPresets),
    SingleCommand(commands::kShowViews, "Show views", CommandHandler::kPresets),
    SingleCommand(commands::kShowReadings, "Show readings", CommandHandler::kPresets),
    {commands::kPresetRow, commands::kPresetRowLast, "Preset", CommandHandler::kPresets},
    {commands::kNamedPreset, commands::kNamedPresetLast, "Named preset", CommandHandler::kPresets},
};
constexpr int kCommandTableSize = static_cast<int>(sizeof kCommandTable / sizeof kCommandTable[0]);

// The entry that holds `id`, or null when no command has it.
constexpr const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& entry : kCommandTable) {
        if (id >= entry.first && id <= entry.last) return &entry;
    }
    return nullptr;
}

// A key of an accelerator or of the menu bar; the host maps each to its own
// key code.
enum class AcceleratorKey {
    kA, kD, kL, kN, kP, kQ, kR, kS, kT, kSpace, kF1, kF10, kF11,
    kUp, kDown, kLeft, kRight, kEnter, kEscape,
};

// What the Ctrl and Shift keys must be for an accelerator to match.
enum class AcceleratorModifiers {
    kAny,        // whatever is held
    kCtrl,       // Ctrl held, Shift either way
    kCtrlShift,  // both held
    kNoCtrl,     // Ctrl not held, Shift either way
    kShift,      // Shift held, Ctrl not
    kPlain,      // neither held
};

struct Accelerator {
    AcceleratorKey key;
    AcceleratorModifiers modifiers;
    int command;
};

// The first entry that matches a key press gives its command; key repeat
// sends nothing, except for the reference's steps, which a held key
// repeats. A drop-up's item shows the key of the first entry that sends its
// command. Alt with a letter is the menu bar's (below), never an
// accelerator's.
constexpr Accelerator kAccelerators[] = {
    {AcceleratorKey::kP, AcceleratorModifiers::kCtrlShift, commands::kSndProcTest},
    {AcceleratorKey::kR, AcceleratorModifiers::kCtrlShift, commands::kSndProcTestAndReset},
    {AcceleratorKey::kN, AcceleratorModifiers::kCtrlShift, commands::kPlayTestNote},
    {AcceleratorKey::kT, AcceleratorModifiers::kCtrlShift, commands::kTimingSeries},
    {AcceleratorKey::kS, AcceleratorModifiers::kCtrlShift, commands::kShowStatistics},
    {AcceleratorKey::kD, AcceleratorModifiers::kCtrlShift, commands::kDrawingTest},
    {AcceleratorKey::kA, AcceleratorModifiers::kCtrl, commands::kAbout},
    {AcceleratorKey::kQ, AcceleratorModifiers::kCtrl, commands::kQuit},
    {AcceleratorKey::kF1, AcceleratorModifiers::kAny, commands::kManual},
    {AcceleratorKey::kSpace, AcceleratorModifiers::kNoCtrl, commands::kPause},
    {AcceleratorKey::kL, AcceleratorModifiers::kNoCtrl, commands::kLockNote},
    {AcceleratorKey::kS, AcceleratorModifiers::kNoCtrl, commands::kViewSpiral},
    {AcceleratorKey::kT, AcceleratorModifiers::kNoCtrl, commands::kViewStrobe},
    {AcceleratorKey::kF11, AcceleratorModifiers::kAny, commands::kFullScreen},
    // A4 by the slider's step, or by a tenth of a hertz with Shift; only
    // while no drop-up is open (then the arrows are the drop-up's).
    {AcceleratorKey::kUp, AcceleratorModifiers::kPlain, commands::kReferenceStep + 5},
    {AcceleratorKey::kDown, AcceleratorModifiers::kPlain, commands::kReferenceStep + 4},
    {AcceleratorKey::kUp, AcceleratorModifiers::kShift, commands::kReferenceStep + 2},
    {AcceleratorKey::kDown, AcceleratorModifiers::kShift, commands::kReferenceStep + 1},
    {AcceleratorKey::kEscape, AcceleratorModifiers::kAny, commands::kStopTone},
    {AcceleratorKey::kR, AcceleratorModifiers::kPlain, commands::kViewTrace},
    {AcceleratorKey::kN, AcceleratorModifiers::kPlain, commands::kNoteTable},
};

// The command of a key press with Ctrl and Shift as given, or 0.
constexpr int AcceleratorCommand(AcceleratorKey key, bool ctrl, bool shift) {
    for (const Accelerator& a : kAccelerators) {
        if (a.key != key) continue;
        const bool match = a.modifiers == AcceleratorModifiers::kAny ||
                           (a.modifiers == AcceleratorModifiers::kCtrl && ctrl) ||
                           (a.modifiers == AcceleratorModifiers::kCtrlShift && ctrl && shift) ||
                           (a.modifiers == AcceleratorModifiers::kNoCtrl && !ctrl) ||
                           (a.modifiers == AcceleratorModifiers::kShift && shift && !ctrl) ||
                           (a.modifiers == AcceleratorModifiers::kPlain && !shift && !ctrl);
        if (match) return a.command;
    }
    return 0;
}

// True for the commands whose key repeats while held.
constexpr bool AcceleratorRepeats(int command) {
    return command >= commands::kReferenceStep && command <= commands::kReferenceStepLast;
}

// The first accelerator that sends `command`, or null.
constexpr const Accelerator* AcceleratorOf(int command) {
    for (const Accelerator& a : kAccelerators) {
        if (a.command == command) return &a;
    }
    return nullptr;
}

// The menu bar's own keys. F10 opens the first drop-up, or closes the open
// one; Alt with a letter opens the drop-up whose title starts with it (the
// next such one when that one is open already). While a drop-up is open,
// Up and Down move between its items, Left and Right open the neighbouring
// drop-up, Enter chooses the item, Escape closes; no other key reaches the
// menu, and these keys send no accelerator's command meanwhile.
enum class MenuKey { kToggle, kUp, kDown, kLeft, kRight, kChoose, kClose };

struct MenuKeyBinding {
    AcceleratorKey key;
    MenuKey action;
    bool whenClosed;  // also while no drop-up is open
};

constexpr MenuKeyBinding kMenuKeys[] = {
    {AcceleratorKey::kF10, MenuKey::kToggle, true},  {AcceleratorKey::kUp, MenuKey::kUp, false},
    {AcceleratorKey::kDown, MenuKey::kDown, false},  {AcceleratorKey::kLeft, MenuKey::kLeft, false},
    {AcceleratorKey::kRight, MenuKey::kRight, false}, {AcceleratorKey::kEnter, MenuKey::kChoose, false},
    {AcceleratorKey::kEscape, MenuKey::kClose, false},
};

// The menu key of a key press while a drop-up is `open`; false when the
// key is not the menu's then.
constexpr bool MenuKeyOf(AcceleratorKey key, bool open, MenuKey* action) {
    for (const MenuKeyBinding& b : kMenuKeys) {
        if (b.key == key && (open || b.whenClosed)) {
            *action = b.action;
            return true;
        }
    }
    return false;
}

}  // namespace qx
