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
#include "resources/command_table.h"
#include "support/fake_capture_devices.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

// A window without a display and capture devices a test lists: the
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
    GainStage gain_;
    FakeCaptureDevices devices_;
    std::vector<std::string>& listed_ = devices_.listed;
    int& listings_ = devices_.listings;
    InputControl input_{window_, gain_, &devices_, false};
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
    EXPECT_EQ(devices_.Preferred(), "USB Mic");
    EXPECT_EQ(LoadInputChoice().device, "USB Mic");
    ASSERT_FALSE(bar.IsOpen()) << "rebuilding after a choice closes it";
    EXPECT_EQ(Menu().items[1].label, "Webcam");
    EXPECT_TRUE(input_.HandleCommand(commands::kInputDevice + 2)) << "an item no longer there";
    EXPECT_EQ(devices_.Preferred(), "USB Mic");
}

// A device is reopened only when another is chosen; a chosen device that
// is missing when capture reopens, and a device that stops, are each said
// once on stderr.
TEST_F(InputItems, ReopensForAnotherDeviceAndSaysWhenOneIsMissingOrStops) {
    listed_ = {"USB Mic"};
    input_.Attach();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(input_.HandleCommand(commands::kInputDevice));  // "Default", already listening to it
    EXPECT_TRUE(devices_.reopened.empty());
    devices_.missing = true;  // unplugged between the listing and the choice
    EXPECT_TRUE(input_.HandleCommand(commands::kInputDevice + 1));
    EXPECT_EQ(devices_.reopened, std::vector<std::string>{"USB Mic"});
    EXPECT_TRUE(Menu().items[1].checked) << "the item chosen stays checked";
    devices_.lost = true;
    input_.Tick();
    input_.Tick();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillorax: input device 'USB Mic' not found; listening to the default device\n"
              "quillorax: input device 'USB Mic' stopped; listening to the default device when one is there\n");
    EXPECT_EQ(LoadInputChoice().device, "USB Mic") << "kept for when it is back";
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
