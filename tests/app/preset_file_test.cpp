// The "presets" and "instrument" files beside the settings record: written
// and read back, a damaged file told and kept, a full disk leaving the old
// file whole, and the exact choice taken only while the record agrees.
#include "app/preset_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "resources/command_table.h"
#include "support/file_size_limit.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

class PresetFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1); }
    std::string FilePath(const char* name) const { return dir_.File("quillorax/") + name; }
    std::string Read(const char* name) const {
        std::ifstream in(FilePath(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const char* name, const std::string& text) const {
        std::filesystem::create_directories(dir_.File("quillorax"));
        std::ofstream(FilePath(name), std::ios::binary) << text;
    }
    static NamedPresets Two() {
        NamedPresets p;
        const int uke[] = {67, 60, 64, 69};
        const int bass[] = {23, 28, 33, 38};
        p.Add("Uke", uke, 4, nullptr);
        p.Add("Low B", bass, 4, nullptr);
        return p;
    }

    ScratchDir dir_;
};

TEST_F(PresetFile, RoundTripAndNoFileIsNoPresets) {
    NamedPresets loaded = Two();
    EXPECT_TRUE(LoadNamedPresets(loaded).IsOk());
    EXPECT_EQ(loaded.count, 0);
    ASSERT_TRUE(SaveNamedPresets(Two()).IsOk());
    EXPECT_EQ(Read(kPresetsFile).substr(Read(kPresetsFile).find('\n') + 1), "Uke=G4 C4 E4 A4\nLow B=B0 E1 A1 D2\n");
    ASSERT_TRUE(LoadNamedPresets(loaded).IsOk());
    ASSERT_EQ(loaded.count, 2);
    EXPECT_EQ(loaded.Name(1), "Low B");
    EXPECT_EQ(loaded.presets[1].notes[0], 23);
    EXPECT_EQ(PresetCommandOf("low b", loaded), commands::kNamedPreset + 1);
    EXPECT_EQ(PresetCommandOf("bass5", loaded), commands::kPresetRow + 10);
    EXPECT_EQ(PresetCommandOf("lute", loaded), 0);
}

// A damaged file says where and why, gives what it could read, and stays
// byte for byte; so does one too long to be a presets file.
TEST_F(PresetFile, DamagedFileIsToldAndKept) {
    struct Case { std::string text; const char* message; int good; };
    const Case cases[] = {
        {"Uke=G4 C4 E4 A4\nBroken=E2 Z2\n", "line 2: 'Z2' is not a note from A0 to C8 (such as E2, F#3 or Bb1)", 1},
        {"a\nb\nUke=G4\n", "line 1: no '=' between a name and its notes (and 1 more)", 1},
        {std::string(kPresetsFileMaxBytes + 1, '#'), "longer than 4096 bytes", 0},
    };
    for (const Case& c : cases) {
        Write(kPresetsFile, c.text);
        NamedPresets loaded;
        const Status status = LoadNamedPresets(loaded);
        ASSERT_FALSE(status.IsOk()) << c.message;
        EXPECT_EQ(status.Message(), FilePath(kPresetsFile) + ": " + c.message);
        EXPECT_EQ(loaded.count, c.good);
        EXPECT_EQ(Read(kPresetsFile), c.text);
    }
}

// A disk that takes no more bytes: the save fails with the reason, and the
// file before is whole.
TEST_F(PresetFile, FullDiskKeepsThePreviousFile) {
    ASSERT_TRUE(SaveNamedPresets(Two()).IsOk());
    const std::string before = Read(kPresetsFile);
    NamedPresets more = Two();
    const int notes[] = {40, 45, 50, 55, 59, 64};
    more.Add("Third", notes, 6, nullptr);
    FileSizeLimit limit(10);
    ASSERT_TRUE(limit.IsSet());
    const Status status = SaveNamedPresets(more);
    limit.Lift();
    EXPECT_FALSE(status.IsOk());
    EXPECT_EQ(status.Message(), "File too large");
    EXPECT_EQ(Read(kPresetsFile), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("quillorax")), {}), 1);
}

// The exact choice stands while the record holds its nearest preset
// of its own; an older build that chose another since wins. A choice the record names itself
// leaves nothing behind.
TEST_F(PresetFile, ChoiceIsTakenWhileTheRecordAgrees) {
    const NamedPresets named = Two();
    const int uke = commands::kPresetRow + 5;  // stores Violin
    ASSERT_TRUE(SavePresetChoice(uke, named).IsOk());
    EXPECT_EQ(Read(kPresetChoiceFile), "preset=ukulele\n");
    EXPECT_EQ(LoadPresetChoice(commands::kViolin, named), uke);
    EXPECT_EQ(LoadPresetChoice(commands::kGuitar, named), 0);
    ASSERT_TRUE(SavePresetChoice(commands::kNamedPreset + 1, named).IsOk());
    EXPECT_EQ(Read(kPresetChoiceFile), "custom=Low B\n");
    EXPECT_EQ(LoadPresetChoice(commands::kGeneral, named), commands::kNamedPreset + 1);
    EXPECT_EQ(LoadPresetChoice(commands::kGeneral, NamedPresets{}), 0);  // deleted since
    ASSERT_TRUE(SavePresetChoice(commands::kCello, named).IsOk());
    EXPECT_EQ(Read(kPresetChoiceFile), "");
    EXPECT_EQ(LoadPresetChoice(commands::kCello, named), 0);
}

}  // namespace
}  // namespace qx
