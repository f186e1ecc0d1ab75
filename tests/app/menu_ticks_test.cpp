// The drop-ups' ticks read from the tuner's state: the preset, the view, the
// lock and the tuning's choices each tick their own item and no other, and
// a tick follows its state with no call when the state changes.
#include "app/menu_ticks.h"

#include <gtest/gtest.h>

#include "app/tuner_app.h"
#include "host/menu_bar.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "tuner/presets.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

// The ticked commands among `candidates`.
std::vector<int> Ticked(const TunerApp& app, std::initializer_list<int> candidates) {
    std::vector<int> on;
    for (const int c : candidates) {
        if (CommandTick(app, c) == MenuTick::kOn) on.push_back(c);
    }
    return on;
}

TEST(MenuTicks, EachStateTicksItsOwnItem) {
    Display display;
    TunerApp app(display);
    TunerView& view = app.tunerView;
    const auto presets = {commands::kGuitar, commands::kViolin, commands::kViola,   commands::kCello,
                          commands::kCustom1, commands::kCustom2, commands::kGeneral, commands::kSinging};
    view.SelectPreset(commands::kCello);
    EXPECT_EQ(Ticked(app, presets), std::vector<int>{commands::kCello});
    view.SelectPreset(commands::kSinging);
    EXPECT_EQ(Ticked(app, presets), std::vector<int>{commands::kSinging});
    view.presetCommand = 12345;  // a stored command that names no preset runs Guitar
    EXPECT_EQ(Ticked(app, presets), std::vector<int>{commands::kGuitar});
    view.SelectPreset(12345);  // the same, selected: the list's Guitar row too
    EXPECT_EQ(Ticked(app, {commands::kPresetRow, commands::kPresetRow + 1}), std::vector<int>{commands::kPresetRow});

    // A preset of the list ticks its own row only, not the record's preset
    // the record keeps for it; so does a named preset.
    view.SelectPreset(commands::kPresetRow + 1);  // Drop D, Guitar in the record
    EXPECT_EQ(Ticked(app, presets), std::vector<int>{});
    EXPECT_EQ(Ticked(app, {commands::kPresetRow, commands::kPresetRow + 1}), std::vector<int>{commands::kPresetRow + 1});
    const int uke[] = {67, 60, 64, 69};
    ASSERT_TRUE(view.namedPresets.Add("Uke", uke, 4, nullptr));
    view.SelectPreset(commands::kNamedPreset);
    EXPECT_EQ(Ticked(app, presets), std::vector<int>{});
    EXPECT_EQ(Ticked(app, {commands::kPresetRow + 1, commands::kNamedPreset}), std::vector<int>{commands::kNamedPreset});
    EXPECT_EQ(CommandTick(app, commands::kNewPreset), MenuTick::kOwn);

    view.mode = ViewMode::Strobe;
    EXPECT_EQ(Ticked(app, {commands::kViewSpiral, commands::kViewStrobe}), std::vector<int>{commands::kViewStrobe});
    EXPECT_EQ(CommandTick(app, commands::kLockNote), MenuTick::kOff);
    view.lockedNote = 69;
    EXPECT_EQ(CommandTick(app, commands::kLockNote), MenuTick::kOn);

    // The reading: one of Nearest string and Chromatic, one in-tune band.
    const auto reading = {commands::kReadNearestString, commands::kReadChromatic};
    const auto bands = {commands::kInTune, commands::kInTune + 1, commands::kInTune + 2};
    view.nearestString = true;
    view.inTuneBand = 0.02f;
    EXPECT_EQ(Ticked(app, reading), std::vector<int>{commands::kReadNearestString});
    EXPECT_EQ(Ticked(app, bands), std::vector<int>{commands::kInTune + 1});
    view.nearestString = false;
    view.inTuneBand = 0.05f;
    EXPECT_EQ(Ticked(app, reading), std::vector<int>{commands::kReadChromatic});
    EXPECT_EQ(Ticked(app, bands), std::vector<int>{commands::kInTune + 2});

    TuningChoice choice;
    choice.temperament = Temperament::Werckmeister3;
    choice.key = 7;
    choice.transpose = -2;
    choice.names = NameStyle::German;
    view.tuning.Set(choice);
    view.tracker.a4 = 442.0f;
    EXPECT_EQ(CommandTick(app, commands::kTemperament + static_cast<int>(Temperament::Werckmeister3)), MenuTick::kOn);
    EXPECT_EQ(CommandTick(app, commands::kTemperament + static_cast<int>(Temperament::Equal)), MenuTick::kOff);
    EXPECT_EQ(CommandTick(app, commands::kKey + 7), MenuTick::kOn);
    EXPECT_EQ(CommandTick(app, commands::kKey), MenuTick::kOff);
    EXPECT_EQ(CommandTick(app, commands::kTransposition + 1), MenuTick::kOn) << "in Bb";
    EXPECT_EQ(CommandTick(app, commands::kTransposition), MenuTick::kOff);
    EXPECT_EQ(CommandTick(app, commands::kNames + static_cast<int>(NameStyle::German)), MenuTick::kOn);
    EXPECT_EQ(CommandTick(app, commands::kReference + 4), MenuTick::kOn) << "442 Hz";
    EXPECT_EQ(CommandTick(app, commands::kReference + 3), MenuTick::kOff);
    view.tracker.a4 = 442.1f;
    EXPECT_EQ(CommandTick(app, commands::kReference + 4), MenuTick::kOff) << "no usual reference is on";

    // Commands that name no state here keep their items' own flags.
    for (const int c : {commands::kInfo, commands::kAbout, commands::kInputDevice, commands::kReferenceStep,
                        commands::kShowTemperaments, commands::kPause}) {
        EXPECT_EQ(CommandTick(app, c), MenuTick::kOwn) << c;
    }

    // Through the menu bar: the Instrument drop-up's tick moves with the preset.
    MenuBar menu(kPictureWidth, kPictureHeight);
    UseStateTicks(menu, app);
    view.SelectPreset(commands::kViolin);
    EXPECT_TRUE(menu.Checked(commands::kViolin));
    view.SelectPreset(commands::kCustom2);
    EXPECT_FALSE(menu.Checked(commands::kViolin));
    EXPECT_TRUE(menu.Checked(commands::kCustom2));
}

}  // namespace
}  // namespace qx
