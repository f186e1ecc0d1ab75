// Presets: loading and checking the stored fields, selection, the Info
// texts, custom-note editing and writing the settings back.
#include "tuner/presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/a4_reference.h"
#include "resources/command_table.h"
#include "tuner/view_fixture.h"

namespace qx {
namespace {

std::string Name(const Instrument& i) { return std::string(i.name, strnlen(i.name, sizeof i.name)); }

std::vector<int> Notes(const Instrument& i) {
    return std::vector<int>(i.notes, i.notes + (i.noteCount > 0 ? i.noteCount : 0));
}

TEST(Presets, TableAndCopy) {
    EXPECT_EQ(Name(InstrumentTable[0]), "Guitar");
    EXPECT_EQ(Notes(InstrumentTable[0]), (std::vector<int>{40, 45, 50, 55, 59, 64}));
    EXPECT_EQ(Name(InstrumentTable[4]), "Double Bass");
    EXPECT_EQ(Notes(InstrumentTable[6]), (std::vector<int>{50, 57}));
    EXPECT_EQ(Name(NullInstrument), "Null");
    EXPECT_EQ(NullInstrument.noteCount, 0);

    // The count is cut to 6; slots beyond the copied count keep their bytes.
    Instrument to = StoredSlot(6, {1, 2, 3, 4, 5, 6}, "old");
    Instrument from = StoredSlot(2, {40, 41, 99, 99, 99, 99}, "new");
    CopyInstrument(to, from);
    EXPECT_EQ(Name(to), "new");
    EXPECT_EQ(std::vector<int>(to.notes, to.notes + 6), (std::vector<int>{40, 41, 3, 4, 5, 6}));
    from.noteCount = 9;
    CopyInstrument(to, from);
    EXPECT_EQ(to.noteCount, 6);
    from.noteCount = -3;  // copied unchanged, no notes
    CopyInstrument(to, from);
    EXPECT_EQ(to.noteCount, -3);
    EXPECT_EQ(to.notes[2], 99);
}

TEST(Presets, CommandLineNames) {
    EXPECT_EQ(PresetCommandByName("guitar"), commands::kGuitar);
    EXPECT_EQ(PresetCommandByName("singing"), commands::kSinging);
    EXPECT_EQ(PresetCommandByName("general"), commands::kGeneral);
    EXPECT_EQ(PresetCommandByName("Guitar"), 0);
    EXPECT_EQ(PresetCommandByName("custom1"), 0);
    EXPECT_STREQ(PresetName(commands::kCello), "cello");
    EXPECT_STREQ(PresetName(commands::kCustom1), "");
    // Every name of the usage text reaches a preset whose name is that one.
    std::string names = kPresetNames;
    int count = 0;
    for (size_t start = 0; start <= names.size(); ++count) {
        size_t bar = names.find('|', start);
        if (bar == std::string::npos) bar = names.size();
        const std::string name = names.substr(start, bar - start);
        const int command = PresetCommandByName(name.c_str());
        EXPECT_NE(command, 0) << name;
        EXPECT_EQ(PresetName(command), name);
        start = bar + 1;
    }
    EXPECT_EQ(count, kPresetRowCount + 2);  // and general, singing
}

// The tunings players use, by command-line name: their notes in string
// order, and the record's preset an older build finds in the record.
TEST(Presets, RowsAndTheRecordsNearestPreset) {
    struct Case { const char* key; const char* name; std::vector<int> notes; int record; };
    const Case cases[] = {
        {"guitar", "Guitar", {40, 45, 50, 55, 59, 64}, commands::kGuitar},
        {"drop-d", "Drop D", {38, 45, 50, 55, 59, 64}, commands::kGuitar},
        {"dadgad", "DADGAD", {38, 45, 50, 55, 57, 62}, commands::kGuitar},
        {"open-g", "Open G", {38, 43, 50, 55, 59, 62}, commands::kGuitar},
        {"open-d", "Open D", {38, 45, 50, 54, 57, 62}, commands::kGuitar},
        {"ukulele", "Ukulele", {67, 60, 64, 69}, commands::kViolin},
        {"baritone-ukulele", "Baritone Uke", {50, 55, 59, 64}, commands::kGuitar},
        {"mandolin", "Mandolin", {55, 62, 69, 76}, commands::kViolin},
        {"banjo", "Banjo", {67, 50, 55, 59, 62}, commands::kGuitar},
        {"bass", "Bass", {28, 33, 38, 43}, commands::kCello},
        {"bass5", "Bass 5", {23, 28, 33, 38, 43}, commands::kCello},
        {"double-bass", "Double Bass", {28, 33, 38, 43}, commands::kCello},
        {"violin", "Violin", {55, 62, 69, 76}, commands::kViolin},
        {"viola", "Viola", {48, 55, 62, 69}, commands::kViola},
        {"cello", "Cello", {36, 43, 50, 57}, commands::kCello},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], static_cast<size_t>(kPresetRowCount));
    for (const Case& c : cases) {
        const PresetRow* row = PresetRowByKey(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(Name(*row->instrument), c.name);
        EXPECT_EQ(Notes(*row->instrument), c.notes) << c.key;
        EXPECT_EQ(row->recordCommand, c.record) << c.key;
        EXPECT_EQ(PresetRowOf(commands::kPresetRow + PresetRowIndex(row)), row);
    }
}

TEST(SettingsRecord, FieldsAreLittleEndianAtTheirOffsets) {
    Settings s{};
    s.SetA4(441.5f);
    s.SetPresetCommand(commands::kCustom2);
    EXPECT_EQ(s.bytes[0], 0x00);  // 441.5f = 0x43DCC000
    EXPECT_EQ(s.bytes[1], 0xC0);
    EXPECT_EQ(s.bytes[2], 0xDC);
    EXPECT_EQ(s.bytes[3], 0x43);
    EXPECT_EQ(s.bytes[4], 0x5D);  // the low byte of kCustom2
    EXPECT_EQ(s.bytes[5], 0x9C);
    s.StoreCustom(1, StoredSlot(2, {40, 52}, "ab"));
    EXPECT_EQ(s.bytes[27], 'a');
    EXPECT_EQ(s.bytes[27 + 12], 2);
    EXPECT_EQ(s.bytes[27 + 14], 52);
    EXPECT_EQ(s.A4(), 441.5f);
    EXPECT_EQ(s.PresetCommand(), commands::kCustom2);
}

using PresetLoad = ViewTest;

TEST_F(PresetLoad, StoredA4IsKeptOnlyInsideTheRange) {
    struct Case { float stored, loaded; };
    const Case cases[] = {
        {429.9f, 440.0f}, {450.1f, 440.0f}, {430.0f, 430.0f}, {450.0f, 450.0f},
        {441.3f, 441.3f}, {0.0f, 440.0f},   {std::numeric_limits<float>::quiet_NaN(), 440.0f},
        {-440.0f, 440.0f},
    };
    for (const Case& c : cases) {
        view.Setup(StoredSettings(c.stored, commands::kGuitar), kPictureWidth, kPictureHeight);
        EXPECT_EQ(view.tracker.a4, c.loaded) << c.stored;
        EXPECT_EQ(view.slider.value, static_cast<int>((c.loaded - 430.0f) * 2.0f)) << c.stored;
    }
}

TEST_F(PresetLoad, StoredCustomSlotsAreCheckedAndRenamed) {
    struct Case { Instrument stored; std::vector<int> loaded; int count; };
    const Case cases[] = {
        {StoredSlot(7, {40, 45, 50, 55, 59, 64}), {40, 45, 50, 55, 59, 64}, 6},  // cut to 6
        {StoredSlot(3, {40, 35, 50}), {}, 0},      // one note below C2 empties it
        {StoredSlot(2, {109, 50}), {}, 0},         // one above C8
        {StoredSlot(2, {36, 108}), {36, 108}, 2},  // the limits themselves are fine
        {StoredSlot(0, {20}), {}, 0},              // notes beyond the count are not checked
        {StoredSlot(-2, {20}), {}, -2},            // a negative count is kept
    };
    for (const Case& c : cases) {
        Settings s = StoredSettings(440.0f, commands::kCustom1);
        s.StoreCustom(0, c.stored);
        s.StoreCustom(1, StoredSlot(1, {60}, "Custom 9"));
        view.Setup(s, kPictureWidth, kPictureHeight);
        EXPECT_EQ(view.customPresets[0].noteCount, c.count) << Name(c.stored);
        EXPECT_EQ(Notes(view.customPresets[0]), c.loaded);
        EXPECT_EQ(Notes(view.current), c.loaded);
        EXPECT_EQ(Name(view.customPresets[0]), "Custom 1");
        EXPECT_EQ(Name(view.customPresets[1]), "Custom 2");
    }
}

TEST_F(PresetLoad, StoredCommandSelectsThePreset) {
    struct Case { int command; const char* name; bool fixed, singing; int index, low, high; };
    const Case cases[] = {
        {commands::kGuitar, "Guitar", true, false, 0, 36, 72},
        {commands::kViolin, "Violin", true, false, 1, 48, 84},
        {commands::kViola, "Viola", true, false, 2, 48, 84},
        {commands::kCello, "Cello", true, false, 3, 36, 72},
        {commands::kCustom1, "Custom 1", true, false, 7, 36, 108},
        {commands::kCustom2, "Custom 2", true, false, 8, 36, 108},
        {commands::kGeneral, "Null", false, false, 0, 12, 108},  // follows down to A0
        {commands::kSinging, "Null", false, true, 0, 12, 108},
        {0, "Guitar", true, false, 0, 36, 72},
        {12345, "Guitar", true, false, 0, 36, 72},
    };
    for (const Case& c : cases) {
        view.presetIndex = 0;
        view.Setup(StoredSettings(440.0f, c.command), kPictureWidth, kPictureHeight);
        EXPECT_EQ(Name(view.current), c.name) << c.command;
        EXPECT_EQ(view.tracker.fixedNotes, c.fixed) << c.command;
        EXPECT_EQ(view.singing, c.singing) << c.command;
        EXPECT_EQ(view.presetIndex, c.index) << c.command;
        EXPECT_EQ(view.spiral.lowNote, c.low) << c.command;
        EXPECT_EQ(view.spiral.highNote, c.high) << c.command;
        EXPECT_EQ(view.spiral.startNote, c.fixed ? c.low : 36) << c.command;  // General starts at C2
        // The command is kept as given and goes back out as it came in.
        EXPECT_EQ(view.presetCommand, c.command);
        Settings out{};
        view.StoreSettings(out);
        EXPECT_EQ(out.PresetCommand(), c.command);
    }
}

using PresetInfoText = ViewTest;

TEST_F(PresetInfoText, TextsToTheByte) {
    struct Case { int command; float a4; const char* text; };
    const Case cases[] = {
        // Strings as players count them: a guitar's 1 is the high E, a
        // bowed instrument's I its highest string.
        {commands::kGuitar, 440.0f,
         "[Guitar]\nRange: C2 to C5"
         "\n1. E 4  ( 329.63 Hz )\n2. B 3  ( 246.94 Hz )\n3. G 3  ( 196.00 Hz )"
         "\n4. D 3  ( 146.83 Hz )\n5. A 2  ( 110.00 Hz )\n6. E 2  ( 82.41 Hz )"},
        {commands::kViolin, 440.0f,
         "[Violin]\nRange: C3 to C6\nI. E 5  ( 659.26 Hz )\nII. A 4  ( 440.00 Hz )"
         "\nIII. D 4  ( 293.66 Hz )\nIV. G 3  ( 196.00 Hz )"},
        {commands::kViola, 430.0f,
         "[Viola]\nRange: C3 to C6\nI. A 4  ( 430.00 Hz )\nII. D 4  ( 286.99 Hz )"
         "\nIII. G 3  ( 191.54 Hz )\nIV. C 3  ( 127.84 Hz )"},
        {commands::kCello, 440.0f,
         "[Cello]\nRange: C2 to C5\nI. A 3  ( 220.00 Hz )\nII. D 3  ( 146.83 Hz )"
         "\nIII. G 2  ( 98.00 Hz )\nIV. C 2  ( 65.41 Hz )"},
        // A ukulele's re-entrant G is its string 4, a banjo's short G its 5.
        {commands::kPresetRow + 5, 440.0f,
         "[Ukulele]\nRange: C4 to C7\n1. A 4  ( 440.00 Hz )\n2. E 4  ( 329.63 Hz )"
         "\n3. C 4  ( 261.63 Hz )\n4. G 4  ( 392.00 Hz )"},
        {commands::kPresetRow + 8, 440.0f,
         "[Banjo]\nRange: C3 to C6\n1. D 4  ( 293.66 Hz )\n2. B 3  ( 246.94 Hz )"
         "\n3. G 3  ( 196.00 Hz )\n4. D 3  ( 146.83 Hz )\n5. G 4  ( 392.00 Hz )"},
        {commands::kPresetRow + 10, 440.0f,
         "[Bass 5]\nRange: C0 to C3\n1. G 2  ( 98.00 Hz )\n2. D 2  ( 73.42 Hz )"
         "\n3. A 1  ( 55.00 Hz )\n4. E 1  ( 41.20 Hz )\n5. B 0  ( 30.87 Hz )"},
        {commands::kPresetRow + 11, 440.0f,
         "[Double Bass]\nRange: C1 to C4\nI. G 2  ( 98.00 Hz )\nII. D 2  ( 73.42 Hz )"
         "\nIII. A 1  ( 55.00 Hz )\nIV. E 1  ( 41.20 Hz )"},
        {commands::kCustom1, 440.0f,
         "[Custom 1]\nRange: C2 to C8\n\nClick to add/remove notes. (Max 6 notes)"},
        {commands::kGeneral, 440.0f, "[General]\n\nRange is automatically adjusted."},
        {commands::kSinging, 440.0f, "[Singing]\n\nRange is automatically adjusted."},
    };
    for (const Case& c : cases) {
        view.Setup(StoredSettings(c.a4, c.command), kPictureWidth, kPictureHeight);
        char text[kPresetInfoSize];
        view.PresetInfo(text);
        EXPECT_STREQ(text, c.text);
    }
}

// Info lists every note of a custom slot, counted as the strings are.
TEST_F(PresetInfoText, CustomSlotListsItsNotes) {
    Settings stored = StoredSettings(440.0f, commands::kCustom2);
    stored.StoreCustom(1, StoredSlot(6, {40, 45, 50, 55, 59, 64}));
    view.Setup(stored, kPictureWidth, kPictureHeight);
    char text[kPresetInfoSize];
    view.PresetInfo(text);
    EXPECT_STREQ(text,
                 "[Custom 2]\nRange: C2 to C8\n\nClick to add/remove notes. (Max 6 notes)\n"
                 "\n1. E 4  ( 329.63 Hz )\n2. B 3  ( 246.94 Hz )\n3. G 3  ( 196.00 Hz )"
                 "\n4. D 3  ( 146.83 Hz )\n5. A 2  ( 110.00 Hz )\n6. E 2  ( 82.41 Hz )");
    // A named preset from B0: its range from C0, its notes counted alike.
    const int notes[] = {23, 28, 33};
    ASSERT_TRUE(view.namedPresets.Add("Low three", notes, 3, nullptr));
    view.SwitchPreset(commands::kNamedPreset);
    view.PresetInfo(text);
    EXPECT_STREQ(text, "[Low three]\nRange: C0 to C3\n1. A 1  ( 55.00 Hz )\n2. E 1  ( 41.20 Hz )\n3. B 0  ( 30.87 Hz )");
    EXPECT_FALSE(view.CustomEditable());
}

// A row beyond the record's four keeps, in the record, its preset
// nearest to it, byte for byte as an older build reads it; the custom slots
// keep their place and their own check (C2..C8) whatever is chosen.
TEST_F(PresetInfoText, NewRowsStoreTheirNearestRecordPreset) {
    Settings stored = StoredSettings(440.0f, commands::kGuitar);
    stored.StoreCustom(0, StoredSlot(2, {40, 45}));
    stored.StoreCustom(1, StoredSlot(1, {35}));  // below C2: emptied, as a custom slot holds C2..C8 only
    view.Setup(stored, kPictureWidth, kPictureHeight);
    view.SwitchPreset(commands::kPresetRow + 10);  // Bass 5, from B0
    EXPECT_EQ(view.ChosenPreset(), commands::kPresetRow + 10);
    EXPECT_EQ(view.presetCommand, commands::kCello);
    const TunerView::NoteList notes = view.PresetNotes();
    EXPECT_EQ(std::vector<int>(notes.notes, notes.notes + notes.count), (std::vector<int>{23, 28, 33, 38, 43}));
    Settings out = stored;
    view.StoreSettings(out);
    Settings expected = stored;
    expected.SetPresetCommand(commands::kCello);
    expected.StoreCustom(1, StoredSlot(0, {}));  // the emptied slot's count
    std::memcpy(expected.bytes + 27, "Custom 2", 8);
    std::memcpy(expected.bytes + 8, "Custom 1", 8);
    std::memset(expected.bytes + 8 + 8, 0, 4);
    std::memset(expected.bytes + 27 + 8, 0, 4);
    EXPECT_EQ(0, std::memcmp(out.bytes, expected.bytes, Settings::kSize));
    // An older build reading it selects Cello and keeps both slots.
    TunerView::NoteList none = view.PresetNotes();
    view.Setup(out, kPictureWidth, kPictureHeight);
    EXPECT_EQ(view.ChosenPreset(), commands::kCello);
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{36, 43, 50, 57}));
    EXPECT_EQ(Notes(view.customPresets[0]), (std::vector<int>{40, 45}));
    EXPECT_EQ(view.customPresets[1].noteCount, 0);
    view.SwitchPreset(commands::kGeneral);
    none = view.PresetNotes();
    EXPECT_EQ(none.count, 0);
}

