// The readout strip with the real fonts: the widest texts fit their boxes
// and a new reading leaves no trace of the previous one. (Whole screens are
// drawn by the tuner view in tests/app/screen_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/sdl_display_host.h"
#include "render/display.h"
#include "render/note_readout.h"
#include "render/picture_geometry.h"
#include "render/widget_layers.h"

namespace qx {
namespace {

constexpr int kW = kPictureWidth;
constexpr int kH = kPictureHeight;

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display.Init(kW, kH), 0);
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDisplay)) << "no bold sans font installed";
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDefault)) << "no sans font installed";
    }
    void TearDown() override { display.Release(); }

    SdlDisplayHost host;
    Display display{&host};
    Layer background;
};

TEST_F(Screen, WidestReadoutTextsFitTheirBoxes) {
    const TtfText& t = host.Text();
    // The name's two characters end before the octave digit's box at +45.
    for (const char* name : {"C#", "G#", "A#", "D#", "F#", "B "}) {
        EXPECT_LE(t.Width(TextFont::kDisplay, name, 2), 30) << name;
    }
    for (const char* digit : {"2", "4", "8"}) EXPECT_LE(t.Width(TextFont::kDisplay, digit, 1), 20);
    for (const char* cents : {">+999.9 cent", "<-999.9 cent", "-888.8 cent"}) {
        EXPECT_LE(t.Width(TextFont::kDefault, cents, static_cast<int>(std::strlen(cents))), 80) << cents;
    }
    EXPECT_LE(t.Width(TextFont::kDefault, "4186.0 Hz", 9), 75);
    EXPECT_LE(t.LineHeight(TextFont::kDisplay), 29);
    EXPECT_LE(t.LineHeight(TextFont::kDefault), 14);
}

// Show clears only the strip's lower band, which leaves the top rows of the
// name boxes alone: the texts must stand low enough in their boxes that a
// new reading wipes every trace of the previous one.
TEST_F(Screen, ReadoutUpdateLeavesNoTraceOfThePreviousReading) {
    struct Reading { int note; float cents, hz; };
    struct Case { Reading before, after; };
    const Case cases[] = {
        {{104, -49.9f, 6644.9f}, {69, 3.0f, 440.8f}},
        {{61, 999.95f, 277.2f}, {71, -0.04f, 493.9f}},
        {{40, -12.3f, 82.4f}, {68, 0.0f, 415.3f}},
    };
    for (const Case& c : cases) {
        Layer reused, fresh;
        NoteReadout shown(&display, &reused.buf, &background.buf);
        shown.Init(0, kH, kW, kH - 232);
        shown.Show(static_cast<int8_t>(c.before.note), c.before.cents, c.before.hz, true, false);
        shown.Show(static_cast<int8_t>(c.after.note), c.after.cents, c.after.hz, false, false);
        shown.overlay = &fresh.buf;
        shown.Show(static_cast<int8_t>(c.after.note), c.after.cents, c.after.hz, false, false);
        EXPECT_EQ(reused.store, fresh.store) << c.before.note << " then " << c.after.note;
    }
}

}  // namespace
}  // namespace qx
