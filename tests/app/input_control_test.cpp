// The Input drop-up's device items against a device list that changes under
// them, and device names as the system gives them (UTF-8, any length).
#include "app/input_control.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/app_window.h"
#include "host/menu_bar.h"
#include "host/sdl_wave_in.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

// A window without a display and a microphone that is never opened: the
// drop-up's items and commands are all this looks at.
class InputItems : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        const Status opened = window_.Open(1);
        ASSERT_TRUE(opened.IsOk()) << opened.Message();
    }
    void TearDown() override { window_.Close(); }

    const DropUp& Menu() { return window_.Menu().DropUps().back(); }

    ScratchDir dir_;
    AppWindow window_;
    SdlWaveIn microphone_;
    std::vector<std::string> listed_;  // what the system lists now
    int listings_ = 0;
    InputControl input_{window_, microphone_.Gain(), &microphone_, false, [this] {
                            ++listings_;
                            return listed_;
                        }};
};

// The list changes while the drop-up is open: the items stay as they were
// drawn, and choosing one picks the device it showed. Once the drop-up is
// closed, the items follow the new list.
TEST_F(InputItems, AChosenItemIsTheDeviceItShowedWhateverTheListIsNow) {
    listed_ = {"USB Mic", "Webcam"};
    input_.Attach();
    ASSERT_EQ(Menu().items[1].label, "USB Mic");
    MenuBar& bar = window_.Menu();
    const MenuRect title = bar.TitleRect(static_cast<int>(bar.DropUps().size()) - 1);
    bar.Press(title.x + 2, title.y + 2);
    ASSERT_TRUE(bar.IsOpen());

    listed_ = {"Webcam"};  // the USB microphone was unplugged
    const int before = listings_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (listings_ == before && std::chrono::steady_clock::now() < end) {
        input_.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(listings_, before) << "the list is read again every two seconds";
    EXPECT_EQ(Menu().items[1].label, "USB Mic") << "not rebuilt while open";

    testing::internal::CaptureStderr();
    EXPECT_TRUE(input_.HandleCommand(commands::kInputDevice + 1));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(microphone_.PreferredDevice(), "USB Mic");
    EXPECT_EQ(LoadInputChoice().device, "USB Mic");
    ASSERT_FALSE(bar.IsOpen()) << "rebuilding after a choice closes it";
    EXPECT_EQ(Menu().items[1].label, "Webcam");
    EXPECT_TRUE(input_.HandleCommand(commands::kInputDevice + 2)) << "an item no longer there";
    EXPECT_EQ(microphone_.PreferredDevice(), "USB Mic");
}

// Names longer than a menu item are cut at a character, never inside one,
// and end in "..."; names that fit stay whole.
TEST_F(InputItems, LongNamesAreCutBetweenCharacters) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += e;
    std::string fits;
    for (int i = 0; i < 28; ++i) fits += e;
    listed_ = {accents, fits, "St\xC3\xA9r\xC3\xA9o"};
    input_.Attach();
    std::string cut;
    for (int i = 0; i < 25; ++i) cut += e;
    EXPECT_EQ(Menu().items[1].label, cut + "...");
    EXPECT_EQ(Menu().items[2].label, fits);
    EXPECT_EQ(Menu().items[3].label, "St\xC3\xA9r\xC3\xA9o");
}

}  // namespace
}  // namespace qx
