// The Input drop-up's items and what a chosen one means, against device
// lists a test makes up.
#include "app/input_menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/command_table.h"

namespace qx {
namespace {

// A command as "d<index>" in the device range, "g<index>" in the gain
// range, or its number.
std::string Command(int command) {
    if (command >= commands::kInputDevice && command <= commands::kInputDeviceLast) {
        return "d" + std::to_string(command - commands::kInputDevice);
    }
    if (command >= commands::kInputGain && command <= commands::kInputGainLast) {
        return "g" + std::to_string(command - commands::kInputGain);
    }
    return std::to_string(command);
}

// The items as "label@command" with a "*" for a check; "-" for a separator.
std::vector<std::string> Shown(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        out.push_back(item.IsSeparator() ? "-" : item.label + "@" + Command(item.command) + (item.checked ? "*" : ""));
    }
    return out;
}

TEST(InputMenuModel, ItemsForEachKindOfInput) {
    struct Case {
        const char* what;
        bool devices, gains;
        std::string chosen;
        GainSetting gain;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"microphone", true, true, "Webcam", GainSetting::Fixed(24.0f),
         {"Default@d0", "USB Mic@d1", "Webcam@d2*", "-", "Auto@g0", "0 dB@g1", "+12 dB@g2",
          "+24 dB@g3*", "+36 dB@g4"}},
        {"the default device, auto gain", true, true, "", GainSetting::Auto(),
         {"Default@d0*", "USB Mic@d1", "Webcam@d2", "-", "Auto@g0*", "0 dB@g1", "+12 dB@g2",
          "+24 dB@g3", "+36 dB@g4"}},
        {"a gain from the command line is added", true, true, "", GainSetting::Fixed(-6.5f),
         {"Default@d0*", "USB Mic@d1", "Webcam@d2", "-", "Auto@g0", "0 dB@g1", "+12 dB@g2",
          "+24 dB@g3", "+36 dB@g4", "-6.5 dB@g5*"}},
        {"a recording: gains only", false, true, "", GainSetting::Fixed(0.0f),
         {"Auto@g0", "0 dB@g1*", "+12 dB@g2", "+24 dB@g3", "+36 dB@g4"}},
        {"classic: devices only", true, false, "USB Mic", GainSetting::Off(),
         {"Default@d0", "USB Mic@d1*", "Webcam@d2"}},
        {"a device no longer listed is checked nowhere", true, false, "Ghost", GainSetting::Off(),
         {"Default@d0", "USB Mic@d1", "Webcam@d2"}},
    };
    for (const Case& c : cases) {
        InputMenuModel model(c.devices, c.gains);
        model.SetListed({"USB Mic", "Webcam"});
        EXPECT_EQ(Shown(model.Build(c.chosen, c.gain)), c.items) << c.what;
    }
}

// A command means the device its item showed, whatever was listed since;
// the items follow the new list once built again.
TEST(InputMenuModel, ACommandMeansTheDeviceItsItemShowed) {
    using Kind = InputMenuModel::Choice::Kind;
    InputMenuModel model(true, true);
    EXPECT_TRUE(model.SetListed({"USB Mic", "Webcam"}));
    EXPECT_TRUE(model.Stale());
    model.Build("", GainSetting::Auto());
    EXPECT_FALSE(model.Stale());
    EXPECT_FALSE(model.SetListed({"USB Mic", "Webcam"})) << "the same list";
    EXPECT_FALSE(model.Stale());

    EXPECT_TRUE(model.SetListed({"Webcam"}));  // the USB microphone was unplugged
    EXPECT_TRUE(model.Stale());
    InputMenuModel::Choice choice = model.Decode(commands::kInputDevice + 1);
    EXPECT_EQ(choice.kind, Kind::kDevice);
    EXPECT_EQ(choice.device, "USB Mic");

    model.Build("USB Mic", GainSetting::Auto());
    choice = model.Decode(commands::kInputDevice + 1);
    EXPECT_EQ(choice.kind, Kind::kDevice);
    EXPECT_EQ(choice.device, "Webcam");
    choice = model.Decode(commands::kInputDevice);
    EXPECT_EQ(choice.kind, Kind::kDevice);
    EXPECT_EQ(choice.device, "") << "Default";
    EXPECT_EQ(model.Decode(commands::kInputDevice + 2).kind, Kind::kGone);

    choice = model.Decode(commands::kInputGain + 2);
    EXPECT_EQ(choice.kind, Kind::kGain);
    EXPECT_TRUE(choice.gain == GainSetting::Fixed(12.0f));
    EXPECT_EQ(model.Decode(commands::kInputGain + 5).kind, Kind::kGone) << "no command-line gain shown";
}

TEST(InputMenuModel, CommandsThatAreNotItsOwn) {
    using Kind = InputMenuModel::Choice::Kind;
    InputMenuModel recording(false, true);
    recording.Build("", GainSetting::Auto());
    EXPECT_EQ(recording.Decode(commands::kInputDevice).kind, Kind::kNotOurs) << "no device items";
    InputMenuModel classic(true, false);
    classic.Build("", GainSetting::Off());
    EXPECT_EQ(classic.Decode(commands::kInputGain).kind, Kind::kNotOurs) << "no gain items";
    for (int command : {0, commands::kAbout, commands::kInputDevice - 1, commands::kInputGainLast + 1}) {
        EXPECT_EQ(InputMenuModel(true, true).Decode(command).kind, Kind::kNotOurs) << command;
    }
}

// More devices than the command range holds: the first 99 get items, and
// the last of them is still chosen by its command.
TEST(InputMenuModel, DevicesBeyondTheCommandRangeGetNoItem) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back("Device " + std::to_string(i));
    InputMenuModel model(true, false);
    model.SetListed(names);
    const std::vector<MenuItem> items = model.Build("", GainSetting::Off());
    ASSERT_EQ(items.size(), 100u);  // "Default" and 99 devices
    EXPECT_EQ(items.back().command, commands::kInputDeviceLast);
    EXPECT_EQ(model.Decode(commands::kInputDeviceLast).device, "Device 98");
}

}  // namespace
}  // namespace qx