TEST_F(PresetInfoText, ShortBufferIsCutNotOverrun) {
    view.Setup(StoredSettings(440.0f, commands::kGuitar), kPictureWidth, kPictureHeight);
    char text[30];
    std::memset(text, 'x', sizeof text);
    view.PresetInfo(text, 20);
    EXPECT_STREQ(text, "[Guitar]\nRange: C2 ");
    EXPECT_EQ(text[20], 'x');
}

using CustomEditing = ViewTest;

TEST_F(CustomEditing, TapsAddAndRemoveNotesUpToSix) {
    Start(440.0f, commands::kCustom1);
    ASSERT_TRUE(view.CustomEditable());
    for (int n : {40, 45, 50, 55}) EXPECT_TRUE(TapNote(n));
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 45, 50, 55}));
    // Removing a note moves the last one into its place.
    EXPECT_TRUE(TapNote(45));
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 55, 50}));
    for (int n : {60, 62, 64}) EXPECT_TRUE(TapNote(n));
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 55, 50, 60, 62, 64}));
    // A seventh note is selected but not added.
    EXPECT_TRUE(TapNote(67));
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 55, 50, 60, 62, 64}));
    int8_t selected = 0;
    ASSERT_TRUE(view.spiral.GetSelected(&selected));
    EXPECT_EQ(selected, 67);

    // The slot dots show no free slot any more: all six grey.
    for (int k = 0; k < 6; ++k) {
        const int a[] = {0, 1, 2, 0, 1, 0}, b[] = {0, 0, 0, 1, 1, 2};
        EXPECT_EQ(overlay.At(12 + 12 * a[k] + 4, 24 + 12 * b[k]), colours::kGrey) << k;
    }
}

