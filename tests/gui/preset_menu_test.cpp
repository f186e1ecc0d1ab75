// The Instrument drop-up's list of presets, in process with a real window:
// a row chosen from it, a named preset made in the text field (typed and
// played) and deleted, the file written at once; a file that could not be
// read is never written.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/preset_control.h"
#include "app/preset_file.h"
#include "app/reference_tone.h"
#include "app/view_choice.h"
#include "app/tuner_app.h"
#include "gui/program.h"
#include "host/app_window.h"
#include "host/menu_bar.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

class PresetMenu : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
        ASSERT_TRUE(window_.Open(1).IsOk());
        ASSERT_EQ(display_.Init(kPictureWidth, kPictureHeight), 0);
        ASSERT_EQ(AllocBuffers(app_, kPictureWidth, kPictureHeight), 0);
        app_.background.init(kPictureWidth, kPictureHeight, app_.backgroundPixels);
        app_.overlay.init(kPictureWidth, kPictureHeight, app_.overlayPixels);
        Settings settings{};
        app_.tunerView.Setup(settings, kPictureWidth, kPictureHeight);
        app_.tunerView.RepaintAll();
    }
    void TearDown() override {
        ReleaseBuffers(app_);
        display_.Release();
        window_.Close();
    }
    std::vector<MenuItem> Items() { return window_.Menu().DropUps()[0].items; }
    bool HasItem(const std::string& label) {
        for (const MenuItem& item : Items()) {
            if (item.label == label) return true;
        }
        return false;
    }
    bool Ticked(const std::string& label) {
        for (const MenuItem& item : Items()) {
            if (item.label == label) return item.checked;
        }
        return false;
    }
    void Type(PresetControl& control, const char* text) {
        WindowMessage m;
        m.kind = WindowMessageKind::kText;
        std::snprintf(m.text, sizeof m.text, "%s", text);
        EXPECT_TRUE(control.TakeMessage(m));
    }
    void Key(PresetControl& control, TextEditKey key) {
        WindowMessage m;
        m.kind = WindowMessageKind::kTextKey;
        m.textKey = key;
        EXPECT_TRUE(control.TakeMessage(m));
    }
    std::string PresetsText() const {
        std::ifstream in(dir_.File("quillorax/presets"));
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return s.empty() ? s : s.substr(s.find('\n') + 1);  // past the comment
    }

    ScratchDir dir_;
    AppWindow window_;
    Display display_;
    TunerApp app_{display_};
};

TEST_F(PresetMenu, RowsNamedPresetsAndDeleting) {
    PresetControl control(window_, app_);
    control.Attach(false);
    TunerView& view = app_.tunerView;
    const std::vector<MenuItem> main = Items();
    for (size_t i = 0; i + 1 < main.size(); ++i) {
        if (main[i].command == commands::kCello) {
            EXPECT_EQ(main[i + 1].label, "More presets >");
        }
    }

    EXPECT_TRUE(control.HandleCommand(commands::kShowPresets));
    EXPECT_TRUE(window_.Menu().IsOpen());
    EXPECT_EQ(Items()[0].label, "< Back");
    EXPECT_TRUE(Ticked("Guitar"));  // a zero record's preset
    EXPECT_FALSE(HasItem("Delete"));
    EXPECT_TRUE(control.HandleCommand(commands::kPresetRow + 9));  // Bass
    EXPECT_EQ(std::string(view.current.name), "Bass");
    EXPECT_EQ(Items().size(), main.size());  // the drop-up's own items again
    EXPECT_FALSE(control.HandleCommand(commands::kAbout));  // not ours

    // A preset from the current one: the name, then Backspace takes G2 off,
    // and the string played (G1) is added with Tab.
    EXPECT_TRUE(control.HandleCommand(commands::kNewPreset));
    EXPECT_TRUE(control.Editing());
    EXPECT_TRUE(window_.TextInput());
    Type(control, "My bass");
    // A full repaint of the view under the panel: the next tick draws it again.
    view.RepaintAll();
    control.Tick();
    EXPECT_EQ(app_.overlay.pixels[(PresetEditor::kTop + 1) * kPictureWidth + 1],
              app_.overlay.pixels[(PresetEditor::kTop + 2) * kPictureWidth + 2]);
    EXPECT_NE(app_.overlay.pixels[(PresetEditor::kTop + 1) * kPictureWidth + 1], 0);
    Key(control, TextEditKey::kEnter);
    Key(control, TextEditKey::kBackspace);
    view.OnFrequency(49.0f);
    Key(control, TextEditKey::kTab);
    Key(control, TextEditKey::kEnter);
    EXPECT_FALSE(control.Editing());
    EXPECT_FALSE(window_.TextInput());
    EXPECT_EQ(PresetsText(), "My bass=E1 A1 D2 G1\n");
    EXPECT_EQ(view.namedPreset, 0);
    EXPECT_EQ(std::string(view.current.name), "My bass");
    EXPECT_EQ(view.ChosenPreset(), commands::kNamedPreset);

    control.HandleCommand(commands::kShowPresets);
    EXPECT_TRUE(Ticked("My bass"));
    EXPECT_FALSE(Ticked("Bass"));
    EXPECT_TRUE(HasItem("Delete My bass"));
    EXPECT_TRUE(control.HandleCommand(commands::kDeletePreset));
    EXPECT_EQ(PresetsText(), "");
    EXPECT_EQ(view.namedPresets.count, 0);
    EXPECT_FALSE(view.tracker.fixedNotes);  // General, what the record held for it

    // Taps on the open panel are its; Escape gives up and writes nothing.
    control.HandleCommand(commands::kNewPreset);
    WindowMessage tap;
    tap.kind = WindowMessageKind::kTap;
    tap.y = PresetEditor::kTop + 5;
    EXPECT_TRUE(control.TakeMessage(tap));
    Type(control, "Gone");
    Key(control, TextEditKey::kEscape);
    EXPECT_FALSE(control.Editing());
    EXPECT_FALSE(control.TakeMessage(tap));
    EXPECT_EQ(PresetsText(), "");
}

