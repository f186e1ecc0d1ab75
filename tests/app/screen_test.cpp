// Whole tuner screens drawn by the real tuner view with the real fonts, one
// per kind of preset, fed frame by frame as the analyzer's screenshot feeds
// it. Checks the pixels that matter. With QX_WRITE_DOCS=1 the Guitar, custom
// and General pictures become docs/screen.png, docs/screen-custom.png and
// docs/screen-general.png.
#include "app/screenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixed/fixed_point.h"
#include "analysis/notes.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "support/png_read.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr float kA4 = 440.0f;

// A bowed-string-like frame at f Hz: a few harmonics, as the scope sees it.
std::vector<int16_t> ToneFrame(double f, int index) {
    std::vector<int16_t> s(kFrameLen);
    for (int i = 0; i < kFrameLen; ++i) {
        const double t = static_cast<double>(index * kHalfFrame + i) / kSampleRate;
        const double w = 2.0 * M_PI * f * t;
        const double v = std::sin(w) + 0.18 * std::sin(2 * w + 0.7) + 0.07 * std::sin(3 * w + 1.9);
        s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(14000.0 * v));
    }
    return s;
}

bool WriteDocs() {
    const char* docs = std::getenv("QX_WRITE_DOCS");
    return docs != nullptr && std::strcmp(docs, "1") == 0;
}

std::string DocsPath(const char* name) {
    return (std::filesystem::path(QX_TEST_DATA_DIR).parent_path().parent_path() / "docs" / name).string();
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override { BuildTables(); }

    // One analysed frame with one report, as the analyzer drives the picture.
    void Report(Screenshot& shot, float hz) {
        const std::vector<int16_t> frame = ToneFrame(hz, index_++);
        shot.BeginFrame(frame.data());
        shot.OnPitch(hz, SpectrumSlot::A);
        shot.EndFrame();
    }
    void ReportNote(Screenshot& shot, float note) { Report(shot, FrequencyFromNote(note, kA4)); }

    uint16_t Shown(const Screenshot& shot, int x, int y) const {
        return shot.Pixels()[static_cast<size_t>(y) * kPictureWidth + x];
    }
    // Pixels of the overlay (texts, rings) that are not transparent in a box.
    int Inked(const Screenshot& shot, int x, int y, int w, int h) const {
        int n = 0;
        for (int r = y; r < y + h; ++r) {
            for (int c = x; c < x + w; ++c) n += shot.View().overlay.getPixel(c, r) != 0;
        }
        return n;
    }
    // Light-green marker disc pixels and yellow steady-ring pixels round a note.
    void ExpectMarker(const Screenshot& shot, float note, bool ring) const {
        const SpiralPixel m = shot.View().spiral.Position(note, 0);
        int disc = 0, rim = 0;
        for (int dy = -14; dy <= 14; ++dy) {
            for (int dx = -14; dx <= 14; ++dx) {
                const int d = dx * dx + dy * dy;
                if (d <= 64) disc += Shown(shot, m.x + dx, m.y + dy) == colours::kLightGreen;
                if (d >= 156 && d <= 196) rim += Shown(shot, m.x + dx, m.y + dy) == colours::kMarkerRing;
            }
        }
        EXPECT_GT(disc, 100) << note;  // of 197: the spiral line, ticks and preset rings cross it
        if (ring) {
            EXPECT_GT(rim, 80) << note;
        } else {
            EXPECT_EQ(rim, 0) << note;
        }
    }
    // The needle row pair at the deviation, in the colour it should have.
    void ExpectNeedle(const Screenshot& shot, float semitones, uint16_t colour) const {
        const int row = kScopeCentreY - static_cast<int>(207.0f * semitones);
        for (int r : {row, row + 1}) EXPECT_EQ(Shown(shot, 216, r), colour) << r;
    }
    void ExpectReadoutInked(const Screenshot& shot) const {
        EXPECT_GT(Inked(shot, 15, 234, 30, 29), 30);   // the letter
        EXPECT_GT(Inked(shot, 45, 234, 20, 29), 20);   // the octave digit
        EXPECT_GT(Inked(shot, 70, 249, 80, 14), 30);   // cents
        EXPECT_GT(Inked(shot, 150, 249, 75, 14), 30);  // Hz
    }
    // The title at the top left is exactly `title` in yellow.
    void ExpectTitle(const Screenshot& shot, const char* title) const {
        std::vector<uint16_t> pixels(84 * 9, 0);
        BlitBuf want;
        want.init(84, 9, pixels.data());
        want.drawText(title, 0, 0, colours::kYellow, 0);
        int wrong = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 84; ++x) wrong += shot.View().overlay.getPixel(x, y) != want.getPixel(x, y);
        }
        EXPECT_EQ(wrong, 0) << title;
    }
    // Writes the picture (into docs/ when asked and `docs`) and reads it back.
    void Save(const Screenshot& shot, const char* name, bool docs) {
        const std::string path = docs && WriteDocs() ? DocsPath(name) : dir_.File(name);
        const Status written = const_cast<Screenshot&>(shot).Write(path.c_str());
        ASSERT_TRUE(written.IsOk()) << written.Message();
        // The file holds the picture exactly.
        const RgbPicture back = ReadPng(path);
        ASSERT_EQ(back.width, kPictureWidth);
        ASSERT_EQ(back.height, kPictureHeight);
        int wrong = 0;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) wrong += back.Rgb565At(x, y) != Shown(shot, x, y);
        }
        EXPECT_EQ(wrong, 0);
    }

    ScratchDir dir_;
    int index_ = 0;
};

