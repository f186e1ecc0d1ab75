#include "render/note_readout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/display.h"
#include "render/widget_layers.h"

namespace qx {
namespace {

TEST(NoteReadout, CentsTextIsClampedBeyond999Point9) {
    struct Case { float cents; const char* text; };
    const Case cases[] = {
        {3.0f, "  +3.0 cent"},
        {-0.04f, "  -0.0 cent"},  // printf rounding keeps the sign
        {0.0f, "  +0.0 cent"},
        {-49.96f, " -50.0 cent"},
        {999.9f, ">+999.9 cent"},  // 999.9f lies just above 999.9
        {999.89f, "+999.9 cent"},
        {1234.5f, ">+999.9 cent"},
        {-1234.5f, "<-999.9 cent"},
        {1e30f, ">+999.9 cent"},
    };
    for (const Case& c : cases) {
        char text[32];
        FormatCents(text, sizeof text, c.cents);
        EXPECT_EQ(std::string(text), c.text) << c.cents;
    }
}

TEST(NoteReadout, HzText) {
    struct Case { float hz; const char* text; };
    const Case cases[] = {
        {82.4069f, " 82.4 Hz"}, {440.8f, "440.8 Hz"}, {4186.009f, "4186.0 Hz"}, {0.0f, "  0.0 Hz"},
    };
    for (const Case& c : cases) {
        char text[32];
        FormatHz(text, sizeof text, c.hz);
        EXPECT_EQ(std::string(text), c.text) << c.hz;
    }
    char small[6];
    FormatHz(small, sizeof small, 1e30f);  // cut, still terminated
    EXPECT_EQ(std::string(small), "10000");
}

// Records what the readout asks the presenter to draw.
class RecordingDisplay : public Display {
public:
    struct Call {
        std::string text;
        int x, y, w, h;
        bool displayFont;
        bool right;
        uint16_t colour;
        bool operator==(const Call& o) const {
            return text == o.text && x == o.x && y == o.y && w == o.w && h == o.h &&
                   displayFont == o.displayFont && right == o.right && colour == o.colour;
        }
    };
    void SetTextColour(int, uint16_t text) override { colour = text; }
    void DrawFontText(BlitBuf*, int, const char* text, int x, int y, int w, int h) override {
        calls.push_back({text, x, y, w, h, true, false, colour});
    }
    void DrawTextBox(BlitBuf*, const char* text, int x, int y, int w, int h, int align,
                     int) override {
        calls.push_back({text, x, y, w, h, false, align != -1, colour});
    }
    uint16_t colour = 0;
    std::vector<Call> calls;
};

std::ostream& operator<<(std::ostream& os, const RecordingDisplay::Call& c) {
    return os << '"' << c.text << "\" " << c.x << "," << c.y << " " << c.w << "x" << c.h
              << (c.displayFont ? " display" : "") << (c.right ? " right" : "") << " #"
              << std::hex << c.colour << std::dec;
}

TEST(NoteReadout, ShowPlacesNameOctaveCentsAndHzInTheStrip) {
    struct Case { int note; float cents, hz; bool tapped; const char* letter; const char* octave;
                  const char* centsText; const char* hzText; uint16_t colour; };
    const Case cases[] = {
        {69, 3.0f, 440.8f, false, "A ", "4", "  +3.0 cent", "440.8 Hz", colours::kYellow},
        {61, -12.34f, 275.6f, false, "C#", "4", " -12.3 cent", "275.6 Hz", colours::kYellow},
        {40, 0.0f, 82.4069f, true, "E ", "2", "  +0.0 cent", " 82.4 Hz", colours::kCyan},
    };
    for (const Case& c : cases) {
        RecordingDisplay display;
        Layer overlay, background;
        NoteReadout readout(&display, &overlay.buf, &background.buf);
        readout.Init(0, 268, 240, 36);
        readout.Show(static_cast<int8_t>(c.note), c.cents, c.hz, c.tapped, false);
        using Call = RecordingDisplay::Call;
        const std::vector<Call> expected = {
            {c.octave, 45, 234, 20, 29, true, false, c.colour},
            {c.letter, 15, 234, 50, 29, true, false, c.colour},
            {c.centsText, 70, 249, 80, 14, false, true, c.colour},
            {c.hzText, 150, 249, 75, 14, false, true, c.colour},
        };
        EXPECT_EQ(display.calls, expected) << c.note;
        EXPECT_EQ(background.CountOtherThan(0), 0) << c.note;
    }
}

// Names of one or two letters sit where the three-character name does;
// longer ones (German, solfege, scale degrees) start at the strip's edge
// and push the octave right, clear of the cents text at x 70.
TEST(NoteReadout, ShowNamePlacesShortAndLongNames) {
    struct Case { const char* name; int octave; int nameX, nameW, octaveX; const char* octaveText; };
    const Case cases[] = {
        {"Bb", 4, 15, 50, 45, "4"},
        {"H", 3, 15, 50, 45, "3"},
        {"Sol#", 4, 2, 50, 52, "4"},
        {"Cis", 5, 2, 50, 52, "5"},
        {"12", -1, 15, 50, 45, "-1"},
    };
    for (const Case& c : cases) {
        RecordingDisplay display;
        Layer overlay, background;
        NoteReadout readout(&display, &overlay.buf, &background.buf);
        readout.Init(0, 268, 240, 36);
        readout.ShowName(c.name, c.octave, -1.96f, 329.6f, false, false);
        using Call = RecordingDisplay::Call;
        const std::vector<Call> expected = {
            {c.octaveText, c.octaveX, 234, 20, 29, true, false, colours::kYellow},
            {c.name, c.nameX, 234, c.nameW, 29, true, false, colours::kYellow},
            {"  -2.0 cent", 70, 249, 80, 14, false, true, colours::kYellow},
            {"329.6 Hz", 150, 249, 75, 14, false, true, colours::kYellow},
        };
        EXPECT_EQ(display.calls, expected) << c.name;
    }
}

TEST(NoteReadout, ShowClearsOnlyTheLowerBandAndFramesTheHzOnRequest) {
    const uint16_t kOld = 0xAAAA;
    RecordingDisplay display;
    Layer overlay(kOld), background;
    NoteReadout readout(&display, &overlay.buf, &background.buf);
    readout.Init(0, 268, 240, 36);
    readout.Show(69, 3.0f, 440.8f, false, true);
    EXPECT_EQ(overlay.CountOtherThan(0, 0, 246, 240, 20), 0);
    EXPECT_EQ(overlay.CountOtherThan(kOld, 0, 0, 240, 246), 0);
    EXPECT_EQ(overlay.CountOtherThan(kOld, 0, 266, 240, 2), 0);
    // The frame round the Hz value, in the text colour, into the fading layer.
    EXPECT_EQ(background.At(150, 249), colours::kYellow);
    EXPECT_EQ(background.At(224, 262), colours::kYellow);
    EXPECT_EQ(background.At(151, 250), 0);
    EXPECT_EQ(background.CountOtherThan(0), 2 * 75 + 2 * 14 - 4);
}

}  // namespace
}  // namespace qx