TEST_F(CustomEditing, BuiltInPresetsAreNotEdited) {
    Start(440.0f, commands::kGuitar);
    EXPECT_FALSE(view.CustomEditable());
    EXPECT_TRUE(TapNote(41));
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 45, 50, 55, 59, 64}));
}

TEST_F(CustomEditing, EditsSurviveSwitchingAwayAndBackAndAreStored) {
    Settings stored = StoredSettings(440.0f, commands::kCustom1);
    for (size_t i = Settings::kReservedOffset; i < Settings::kSize; ++i) stored.bytes[i] = static_cast<uint8_t>(i * 7);
    stored.StoreCustom(1, StoredSlot(1, {70}));
    Start(stored);
    for (int n : {43, 48}) TapNote(n);
    view.SwitchPreset(commands::kGuitar);
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{40, 45, 50, 55, 59, 64}));
    view.SwitchPreset(commands::kCustom1);
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{43, 48}));
    TapNote(52);  // still editing; saved only by StoreSettings's SaveCustom

    Settings out = stored;
    view.StoreSettings(out);
    EXPECT_EQ(Notes(out.Custom(0)), (std::vector<int>{43, 48, 52}));
    EXPECT_EQ(Name(out.Custom(0)), "Custom 1");
    EXPECT_EQ(Notes(out.Custom(1)), (std::vector<int>{70}));
    EXPECT_EQ(out.PresetCommand(), commands::kCustom1);
    EXPECT_EQ(out.A4(), 440.0f);
    EXPECT_EQ(0, std::memcmp(out.bytes + Settings::kReservedOffset, stored.bytes + Settings::kReservedOffset,
                             Settings::kReservedSize));

    // And a fresh view reads back what was stored.
    view.Setup(out, kPictureWidth, kPictureHeight);
    EXPECT_EQ(CurrentNotes(), (std::vector<int>{43, 48, 52}));
}

}  // namespace
}  // namespace qx
