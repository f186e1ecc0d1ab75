// Named presets: which names and notes are accepted; the presets file's
// text parses back to the same presets, and a damaged line is skipped and
// counted while the good ones are kept.
#include "tuner/named_presets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/command_table.h"

namespace qx {
namespace {

std::vector<int> Notes(const Instrument& i) { return std::vector<int>(i.notes, i.notes + i.noteCount); }

TEST(NamedPresets, NoteNamesFromA0ToC8) {
    struct Case { const char* text; int note; };  // -1: refused
    const Case cases[] = {
        {"A0", 21}, {"Bb0", 22}, {"B0", 23}, {"E1", 28}, {"c#3", 49}, {"Db3", 49}, {"C8", 108},
        {"G#0", -1}, {"C#8", -1}, {"H2", -1}, {"E", -1}, {"E22", -1}, {"E#", -1}, {"", -1}, {"Ex2", -1},
    };
    for (const Case& c : cases) {
        int note = -1;
        const bool ok = ParsePresetNote(c.text, &note);
        EXPECT_EQ(ok, c.note >= 0) << c.text;
        if (ok) {
            EXPECT_EQ(note, c.note) << c.text;
        }
    }
    int notes[kInstrumentMaxNotes];
    std::string why;
    EXPECT_EQ(ParsePresetNotes(" B0, E1 A1  D2 G2 ", notes, &why), 5);
    EXPECT_EQ(ParsePresetNotes("E2 A2 D3 G3 B3 E4 A4", notes, &why), -1);
    EXPECT_EQ(why, "a preset holds at most 6 notes");
    EXPECT_EQ(ParsePresetNotes("E2 X9", notes, &why), -1);
    EXPECT_EQ(why, "'X9' is not a note from A0 to C8 (such as E2, F#3 or Bb1)");
    EXPECT_EQ(ParsePresetNotes("  ", notes, &why), -1);
    EXPECT_EQ(why, "there are no notes");
}

TEST(NamedPresets, AddRefusesWhatTheFileCouldNotHold) {
    NamedPresets presets;
    const int uke[] = {67, 60, 64, 69};
    std::string why;
    ASSERT_TRUE(presets.Add("My uke", uke, 4, &why)) << why;
    struct Case { std::string name; int count; const char* why; };
    const Case cases[] = {
        {"", 4, "the name is empty"},
        {"Thirteen byte", 4, "the name is longer than 12 bytes"},
        {"a=b", 4, "the name holds a character a preset name may not (a control character or '=')"},
        {"tab\there", 4, "the name holds a character a preset name may not (a control character or '=')"},
        {" lead", 4, "the name begins or ends with a space"},
        {"#1", 4, "the name begins with '#', which makes its line a comment"},
        {"MY UKE", 4, "a preset named 'MY UKE' is there already"},
        {"Bass", 4, "a preset named 'Bass' is there already"},  // --preset bass is the built-in one
        {"Empty", 0, "there are no notes"},
    };
    for (const Case& c : cases) {
        why.clear();
        EXPECT_FALSE(presets.Add(c.name, uke, c.count, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    const int low[] = {20};
    EXPECT_FALSE(presets.Add("Too low", low, 1, &why));
    for (int i = 1; i < kNamedPresetMax; ++i) ASSERT_TRUE(presets.Add("P" + std::to_string(i), uke, 4, &why)) << why;
    EXPECT_FALSE(presets.Add("Ninth", uke, 4, &why));
    EXPECT_EQ(why, "there are 8 custom presets already; delete one first");
    EXPECT_EQ(presets.count, kNamedPresetMax);
    presets.Remove(0);
    EXPECT_EQ(presets.Name(0), "P1");
    EXPECT_EQ(presets.Find("p7"), 6);
    EXPECT_EQ(presets.Find("My uke"), -1);
}

TEST(NamedPresets, TextFormRoundTrip) {
    NamedPresets presets;
    const int bass5[] = {23, 28, 33, 38, 43};
    const int nashville[] = {52, 57, 62, 67, 59, 64};
    std::string why;
    ASSERT_TRUE(presets.Add("Five string", bass5, 5, &why));
    ASSERT_TRUE(presets.Add("Nashville", nashville, 6, &why));
    const std::string text = FormatNamedPresets(presets);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "Five string=B0 E1 A1 D2 G2\nNashville=E3 A3 D4 G4 B3 E4\n");
    NamedPresets back;
    std::string problem;
    EXPECT_EQ(ParseNamedPresets(text, back, &problem), 0);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(back.Name(0), "Five string");
    EXPECT_EQ(Notes(back.presets[0]), (std::vector<int>{23, 28, 33, 38, 43}));
    EXPECT_EQ(Notes(back.presets[1]), (std::vector<int>{52, 57, 62, 67, 59, 64}));
    EXPECT_EQ(FormatNamedPresets(back), text);
}

TEST(NamedPresets, InstrumentOfACommand) {
    NamedPresets named;
    const int notes[] = {28, 33};
    ASSERT_TRUE(named.Add("Two", notes, 2, nullptr));
    EXPECT_EQ(PresetInstrument(commands::kNamedPreset, named), &named.presets[0]);
    EXPECT_EQ(PresetInstrument(commands::kNamedPreset + 1, named), &InstrumentTable[0]);  // none there: Guitar
    EXPECT_EQ(PresetInstrument(commands::kPresetRow + 10, named)->notes[0], 23);  // Bass 5
    EXPECT_EQ(PresetInstrument(commands::kCello, named), &InstrumentTable[3]);
    EXPECT_EQ(PresetInstrument(commands::kGeneral, named), nullptr);
    EXPECT_EQ(PresetInstrument(commands::kCustom1, named), nullptr);
}

// Every good line is taken; each other line counts, the first one named.
TEST(NamedPresets, DamagedLinesAreCountedAndTheGoodOnesKept) {
    const std::string text =
        "# a comment\n"
        "\n"
        "Uke = G4 C4 E4 A4\r\n"
        "no equals sign\n"
        "Bad=E2 Q7\n"
        "uke=D3 G3\n"  // a second of the same name
        "Bass=E1 A1\n";
    NamedPresets presets;
    std::string problem;
    EXPECT_EQ(ParseNamedPresets(text, presets, &problem), 4);
    EXPECT_EQ(problem, "line 4: no '=' between a name and its notes");
    ASSERT_EQ(presets.count, 1);
    EXPECT_EQ(presets.Name(0), "Uke");
    EXPECT_EQ(Notes(presets.presets[0]), (std::vector<int>{67, 60, 64, 69}));
}

}  // namespace
}  // namespace qx