TEST_F(Screen, GuitarHeldA4ThreeCentsSharp) {
    Screenshot shot(commands::kGuitar, kA4);
    // The string settles from a little flat onto 69.03.
    for (float note : {68.90f, 68.95f, 68.99f, 69.01f, 69.02f, 69.03f, 69.03f, 69.03f}) ReportNote(shot, note);

    ExpectMarker(shot, 69.03f, true);
    ExpectNeedle(shot, 0.03f, colours::kWhite);  // 3 cents is in tune
    EXPECT_NE(Shown(shot, 216, 128), colours::kWhite);
    EXPECT_NE(Shown(shot, 216, 131), colours::kWhite);
    // Guitar rings: orange rims with holes onto the background.
    for (int note : {40, 45, 50, 55, 59, 64}) {
        const SpiralPixel p = shot.View().spiral.Position(static_cast<float>(note), 0);
        EXPECT_EQ(Shown(shot, p.x + 7, p.y), colours::kOrange) << note;
        EXPECT_EQ(shot.View().overlay.getPixel(p.x, p.y), 0) << note;
    }
    ExpectReadoutInked(shot);
    EXPECT_EQ(Inked(shot, 0, 232, 15, 36), 0);
    ExpectTitle(shot, "Guitar");
    EXPECT_GT(Inked(shot, 145, 20, 57, 9), 30);   // "A4=440.0Hz"
    EXPECT_EQ(Shown(shot, 172, 8), colours::kRed);  // the slider's 440 mark
    EXPECT_EQ(Shown(shot, kPictureWidth - 19 + 6, 5 + 2), 0xFFE9);  // calibrate icon
    // No slot dots: Guitar cannot be edited.
    EXPECT_EQ(Shown(shot, 16, 24), 0);
    // The scope's magenta trace in the inner disc.
    int trace = 0;
    for (int dy = -31; dy <= 31; ++dy) {
        for (int dx = -31; dx <= 31; ++dx) trace += shot.View().background.getPixel(120 + dx, 135 + dy) != 0;
    }
    EXPECT_GT(trace, 100);
    Save(shot, "screen.png", true);
}

TEST_F(Screen, CustomPresetWithItsNoteSlots) {
    Screenshot shot(commands::kCustom1, kA4);
    for (int note : {67, 60, 64, 69}) {  // a re-entrant four-string tuning
        const SpiralPixel p = shot.View().spiral.Position(static_cast<float>(note), 0);
        ASSERT_TRUE(shot.View().HandleTap(p.x, p.y));
    }
    for (int i = 0; i < 6; ++i) ReportNote(shot, 63.85f);  // E4 15 cents flat
    ExpectMarker(shot, 63.85f, true);
    ExpectNeedle(shot, -0.15f, colours::kGreen);
    for (int note : {60, 64, 67, 69}) {
        const SpiralPixel p = shot.View().spiral.Position(static_cast<float>(note), 0);
        EXPECT_EQ(Shown(shot, p.x + 7, p.y), colours::kOrange) << note;
    }
    // Two free slots (orange) and four taken (grey), on the ring of radius 3..5.
    const int a[] = {0, 1, 2, 0, 1, 0}, b[] = {0, 0, 0, 1, 1, 2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(Shown(shot, 12 + 12 * a[k] + 4, 24 + 12 * b[k]), k < 2 ? colours::kOrange : colours::kGrey) << k;
    }
    ExpectReadoutInked(shot);
    ExpectTitle(shot, "Custom 1");
    Save(shot, "screen-custom.png", true);
}

TEST_F(Screen, GeneralAfterAGlideUpwards) {
    Screenshot shot(commands::kGeneral, kA4);
    // A slide from G3 up past C5 and on to D5, a few cents per frame.
    float note = 55.0f;
    for (; note < 74.1f; note += 0.35f) ReportNote(shot, note);
    const float last = note - 0.35f;
    EXPECT_EQ(shot.View().spiral.startNote, 48);  // the window moved up one octave
    ExpectMarker(shot, last, false);
    // The trail behind the marker fades: earlier places are dimmer greens.
    const SpiralPixel earlier = shot.View().spiral.Position(last - 1.4f, 0);
    const uint16_t trail = Shown(shot, earlier.x, earlier.y);
    EXPECT_NE(trail, colours::kLightGreen);
    EXPECT_NE(trail & 0x07E0, 0) << std::hex << trail;
    // The inner C now reads C3: the orange digit beside it.
    EXPECT_GT(Inked(shot, 120, 135 - 39 + 9, 6, 8), 3);
    ExpectReadoutInked(shot);
    ExpectTitle(shot, "General");
    Save(shot, "screen-general.png", true);
}

TEST_F(Screen, SingingWithVibrato) {
    Screenshot shot(commands::kSinging, kA4);
    EXPECT_TRUE(shot.View().singing);
    for (int i = 0; i < 12; ++i) ReportNote(shot, 57.0f + 0.2f * static_cast<float>(std::sin(i * 0.9)));
    const float last = 57.0f + 0.2f * static_cast<float>(std::sin(11 * 0.9));
    ExpectMarker(shot, last, false);
    ExpectReadoutInked(shot);
    ExpectTitle(shot, "Singing");
    EXPECT_EQ(shot.View().spiral.startNote, 36);
    Save(shot, "screen-singing.png", false);
}

}  // namespace
}  // namespace qx
