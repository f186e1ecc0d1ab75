// The readout strip: formatting and placing the note, cents and Hz texts.
#include "render/note_readout.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/notes.h"
#include "render/blit_buf.h"
#include "render/display.h"

namespace qx {
namespace {

constexpr double kCentsLimit = 999.9;
constexpr int kAlignLeft = -1;
constexpr int kAlignRight = 1;
constexpr int kWideNameX = 2;     // a name of three or four letters
constexpr int kWideOctaveX = 52;
constexpr int kWordsLeft = 66;      // right of the name's boxes
constexpr int kWordsRightInset = 24;  // clear of the cent meter and its arrowhead
constexpr int kWordsRow = 7;        // rows below the strip's top: clear of the spiral's G
constexpr int kWordsHeight = 9;     // one row of the small font
constexpr int kSmallAdvance = 7;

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

void FormatStringWords(char* out, size_t size, const char* name, int octave, float deviationSemitones,
                       float inTuneSemitones) {
    const char* way = std::fabs(deviationSemitones) < inTuneSemitones ? "in tune"
                      : deviationSemitones < 0.0f                      ? "tune up"
                                                                       : "tune down";
    char text[64];
    std::snprintf(text, sizeof text, "%s%d string: %s", name, octave, way);
    if (std::strlen(text) > static_cast<size_t>(kReadoutWordsChars)) {
        std::snprintf(text, sizeof text, "%s%d: %s", name, octave, way);
    }
    std::snprintf(out, size, "%.*s", kReadoutWordsChars, text);
}

void NoteReadout::Init(int left, int bottomRow, int stripWidth, int height) {
    x = left;
    bottom = bottomRow;
    width = stripWidth;
    stripHeight = height;
}

void NoteReadout::ShowWords(const char* text, uint16_t colour) {
    if (colour == shownColour_ && std::strncmp(text, shownWords_, kReadoutWordsChars) == 0) return;
    std::snprintf(shownWords_, sizeof shownWords_, "%s", text);
    shownColour_ = colour;
    const int top = bottom - stripHeight + kWordsRow;
    const int right = x + width - kWordsRightInset;
    overlay->fillRect(x + kWordsLeft, top, right - (x + kWordsLeft), kWordsHeight + 1, colours::kBlack);
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) return;
    if (length > kReadoutWordsChars) length = kReadoutWordsChars;
    char line[kReadoutWordsChars + 1];
    std::snprintf(line, sizeof line, "%.*s", length, text);
    text = line;
    overlay->drawText(text, right - length * kSmallAdvance, top, colour, HalfBright(colour));
}

void NoteReadout::Clear() {
    if (shownWords_[0] == '\0') {
        overlay->fillRect(x, bottom - 22, width, 20, colours::kBlack);
    } else {
        // The words' last rows (descenders, shadow) reach into this band: it
        // is cleared around them, left of them and below them, where the
        // texts go.
        const int wordsEnd = bottom - stripHeight + kWordsRow + kWordsHeight + 1;
        overlay->fillRect(x, bottom - 22, kWordsLeft, 20, colours::kBlack);
        overlay->fillRect(x + kWordsLeft, wordsEnd, width - kWordsLeft, bottom - 2 - wordsEnd, colours::kBlack);
    }
    notice = false;
}

void NoteReadout::ShowNotice(const char* text) {
    // What one line of the default font holds across the strip.
    constexpr size_t kLineChars = 40;
    Clear();
    notice = true;
    char line[kLineChars + 1];
    if (std::strlen(text) <= kLineChars) {
        std::snprintf(line, sizeof line, "%s", text);
    } else {
        // Cut on a character's first byte, so UTF-8 stays whole.
        size_t keep = kLineChars - 3;
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
        std::snprintf(line, sizeof line, "%.*s...", static_cast<int>(keep), text);
    }
    display->SetTextColour(1, colours::kYellow);
    const int h = stripHeight;
    display->DrawTextBox(overlay, line, x + 6, bottom - h + 17, width - 12, h - 22, kAlignLeft, 1);
}

void NoteReadout::Show(int8_t note, float cents, float hz, bool tapped, bool frame) {
    char name[4];
    NoteName(name, note);
    const char octave[2] = {name[2], '\0'};
    name[2] = '\0';  // letter and sharp sign
    DrawTexts(name, octave, false, cents, hz, tapped, frame);
}

void NoteReadout::ShowName(const char* name, int octave, float cents, float hz, bool tapped, bool frame) {
    char letters[8];
    std::snprintf(letters, sizeof letters, "%s", name);
    char number[12];
    std::snprintf(number, sizeof number, "%d", octave);
    DrawTexts(letters, number, std::strlen(letters) > 2, cents, hz, tapped, frame);
}

void NoteReadout::DrawTexts(const char* name, const char* octave, bool wide, float cents, float hz,
                            bool tapped, bool frame) {
    const int h = stripHeight;
    const int b = bottom;
    Clear();
    const uint16_t colour = tapped ? colours::kCyan : colours::kYellow;
    display->SetTextColour(1, colour);

    // Both name boxes end six rows above the bottom; the text stands on that
    // edge. A wide name (three or four letters) starts at the strip's edge
    // and the octave follows it, still clear of the cents text.
    const int nameX = wide ? x + kWideNameX : x + 15;
    const int octaveX = wide ? x + kWideOctaveX : x + 45;
    display->DrawFontText(overlay, 2, octave, octaveX, b - h + 2, 20, h - 7);
    display->DrawFontText(overlay, 2, name, nameX, b - h + 2, wide ? octaveX - nameX : 50, h - 7);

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
