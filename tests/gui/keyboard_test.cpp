// The real program driven by the keyboard alone (xdotool key presses): F10
// and Alt with a letter open the drop-ups with their ticks, the arrows and
// Enter choose a preset and a temperament, Escape closes, and Up and Down
// with and without Shift move A4; what was chosen is what is kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <string>

#include "gui/program.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "resources/rgb565.h"
#include "tuner/settings.h"

namespace qx {
namespace {

// The highlight of a marked item, as the menu bar paints it.
constexpr uint16_t kMarked = PackRgb565(0x28, 0x68, 0xF8);

int MarkedPixels(const RgbPicture& shot) { return CountColour(shot, kMarked, 0, 0, kPictureWidth, kPictureHeight); }

Settings Stored(const Program& program) {
    Settings s{};
    const std::vector<uint8_t> bytes = ReadBytes(program.SettingsPath());
    if (bytes.size() == Settings::kSize) std::memcpy(s.bytes, bytes.data(), Settings::kSize);
    return s;
}

TEST(Keyboard, MenusPresetsTuningAndReferenceWithoutTheMouse) {
    ScratchDir dir;
    Program program(dir);
    WriteRawTone(dir.File("mic.raw"), 329.6276, 10.0);
    ASSERT_TRUE(program.StartWithWindow({"--scale", "1"})) << program.Stderr();
    const RgbPicture before = program.Shot("before.png");
    ASSERT_FALSE(before.Empty());
    EXPECT_EQ(MarkedPixels(before), 0);

    // F10: the Instrument drop-up over the picture, Guitar marked.
    program.Key("F10");
    RgbPicture open;
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) > 200; }, &open));
    // Down, Enter: Violin. The header's title changes.
    program.Key("Down");
    program.Key("Return");
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) == 0; }));
    EXPECT_TRUE(program.RowsChange(before, 0, 9)) << "the title says Violin";

    // Alt+T: the Tuning drop-up; Enter on its first item opens the
    // temperaments, marked from the top ("< Back"); two down is Pythagorean.
    program.Key("alt+t");
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) > 200; }));
    program.Key("Return");
    SleepMs(200);
    program.Key("Down");
    program.Key("Down");
    program.Key("Return");
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) == 0; }));
    // Escape closes an open drop-up and chooses nothing.
    program.Key("alt+h");
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) > 200; }));
    program.Key("Escape");
    ASSERT_TRUE(program.ShotUntil([](const RgbPicture& s) { return MarkedPixels(s) == 0; }));

    // With no drop-up open, Up is +0.5 Hz and Shift+Down -0.1 Hz.
    program.Key("Up");
    program.Key("Up");
    program.Key("Up");
    program.Key("shift+Down");
    SleepMs(300);
    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    const Settings stored = Stored(program);
    EXPECT_EQ(stored.PresetCommand(), commands::kViolin);
    EXPECT_FLOAT_EQ(stored.A4(), 441.4f);
    std::ifstream tuning(dir.File("config") + "/quillorax/tuning");
    std::string text((std::istreambuf_iterator<char>(tuning)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("temperament=pythagorean"), std::string::npos) << text;
}

}  // namespace
}  // namespace qx