int IndexOf(const std::vector<MenuItem>& items, int command) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].command == command) return static_cast<int>(i);
    }
    return -1;
}

// The drop-up as the tuner builds it fits the picture: the views and the
// reading live in sub-lists, each command of them reached by the pointer
// and by the keys, and choosing it sends its own command.
TEST_F(PresetMenu, SubListsKeepTheDropUpWithinThePicture) {
    MenuBar& menu = window_.Menu();
    AddViewItems(menu, ViewMode::Spiral, false);
    AddReadingItems(menu, ReadingChoice{});
    AddHoldToneItem(menu, false);
    PresetControl control(window_, app_);
    control.Attach(false);

    std::vector<std::string> labels;
    for (const MenuItem& item : Items()) labels.push_back(item.label);
    const std::vector<std::string> own = {"Guitar",   "Violin",  "Viola", "Cello", "More presets >",
                                          "Custom 1", "Custom 2", "General", "", "Singing", "", "Info", "",
                                          "View >",   "Reading >", "Hold tone"};
    EXPECT_EQ(labels, own);
    menu.Open(0);
    EXPECT_EQ(menu.ScrollUpRect().h, 0) << "the drop-up scrolls";
    EXPECT_LE(menu.DropUpRect().h, kPictureHeight);
    menu.Close();

    const struct {
        int opener;
        int command;
    } moved[] = {
        {commands::kShowViews, commands::kViewSpiral},          {commands::kShowViews, commands::kViewStrobe},
        {commands::kShowViews, commands::kViewTrace},           {commands::kShowViews, commands::kLockNote},
        {commands::kShowViews, commands::kNoteTable},           {commands::kShowReadings, commands::kReadNearestString},
        {commands::kShowReadings, commands::kReadChromatic},    {commands::kShowReadings, commands::kInTune},
        {commands::kShowReadings, commands::kInTune + 1},       {commands::kShowReadings, commands::kInTune + 2},
    };
    for (const auto& m : moved) {
        SCOPED_TRACE(m.command);
        // The pointer: the title, the opener, then the item.
        const MenuRect title = menu.TitleRect(0);
        menu.Press(title.x + 2, title.y + 2);
        menu.Release(title.x + 2, title.y + 2);
        ASSERT_TRUE(menu.IsOpen());
        int at = IndexOf(Items(), m.opener);
        ASSERT_GE(at, 0) << "the drop-up starts at its own items";
        MenuRect row = menu.ItemRect(at);
        menu.Press(row.x + 2, row.y + 2);
        const MenuResult opened = menu.Release(row.x + 2, row.y + 2);
        ASSERT_EQ(opened.command, m.opener);
        EXPECT_TRUE(control.HandleCommand(opened.command));
        ASSERT_TRUE(menu.IsOpen());
        EXPECT_EQ(Items()[0].command, commands::kPresetsBack);
        EXPECT_EQ(IndexOf(Items(), commands::kShowPresets), -1);
        EXPECT_EQ(menu.ScrollUpRect().h, 0);
        at = IndexOf(Items(), m.command);
        ASSERT_GE(at, 0);
        row = menu.ItemRect(at);
        menu.Press(row.x + 2, row.y + 2);
        EXPECT_EQ(menu.Release(row.x + 2, row.y + 2).command, m.command);
        EXPECT_FALSE(menu.IsOpen());
        EXPECT_FALSE(control.HandleCommand(m.command)) << "the window's command, not the list's";

        // The keys: open, down to the opener, choose, down to the item.
        menu.Key(MenuKey::kToggle);
        ASSERT_EQ(menu.MarkedItem(), 0);
        for (int i = 0; i < 20 && Items()[static_cast<size_t>(menu.MarkedItem())].command != m.opener; ++i) {
            menu.Key(MenuKey::kDown);
        }
        const int chosen = menu.Key(MenuKey::kChoose).command;
        ASSERT_EQ(chosen, m.opener);
        control.HandleCommand(chosen);
        ASSERT_TRUE(menu.IsOpen());
        for (int i = 0; i < 20 && Items()[static_cast<size_t>(menu.MarkedItem())].command != m.command; ++i) {
            menu.Key(MenuKey::kDown);
        }
        EXPECT_EQ(menu.Key(MenuKey::kChoose).command, m.command);
    }

    // "< Back" shows the drop-up's own items again, under the keys.
    menu.Key(MenuKey::kToggle);
    control.HandleCommand(commands::kShowReadings);
    EXPECT_TRUE(control.HandleCommand(commands::kPresetsBack));
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(Items()[0].command, commands::kGuitar);
    EXPECT_EQ(Items().size(), own.size());
}

