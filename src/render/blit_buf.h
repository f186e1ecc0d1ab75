// RGB565 off-screen picture with the drawing primitives every widget uses,
// and the fade step that turns a buffer into a persistence display.
#pragma once

#include <cstdint>

namespace qx {

// RGB565 colours the widgets use.
namespace colours {
constexpr uint16_t kBlack = 0x0000;      // clearing; transparent in the overlay
constexpr uint16_t kWhite = 0xFFFF;      // in-tune needle, flashes
constexpr uint16_t kRed = 0xF800;        // A4 slider centre mark
constexpr uint16_t kYellow = 0xFFE0;     // readout and header texts
constexpr uint16_t kMarkerRing = 0xFFE1; // ring around the pitch marker
constexpr uint16_t kCyan = 0x0F9F;       // selected note, tapped note, synth scope
constexpr uint16_t kMagenta = 0xF0FF;    // captured-sound scope
constexpr uint16_t kOrange = 0xCB00;     // spiral digits, arrows, preset rings
constexpr uint16_t kGrey = 0x738E;       // occupied slot dots
constexpr uint16_t kLightGreen = 0x5FEB; // pitch marker and hand
constexpr uint16_t kDarkGreen = 0x3CC7;  // the hand's side lines
constexpr uint16_t kGreyGreen = 0x5AEB;  // feedback on things that cannot move
constexpr uint16_t kGreen = 0x0780;      // cent needle
constexpr uint16_t kGold = 0xD680;       // A4 slider
}  // namespace colours

// Half-brightness shadow of c: each channel keeps the upper half, rounded up.
constexpr uint16_t HalfBright(uint16_t c) {
    return static_cast<uint16_t>(c - ((c >> 1) & 0x7BEF));
}

// One decay step of a packed RGB565 pixel; no channel borrows from another,
// every non-zero channel shrinks, zero stays zero.
constexpr uint16_t FadeStep(uint16_t p) {
    return static_cast<uint16_t>(p - (((p | p >> 1 | p >> 2) & 0x0821) +
                                      ((p >> 3) & 0x18E3) + ((p >> 2) & 0x2104)));
}

// The pixel array is not owned: the application allocates and frees it.
// Only line, ring and drawImage check coordinates (line and ring skip
// figures that do not fit, drawImage clips at the edges); everything else
// relies on the caller keeping each pixel inside the buffer. Costs: one
// store per pixel drawn; fade reads all `count` pixels once and writes only
// the non-zero ones; a character reads each row of its glyph once (the text
// routines live in blit_text.cpp).
struct BlitBuf {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int count = 0;
    uint16_t colour = 0;
    int fadeAccumulator = 0;
    int fadeRate = 0;  // hundredths of a step per call; 0 never fades

    int init(int w, int h, uint16_t* p);
    uint16_t getPixel(int x, int y) const { return pixels[y * width + x]; }
    void plot(int x, int y, uint16_t c) { pixels[y * width + x] = c; }
    void plot(int x, int y) { plot(x, y, colour); }
    void hLine(int x, int y, int length, uint16_t c);
    void vLine(int x, int y, int length, uint16_t c);
    void rect(int x, int y, int w, int h, uint16_t c);
    void rect(int x, int y, int w, int h) { rect(x, y, w, h, colour); }
    void fillRect(int x, int y, int w, int h, uint16_t c);
    void fillRect(int x, int y, int w, int h) { fillRect(x, y, w, h, colour); }
    void line(int x0, int y0, int x1, int y1, uint16_t c);
    void line(int x0, int y0, int x1, int y1) { line(x0, y0, x1, y1, colour); }
    void ring(int cx, int cy, int innerRadius, int outerRadius, uint16_t c);
    void ring(int cx, int cy, int innerRadius, int outerRadius) {
        ring(cx, cy, innerRadius, outerRadius, colour);
    }
    void triangle(int x, int y, int n, uint16_t c);
    void triangle(int x, int y, int n) { triangle(x, y, n, colour); }
    void triangleOutline(int x, int y, int s, uint16_t c);
    void triangleOutline(int x, int y, int s) { triangleOutline(x, y, s, colour); }
    // 24-bit RGB pixels, rows top first, stride 3*w; black is written too.
    void drawImage(const uint8_t* rgb, int x, int y, int w, int h);
    void drawText(const char* text, int x, int y, uint16_t c, uint16_t shadow);
    void drawText(const char* text, int x, int y) { drawText(text, x, y, colour, HalfBright(colour)); }
    void drawTextLarge(const char* text, int x, int y, uint16_t c, uint16_t shadow);
    void drawTextLarge(const char* text, int x, int y) {
        drawTextLarge(text, x, y, colour, HalfBright(colour));
    }
    void fade();
    void fadeRect(int x, int y, int w, int h);
};

}  // namespace qx
