// The readout strip: formatting and placing the note, cents and Hz texts.
#include "render/note_readout.h"

#include <cstdio>

#include "analysis/notes.h"
#include "render/blit_buf.h"
#include "render/display.h"

namespace qx {
namespace {

constexpr double kCentsLimit = 999.9;
constexpr int kAlignLeft = -1;
constexpr int kAlignRight = 1;

}  // namespace

void FormatCents(char* out, size_t size, float cents, int decimals) {
    const int d = decimals == 2 ? 2 : 1;
    if (cents > kCentsLimit) {
        std::snprintf(out, size, ">%+6.*f cent", d, kCentsLimit);
    } else if (cents < -kCentsLimit) {
        std::snprintf(out, size, "<%+6.*f cent", d, -kCentsLimit);
    } else {
        std::snprintf(out, size, "%+6.*f cent", d, static_cast<double>(cents));
    }
}

void FormatHz(char* out, size_t size, float hz) {
    std::snprintf(out, size, "%5.1f Hz", static_cast<double>(hz));
}

void NoteReadout::Init(int left, int bottomRow, int stripWidth, int height) {
    x = left;
    bottom = bottomRow;
    width = stripWidth;
    stripHeight = height;
}

void NoteReadout::Clear() {
    overlay->fillRect(x, bottom - 22, width, 20, colours::kBlack);
}

void NoteReadout::Show(int8_t note, float cents, float hz, bool tapped, bool frame) {
    const int h = stripHeight;
    const int b = bottom;
    Clear();
    const uint16_t colour = tapped ? colours::kCyan : colours::kYellow;
    display->SetTextColour(1, colour);

    char name[4];
    NoteName(name, note);
    const char octave[2] = {name[2], '\0'};
    name[2] = '\0';  // letter and sharp sign
    // Both name boxes end six rows above the bottom; the text stands on that edge.
    display->DrawFontText(overlay, 2, octave, x + 45, b - h + 2, 20, h - 7);
    display->DrawFontText(overlay, 2, name, x + 15, b - h + 2, 50, h - 7);

    char text[64];
    FormatCents(text, sizeof text, cents, centDecimals);
    display->DrawTextBox(overlay, text, x + 70, b - h + 17, 80, h - 22, kAlignRight, 1);
    FormatHz(text, sizeof text, hz);
    display->DrawTextBox(overlay, text, x + 150, b - h + 17, 75, h - 22, kAlignRight, 1);

    if (frame) {
        background->colour = colour;
        background->rect(x + 150, b - h + 17, 75, h - 22);
    }
}

}  // namespace qx