// A "presets" file that could not be read is kept: making a preset stays
// in the field with the reason, and the file keeps every byte.
TEST_F(PresetMenu, KeptFileIsNeverWritten) {
    std::filesystem::create_directories(dir_.File("quillorax"));
    const std::string damaged = "Uke=G4 C4 E4 A4\nwhat is this\n";
    std::ofstream(dir_.File("quillorax/presets")) << damaged;
    ASSERT_FALSE(LoadNamedPresets(app_.tunerView.namedPresets).IsOk());
    PresetControl control(window_, app_);
    control.Attach(true);
    EXPECT_TRUE(control.HandleCommand(commands::kNewPreset));
    Type(control, "New");
    Key(control, TextEditKey::kEnter);
    Key(control, TextEditKey::kEnter);  // the guitar's notes
    EXPECT_TRUE(control.Editing());
    Key(control, TextEditKey::kEscape);
    control.HandleCommand(commands::kNamedPreset);  // the good line still serves
    EXPECT_EQ(std::string(app_.tunerView.current.name), "Uke");
    std::ifstream in(dir_.File("quillorax/presets"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), damaged);
}

// The real program: --preset ukulele starts with it; the record keeps
// Violin for an older build, the file beside it the exact choice, and the
// next start without options is on the ukulele again. A damaged presets
// file is said once at start and left as it was.
TEST(PresetProgram, ChoiceSurvivesARestartAndADamagedFileIsKept) {
    ScratchDir dir;
    WriteRawTone(dir.File("mic.raw"), 261.6256, 8.0);
    Program program(dir);
    const std::string choice = dir.File("config/quillorax/instrument");
    auto recordPreset = [&] {
        const std::vector<uint8_t> bytes = ReadBytes(program.SettingsPath());
        int32_t command = 0;
        if (bytes.size() == Settings::kSize) std::memcpy(&command, bytes.data() + 4, sizeof command);
        return command;
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const bool withOption : {true, false}) {
        ASSERT_TRUE(program.StartWithWindow(withOption ? std::vector<std::string>{"--scale", "1", "--preset", "ukulele"}
                                                       : std::vector<std::string>{"--scale", "1"}))
            << program.Stderr();
        program.Signal(SIGTERM);
        ASSERT_EQ(program.Wait(), 0) << program.Stderr();
        EXPECT_EQ(recordPreset(), commands::kViolin);
        EXPECT_EQ(read(choice), "preset=ukulele\n");
    }

    const std::string damaged = "Uke=G4 C4 E4 A4\nUke=G4\n";
    std::ofstream(dir.File("config/quillorax/presets"), std::ios::binary) << damaged;
    ASSERT_TRUE(program.StartWithWindow({"--scale", "1"})) << program.Stderr();
    ASSERT_TRUE(program.StderrHas("cannot read the custom presets"));
    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0) << program.Stderr();
    const std::string said = program.Stderr();
    EXPECT_NE(said.find("quillorax: cannot read the custom presets in " + dir.File("config/quillorax/presets") +
                        ": line 2: a preset named 'Uke' is there already; the file is kept as it is"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("custom presets", said.find("custom presets") + 1), std::string::npos) << said;
    EXPECT_EQ(read(dir.File("config/quillorax/presets")), damaged);

    // An unknown --preset is a usage error before any window opens.
    ASSERT_TRUE(program.Start({"--preset", "lute"}));
    EXPECT_EQ(program.Wait(), 2);
    EXPECT_NE(program.Stderr().find("--preset must be one of guitar|drop-d|"), std::string::npos) << program.Stderr();
}

}  // namespace
}  // namespace qx
