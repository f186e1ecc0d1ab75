// A whole tuner screen with the real fonts: a held A4 a little sharp with the
// Guitar preset on show. Checks the pixels that matter and writes the merged
// picture as a PNG (docs/screen.png when QX_WRITE_DOCS=1, else screen.png in
// the test temporary directory).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/fixed_point.h"
#include "analysis/notes.h"
#include "audio/phase_scope.h"
#include "platform/sdl_display_host.h"
#include "render/a4_slider.h"
#include "render/blit_buf.h"
#include "render/cent_meter.h"
#include "render/display.h"
#include "render/note_readout.h"
#include "render/pitch_spiral.h"
#include "render/widget_layers.h"
#include "render/png_writer.h"
#include "resources/images.h"

namespace qx {
namespace {

constexpr int kW = 240;
constexpr int kH = 268;
constexpr float kA4 = 440.0f;
constexpr int kSampleRate = 11025;
constexpr int kFrame = 1024;

// A bowed-string-like frame at f Hz: a few harmonics, as the scope would see it.
std::vector<int16_t> ToneFrame(double f, int index) {
    std::vector<int16_t> s(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        const double t = static_cast<double>(index * kFrame / 2 + i) / kSampleRate;
        const double w = 2.0 * M_PI * f * t;
        const double v = std::sin(w) + 0.18 * std::sin(2 * w + 0.7) + 0.07 * std::sin(3 * w + 1.9);
        s[i] = static_cast<int16_t>(std::lrint(14000.0 * v));
    }
    return s;
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTables();
        ASSERT_EQ(display.Init(kW, kH), 0);
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDisplay)) << "no bold sans font installed";
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDefault)) << "no sans font installed";
        background.buf.fadeRate = 60;

        // Placed as the tuner view places them on a 240 x 268 picture.
        spiral.SetGeometry(kW / 2, 135);
        spiral.SetNoteRangeFrom(36);  // Guitar: three octaves from the C below E2
        spiral.SetPreset(&guitarCount, guitarNotes);
        const int band = kH * 90 / 100;
        meter.Init(kW - 22, 135 - band / 2, band, 0.5f, 0.05f);
        readout.Init(0, kH, kW, kH - 232);
        slider.Init(kW * 55 / 100, 5, kW * 35 / 100, 14, 40, 20, colours::kGold, colours::kGold,
                    colours::kRed, colours::kWhite);
        scope.target = &background.buf;
        scope.Init(kW / 2, 135, 10);
    }
    void TearDown() override { display.Release(); }

    // The header as the view draws it: preset name, slider, A4 value, icon.
    void DrawHeader(const char* name, float a4) {
        BlitBuf& ov = overlay.buf;
        ov.fillRect(0, 0, 84, 9, 0);
        ov.drawText(name, 0, 0, colours::kYellow, 0);
        slider.Draw();
        char text[32];
        std::snprintf(text, sizeof text, "A4=%5.1fHz", static_cast<double>(a4));
        const int x = kW * 3 / 4 - static_cast<int>(std::strlen(text)) * 7 / 2;
        ov.fillRect(x, 20, kW * 24 / 100, 9, 0);
        ov.drawText(text, x, 20, colours::kYellow, 0);
        ov.drawImage(ImagePixels(CalibrateIcon), kW - 19, 5, kCalibrateIconWidth,
                     kCalibrateIconHeight);
    }

    void RepaintAll() {
        overlay.buf.fillRect(0, 0, kW, kH, 0);
        background.buf.fillRect(0, 0, kW, kH, 0);
        spiral.Draw(false);
        DrawHeader("Guitar", kA4);
        meter.LoadScale(&display, &overlay.buf);
    }

    // One analysed frame as the pipeline shows it: fade, scope, then the
    // widgets for the reported pitch.
    void Report(float note, bool steady, int index) {
        const float f = FrequencyFromNote(note, kA4);
        background.buf.fade();
        background.buf.colour = colours::kMagenta;
        const std::vector<int16_t> frame = ToneFrame(f, index);
        scope.SetDelay(static_cast<float>(kSampleRate) / f * 0.25f);
        scope.Draw(frame.data(), kFrame);
        if (!spiral.DrawMarker(note, steady)) return;
        const int nearest = static_cast<int>(note + 0.5f);
        const float deviation = note - static_cast<float>(nearest);
        meter.DrawNeedle(deviation);
        readout.Show(static_cast<int8_t>(nearest), deviation * 100.0f, f, false, false);
    }

    SdlDisplayHost host;
    Display display{&host};
    Layer overlay, background;
    int8_t guitarCount = 6;
    int8_t guitarNotes[6] = {40, 45, 50, 55, 59, 64};
    PitchSpiral spiral{&background.buf, &overlay.buf, &display};
    CentMeter meter{&background.buf};
    NoteReadout readout{&display, &overlay.buf, &background.buf};
    A4Slider slider{&background.buf, &overlay.buf};
    PhaseScope scope;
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

