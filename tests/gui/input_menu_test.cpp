// The Input drop-up, the level meter and the remembered input choice, in the
// real program: a gain chosen in the menu is kept beside the settings record,
// a remembered device that is missing falls back to the default.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/input_control.h"
#include "audio/sndin.h"
#include "audio/test_wave_in.h"
#include "gui/program.h"
#include "host/app_window.h"
#include "host/menu_bar.h"
#include "host/sdl_capture_devices.h"
#include "host/sdl_wave_in.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "resources/rgb565.h"

namespace qx {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class InputMenu : public ::testing::Test {
protected:
    void SetUp() override { WriteRawTone(dir_.File("mic.raw"), 196.0, 8.0); }

    std::string ValuePath(const char* name) const { return dir_.File("config") + "/quillorax/" + name; }

    // The drop-up's items are kItemHeight rows whose panel stands on the bar;
    // `fromBottom` 0 is the last item.
    static int ItemY(int fromBottom) {
        return kPictureHeight - 1 - MenuBar::kItemHeight * fromBottom - MenuBar::kItemHeight / 2;
    }
    // The "Input" title: third in the bar, after "Instrument" and "Help";
    // with "Tuning" after it the titles are packed closer (x 89..120).
    static constexpr int kTitleX = 104;
    static constexpr int kBarY = kPictureHeight + MenuBar::kHeight / 2;

    ScratchDir dir_;
    Program program_{dir_};
};

// The meter shows the tone's level in green; choosing "+24 dB" (second
// from the bottom) is saved in the readable file beside the record, and the
// record stays 104 bytes.
TEST_F(InputMenu, MeterShowsTheToneAndTheChosenGainIsKept) {
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1"})) << program_.Stderr();
    const auto green = [](const RgbPicture& shot) {
        return CountColour(shot, PackRgb565(0x30, 0xC0, 0x40), 0, kPictureHeight, shot.width, shot.height);
    };
    RgbPicture shot;
    program_.ShotUntil([&](const RgbPicture& s) { return green(s) > 20; }, &shot);
    EXPECT_GT(green(shot), 20);

    // Clicks are handled in the order they were made: the second lands in
    // the open drop-up.
    program_.Click(kTitleX, kBarY);
    program_.Click(kTitleX, ItemY(1));
    EXPECT_TRUE(WaitFor([&] { return ReadText(ValuePath("input")).find("gain=24\n") != std::string::npos; }))
        << "the chosen gain was not saved";
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 0);
    EXPECT_EQ(ReadText(ValuePath("input")), "device=\ngain=24\n");
    EXPECT_EQ(ReadText(ValuePath("settings")).size(), 104u);
}

// A remembered device that is not there: the default is used, with a line
// that names it escaped. (Remembered by an earlier version, in its layout:
// moved at the start.)
TEST_F(InputMenu, MissingRememberedDeviceFallsBackToTheDefault) {
    RunCapture({"mkdir", "-p", dir_.File("config") + "/quillorax/SOFTWARE/Tarvel"});
    std::string name(256, '\0');
    const std::string ghost = "Ghost\x1b[2Jmic";
    name.replace(0, ghost.size(), ghost);
    std::ofstream(ValuePath("SOFTWARE/Tarvel/InputDevice"), std::ios::binary) << name;
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1"})) << program_.Stderr();
    program_.StderrHas("not found");
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 0);
    EXPECT_NE(program_.Stderr().find("quillorax: input device 'Ghost\\x1b[2Jmic' not found; listening to the default device\n"),
              std::string::npos)
        << program_.Stderr();
}

TEST(InputDevices, ListStartsWithDefault) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const std::string out = RunCapture({QX_BINARY, "--list-devices"});
    EXPECT_EQ(out.rfind("Default\n", 0), 0u) << out;
    EXPECT_NE(out.find("\n", 8), std::string::npos) << out;  // the disk driver's device
}

// In process: the drop-up's commands set the stage and are saved; a lost
// microphone is reported once; the meter follows the level after gain.
TEST(InputControlInProcess, CommandsMeterAndALostDevice) {
    ScratchDir dir;
    WriteRawTone(dir.File("mic.raw"), 196.0, 8.0);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", dir.File("mic.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    AppWindow window;
    ASSERT_TRUE(window.Open(1).IsOk());
    SdlWaveIn microphone;
    microphone.Gain().Set(GainSetting::Auto());
    SdlCaptureDevices devices(microphone);
    InputControl input(window, microphone.Gain(), &devices, false);
    input.Attach();
    const DropUp& menu = window.Menu().DropUps().back();
    ASSERT_EQ(menu.title, "Input");
    ASSERT_GE(menu.items.size(), 8u);  // Default, the disk device, a rule, five gains
    EXPECT_EQ(menu.items[0].label, "Default");
    EXPECT_TRUE(menu.items[0].checked);
    Sndin::UseWaveIn(&microphone);
    ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);

    EXPECT_TRUE(input.HandleCommand(commands::kInputGain + 3));  // +24 dB
    EXPECT_TRUE(microphone.Gain().Setting() == GainSetting::Fixed(24.0f));
    EXPECT_TRUE(LoadInputChoice().gain == GainSetting::Fixed(24.0f));
    EXPECT_TRUE(window.Menu().DropUps().back().items.back().label == "+36 dB");
    EXPECT_FALSE(input.HandleCommand(commands::kAbout));  // not ours

    std::vector<int16_t> frame(1024);
    ASSERT_TRUE(WaitUntil([&] {
        while (Sndin::ReadFrame(frame.data(), 1024)) {}
        input.Tick();
        return input.ShownDb() > -20.0f;  // the tone at about -20 dBFS, lifted 24 dB and limited
    }));

    testing::internal::CaptureStderr();
    microphone.OnDeviceRemoved(microphone.DeviceId());
    input.Tick();
    input.Tick();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "quillorax: the default input device stopped; listening to the default device when one is there\n");
    Sndin::Close();
    Sndin::UseWaveIn(nullptr);
    window.Close();
}

}  // namespace
}  // namespace qx
