// The Tuning drop-up and the remembered tuning, in the real program and in
// process: a choice is applied at once and kept beside the settings record,
// and a reference beyond the slider's range survives a restart while the
// record itself keeps its 430..450 Hz meaning.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/settings_io.h"
#include "app/tuner_app.h"
#include "app/menu_ticks.h"
#include "app/tuning_control.h"
#include "audio/test_wave_in.h"
#include "gui/program.h"
#include "host/app_window.h"
#include "host/menu_bar.h"
#include "render/blit_buf.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"

namespace qx {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return s.substr(0, s.find('\0'));
}

float RecordA4(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    float a4 = 0.0f;
    if (bytes.size() == Settings::kSize) std::memcpy(&a4, bytes.data(), sizeof a4);
    return a4;
}

class TuningMenu : public ::testing::Test {
protected:
    void SetUp() override { WriteRawTone(dir_.File("mic.raw"), 329.6276, 8.0); }
    std::string ValuePath(const char* name) const { return dir_.File("config") + "/quillorax/" + name; }

    ScratchDir dir_;
    Program program_{dir_};
};

// --a4 415 runs at 415 Hz: the record says 430 (the slider's end), the
// value beside it 415.0; the next start without options is at 415 Hz again,
// with the header's tuning line showing the remembered temperament.
TEST_F(TuningMenu, WideReferenceAndTemperamentAreRemembered) {
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1", "--a4", "415"})) << program_.Stderr();
    program_.Signal(SIGTERM);
    ASSERT_EQ(program_.Wait(), 0) << program_.Stderr();
    EXPECT_FLOAT_EQ(RecordA4(program_.SettingsPath()), 430.0f);
    EXPECT_EQ(ReadText(ValuePath("tuning")), "reference=415.0\n");

    // A temperament remembered from the menu, as SaveTuningChoice writes it.
    setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    TuningChoice choice;
    choice.temperament = Temperament::Werckmeister3;
    ASSERT_TRUE(SaveTuningChoice(choice).IsOk());
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1"})) << program_.Stderr();
    // The tuning line under the title is drawn in cyan; the default draws none.
    RgbPicture shot;
    program_.ShotUntil([](const RgbPicture& s) { return CountColour(s, colours::kCyan, 0, 10, 105, 19) > 20; }, &shot);
    EXPECT_GT(CountColour(shot, colours::kCyan, 0, 10, 105, 19), 20);
    program_.Signal(SIGTERM);
    ASSERT_EQ(program_.Wait(), 0) << program_.Stderr();
    EXPECT_EQ(ReadText(ValuePath("tuning")),
              "temperament=werckmeister3\nkey=C\ntranspose=0\nnames=english\nreference=415.0\n");
    EXPECT_FLOAT_EQ(RecordA4(program_.SettingsPath()), 430.0f);

    // An older build that moved the slider to 441 since: the record wins.
    std::vector<uint8_t> bytes = ReadBytes(program_.SettingsPath());
    const float moved = 441.0f;
    std::memcpy(bytes.data(), &moved, sizeof moved);
    std::ofstream(program_.SettingsPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(LoadReference(441.0f), 0.0f);
    EXPECT_EQ(LoadReference(430.0f), 415.0f);
}

// In process: the drop-up's main list opens a list of values; a value is
// applied to the view, saved, and the main list comes back; the 0.1 Hz and
// semitone steps keep their list open.
TEST(TuningControlInProcess, ListsChoicesAndSteps) {
    ScratchDir dir;
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    AppWindow window;
    ASSERT_TRUE(window.Open(1).IsOk());
    Display display;
    TunerApp app(display);
    app.tunerView.tracker.a4 = 440.0f;
    TuningControl control(window, app);
    control.Attach();
    MenuBar& menu = window.Menu();
    UseStateTicks(menu, app);
    auto items = [&] { return menu.DropUps().back().items; };
    ASSERT_EQ(menu.DropUps().back().title, "Tuning");
    ASSERT_EQ(items().size(), 5u);
    EXPECT_EQ(items()[0].label, "Temperament: Equal");
    EXPECT_EQ(items()[3].label, "A4: 440.0 Hz");

    EXPECT_TRUE(control.HandleCommand(commands::kShowTemperaments));
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(items()[0].label, "< Back");
    EXPECT_TRUE(menu.ItemChecked(items()[2])) << "Equal: from the state, not the item";
    EXPECT_TRUE(control.HandleCommand(commands::kTemperament + static_cast<int>(Temperament::Kirnberger3)));
    EXPECT_EQ(app.tunerView.tuning.Choice().temperament, Temperament::Kirnberger3);
    EXPECT_EQ(LoadTuningChoice().temperament, Temperament::Kirnberger3);
    EXPECT_EQ(items()[0].label, "Temperament: Kirnberger III");

    EXPECT_TRUE(control.HandleCommand(commands::kShowTranspositions));
    EXPECT_TRUE(control.HandleCommand(commands::kTransposeDown));
    EXPECT_TRUE(control.HandleCommand(commands::kTransposeDown));
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(app.tunerView.tuning.Choice().transpose, -2);
    EXPECT_EQ(LoadTuningChoice().transpose, -2);

    EXPECT_TRUE(control.HandleCommand(commands::kReference + 0));  // 415 Hz
    EXPECT_FLOAT_EQ(app.tunerView.tracker.a4, 415.0f);
    EXPECT_EQ(app.tunerView.slider.value, 0);  // the slider at its end
    for (int i = 0; i < 3; ++i) control.HandleCommand(commands::kReferenceStep + 1);  // -0.1 Hz
    EXPECT_FLOAT_EQ(app.tunerView.tracker.a4, 414.7f);
    for (int i = 0; i < 80; ++i) control.HandleCommand(commands::kReferenceStep + 3);  // +1 Hz
    EXPECT_FLOAT_EQ(app.tunerView.tracker.a4, 490.0f);  // held at the top of the range
    // Sent by a key, a step changes the reference and opens nothing.
    menu.Close();
    EXPECT_TRUE(control.HandleCommand(commands::kReferenceStep + 4, true));  // -0.5 Hz, Down
    EXPECT_FLOAT_EQ(app.tunerView.tracker.a4, 489.5f);
    EXPECT_FALSE(menu.IsOpen());

    // Left in a second list, the drop-up opens at its main list again.
    EXPECT_TRUE(control.HandleCommand(commands::kShowNames));
    menu.Key(MenuKey::kClose);
    menu.Mnemonic('t');
    EXPECT_EQ(items()[0].label, "Temperament: Kirnberger III");
    EXPECT_EQ(menu.MarkedItem(), 0);
    menu.Key(MenuKey::kClose);

    EXPECT_TRUE(control.HandleCommand(commands::kTuningBack));
    EXPECT_EQ(items()[2].label, "Transpose: Bb");
    EXPECT_EQ(items()[3].label, "A4: 489.5 Hz");
    EXPECT_FALSE(control.HandleCommand(commands::kAbout));  // not ours
    window.Close();
}

}  // namespace
}  // namespace qx