TEST_F(Screen, HeldA4ThreeCentsSharpWithTheGuitarPreset) {
    RepaintAll();
    // The string settles from a little flat onto 69.03.
    const float approach[] = {68.90f, 68.95f, 68.99f, 69.01f, 69.02f, 69.03f, 69.03f, 69.03f};
    int index = 0;
    for (float note : approach) Report(note, note >= 69.0f, index++);
    display.Present(&background.buf, &overlay.buf);
    const uint16_t* surface = display.Surface();
    ASSERT_NE(surface, nullptr);
    auto shown = [&](int x, int y) { return surface[y * kW + x]; };

    // The marker: its disc around the spiral line, the steady ring round it.
    const Point m = spiral.Position(69.03f, 0);
    EXPECT_EQ(background.At(m.x, m.y), colours::kLightGreen);
    int disc = 0, ring = 0;
    for (int dy = -14; dy <= 14; ++dy) {
        for (int dx = -14; dx <= 14; ++dx) {
            const int d = dx * dx + dy * dy;
            if (d <= 64) disc += shown(m.x + dx, m.y + dy) == colours::kLightGreen;
            if (d >= 156 && d <= 196) ring += shown(m.x + dx, m.y + dy) == colours::kMarkerRing;
        }
    }
    EXPECT_GT(disc, 120);  // of 197: the spiral line and a tick cross it
    EXPECT_GT(ring, 100);

    // The needle, white (3 cents is in tune), six rows above the zero row.
    for (int row : {129, 130}) EXPECT_EQ(shown(216, row), colours::kWhite) << row;
    // Rows beside it hold at most the faded trail of earlier reports.
    EXPECT_NE(shown(216, 128), colours::kWhite);
    EXPECT_NE(shown(216, 131), colours::kWhite);

    // Guitar rings: orange rims with holes onto the background.
    for (int note : guitarNotes) {
        const Point p = spiral.Position(static_cast<float>(note), 0);
        EXPECT_EQ(shown(p.x + 7, p.y), colours::kOrange) << note;
        EXPECT_EQ(overlay.At(p.x, p.y), 0) << note;
    }

    // The readout: name, octave, cents and Hz texts inked in their boxes.
    auto inked = [&](int x, int y, int w, int h) {
        int n = 0;
        for (int r = y; r < y + h; ++r) {
            for (int c = x; c < x + w; ++c) n += overlay.At(c, r) != 0;
        }
        return n;
    };
    EXPECT_GT(inked(15, 234, 30, 29), 30);   // "A"
    EXPECT_GT(inked(45, 234, 20, 29), 20);   // "4"
    EXPECT_GT(inked(70, 249, 80, 14), 30);   // "  +3.0 cent"
    EXPECT_GT(inked(150, 249, 75, 14), 30);  // "440.8 Hz"
    EXPECT_EQ(inked(0, 232, 15, 36), 0);

    // Header: the preset name, the A4 value, the slider's centre mark, the icon.
    EXPECT_GT(inked(0, 0, 84, 9), 20);
    EXPECT_GT(inked(145, 20, 57, 9), 30);
    EXPECT_EQ(shown(172, 8), colours::kRed);
    EXPECT_EQ(shown(kW - 19 + 6, 5 + 2), 0xFFE9);
    // The scope's trace in the inner disc.
    int trace = 0;
    for (int dy = -31; dy <= 31; ++dy) {
        for (int dx = -31; dx <= 31; ++dx) trace += background.At(120 + dx, 135 + dy) != 0;
    }
    EXPECT_GT(trace, 100);

    const char* docs = std::getenv("QX_WRITE_DOCS");
    const std::string path = docs != nullptr && std::strcmp(docs, "1") == 0
                                 ? (std::filesystem::path(QX_TEST_DATA_DIR).parent_path().parent_path() /
                                    "docs" / "screen.png").string()
                                 : ::testing::TempDir() + "screen.png";
    EXPECT_TRUE(WritePng(path.c_str(), surface, kW, kH)) << path;
}

}  // namespace
}  // namespace qx
