// The command table: every id answered by one part only, and every
// accelerator sending a known command.
#include "resources/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qx {
namespace {

bool Inside(const CommandEntry& entry, CommandSpan span) { return entry.first >= span.first && entry.last <= span.last; }
bool Apart(const CommandEntry& entry, CommandSpan span) { return entry.last < span.first || entry.first > span.last; }
bool ApartFromAll(const CommandEntry& entry) {
    return Apart(entry, kInputSpan) && Apart(entry, kTuningSpan) && Apart(entry, kPresetsSpan);
}

// The main loop offers a command to the Input drop-up, then to the Tuning
// drop-up, then to the list of presets, by span alone: a command of another part inside a span would
// never reach its own handler.
TEST(CommandTable, EveryIdBelongsToOneEntryAndItsHandlersSpan) {
    std::set<std::string> names;
    for (const CommandEntry& a : kCommandTable) {
        ASSERT_NE(a.name, nullptr);
        EXPECT_LE(a.first, a.last) << a.name;
        EXPECT_GT(a.first, 0) << a.name << ": 0 is the separator";
        EXPECT_TRUE(names.insert(a.name).second) << "two entries named " << a.name;
        for (const CommandEntry& b : kCommandTable) {
            if (&a == &b) continue;
            EXPECT_TRUE(a.last < b.first || a.first > b.last) << a.name << " overlaps " << b.name;
        }
        switch (a.handler) {
            case CommandHandler::kWindow:
                EXPECT_TRUE(ApartFromAll(a)) << a.name << " lies in a drop-up's span";
                break;
            case CommandHandler::kInput:
                EXPECT_TRUE(Inside(a, kInputSpan) && Apart(a, kTuningSpan) && Apart(a, kPresetsSpan)) << a.name;
                break;
            case CommandHandler::kTuning:
                EXPECT_TRUE(Inside(a, kTuningSpan) && Apart(a, kInputSpan) && Apart(a, kPresetsSpan)) << a.name;
                break;
            case CommandHandler::kPresets:
                EXPECT_TRUE(Inside(a, kPresetsSpan) && Apart(a, kInputSpan) && Apart(a, kTuningSpan)) << a.name;
                break;
        }
    }
    EXPECT_EQ(FindCommand(commands::kInputGain + 3)->name, std::string("Input gain"));
    EXPECT_EQ(FindCommand(0), nullptr);
}

// Each accelerator sends a known command (the window's, or one step of
// the Tuning drop-up's reference, as its items do), and none is hidden by
// an earlier one for the same key that matches whenever it would.
TEST(CommandTable, EveryAcceleratorSendsAKnownCommandAndIsReachable) {
    for (const Accelerator& a : kAccelerators) {
        const CommandEntry* entry = FindCommand(a.command);
        ASSERT_NE(entry, nullptr) << a.command;
        if (entry->first != entry->last) {
            EXPECT_TRUE(AcceleratorRepeats(a.command)) << entry->name << ": only the reference's steps";
        } else {
            EXPECT_EQ(entry->handler, CommandHandler::kWindow) << entry->name;
        }
        bool reached = false;
        for (bool ctrl : {false, true}) {
            for (bool shift : {false, true}) reached = reached || AcceleratorCommand(a.key, ctrl, shift) == a.command;
        }
        EXPECT_TRUE(reached) << entry->name << " is never sent";
    }
}

// What Ctrl and Shift do to a key: diagnostics need both, the Ctrl keys
// take Shift too, Space and L refuse Ctrl, F1 takes anything.
TEST(CommandTable, ModifiersOfAKeyPress) {
    using K = AcceleratorKey;
    const struct {
        K key;
        bool ctrl, shift;
        int command;
    } cases[] = {
        {K::kP, true, true, commands::kSndProcTest}, {K::kP, true, false, 0},
        {K::kP, false, true, 0},                     {K::kA, true, true, commands::kAbout},
        {K::kA, false, false, 0},                    {K::kQ, true, false, commands::kQuit},
        {K::kF1, true, true, commands::kManual},     {K::kSpace, false, true, commands::kPause},
        {K::kSpace, true, false, 0},                 {K::kL, false, false, commands::kLockNote},
        {K::kL, true, true, 0},
        {K::kS, false, false, commands::kViewSpiral}, {K::kS, true, true, commands::kShowStatistics},
        {K::kT, false, true, commands::kViewStrobe},  {K::kF11, true, false, commands::kFullScreen},
        {K::kUp, false, false, commands::kReferenceStep + 5},  // +0.5 Hz
        {K::kUp, false, true, commands::kReferenceStep + 2},   // +0.1 Hz
        {K::kDown, false, false, commands::kReferenceStep + 4},
        {K::kDown, false, true, commands::kReferenceStep + 1},
        {K::kUp, true, false, 0},                     {K::kF10, false, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceleratorCommand(c.key, c.ctrl, c.shift), c.command)
            << static_cast<int>(c.key) << " ctrl " << c.ctrl << " shift " << c.shift;
    }
}

// F10 is the menu's whether or not a drop-up is open; the arrows, Enter and
// Escape only while one is (else the arrows step the reference).
TEST(CommandTable, MenuKeysWhileOpenAndClosed) {
    MenuKey action = MenuKey::kClose;
    EXPECT_TRUE(MenuKeyOf(AcceleratorKey::kF10, false, &action));
    EXPECT_EQ(action, MenuKey::kToggle);
    EXPECT_FALSE(MenuKeyOf(AcceleratorKey::kUp, false, &action));
    EXPECT_TRUE(MenuKeyOf(AcceleratorKey::kUp, true, &action));
    EXPECT_EQ(action, MenuKey::kUp);
    EXPECT_TRUE(MenuKeyOf(AcceleratorKey::kEnter, true, &action));
    EXPECT_EQ(action, MenuKey::kChoose);
    EXPECT_FALSE(MenuKeyOf(AcceleratorKey::kL, true, &action));
}

}  // namespace
}  // namespace qx
