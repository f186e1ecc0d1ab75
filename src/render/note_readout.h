// The readout strip: note name and octave, deviation in cents, frequency in Hz.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

struct BlitBuf;
class Display;

// The cents text, "%+6.1f cent" of the value, or ">+999.9 cent" and
// "<-999.9 cent" beyond +-999.9; with two decimals "%+6.2f cent" (the
// strobe view). Always zero-terminated within `size`.
void FormatCents(char* out, size_t size, float cents, int decimals = 1);
// The frequency text, "%5.1f Hz".
void FormatHz(char* out, size_t size, float hz);

// The words of a reading measured from a preset's string, at most
// kReadoutWordsChars characters: "E2 string: tune up" below the string
// (deviation at or beyond -inTune semitones), "tune down" above it, "in
// tune" strictly within inTune; a long name ("Sol#2") drops " string".
constexpr int kReadoutWordsChars = 21;
void FormatStringWords(char* out, size_t size, const char* name, int octave, float deviationSemitones,
                       float inTuneSemitones);

// The bottom strip of the screen. Show clears the lower band of the strip in
// the overlay and draws four texts through the Display (the name with the
// bold display font, the numbers with the default font); with the frame flag
// a rectangle round the Hz value goes into the fading background. Cost: four
// font renderings of a few characters. The caller sets the layers and the
// Display and keeps the strip (stripHeight >= 23) inside the buffers.
struct NoteReadout {
    Display* display = nullptr;
    BlitBuf* overlay = nullptr;
    BlitBuf* background = nullptr;
    int x = 0;            // left edge of the strip
    int bottom = 0;       // row just below the strip
    int width = 0;        // strip width
    int stripHeight = 0;  // 36 on a 268-row picture
    int centDecimals = 1; // 2 in the strobe view

    NoteReadout() = default;
    NoteReadout(Display* d, BlitBuf* ov, BlitBuf* bg) : display(d), overlay(ov), background(bg) {}

    void Init(int left, int bottomRow, int stripWidth, int height);
    // Clears the band of 20 rows ending two rows above the bottom (around
    // the words' last rows while words are shown).
    void Clear();
    // Cyan texts when tapped, else yellow.
    void Show(int8_t note, float cents, float hz, bool tapped, bool frame);
    // The same with a name of up to four characters ("Bb", "Sol#", "H", a
    // scale degree "12") and an octave number. Names of one or two
    // characters sit where Show puts them; longer ones start further left
    // and push the octave right, so neither runs into the other.
    void ShowName(const char* name, int octave, float cents, float hz, bool tapped, bool frame);

    // One line of the small font above the numbers, right of the name and
    // ending clear of the cent meter, in the overlay; "" only clears it.
    // The line lies in the strip's top rows, which the other texts and
    // the spiral's picture leave free; Show does not clear it: the caller
    // shows "" once the words no longer apply. Texts longer than
    // kReadoutWordsChars are cut. The same words in the same colour again
    // draw nothing (they stand in the overlay); ForgetWords after anything
    // else cleared the overlay.
    void ShowWords(const char* text, uint16_t colour);
    void ForgetWords() { shownWords_[0] = '\0'; shownColour_ = 0; }

    // A notice in place of the readings, such as "No sound
    // from <device>": one line in yellow with the default font where the
    // cents and Hz stand (cut with "..." to the 40 characters the strip
    // holds). On show until the next Clear (every reading clears first);
    // `notice` says whether it is on show.
    void ShowNotice(const char* text);
    bool notice = false;

private:
    char shownWords_[kReadoutWordsChars + 1] = {};
    uint16_t shownColour_ = 0;
    void DrawTexts(const char* name, const char* octave, bool wide, float cents, float hz, bool tapped,
                   bool frame);
};

}  // namespace qx
