// Where a note lies on the pitch spiral: the one fixed-point mapping shared by
// the spiral widget and the generator of the spiral picture.
#pragma once

#include <cmath>
#include <cstdint>

#include "fixed/fixed_point.h"

namespace qx {

constexpr int kSpiralInnerRadius = 39;   // pixels from the centre to the inner C
constexpr int kSpiralOuterRadius = 105;  // pixels from the centre to the outer C
constexpr int kSpiralTurns = 3;          // octaves shown, one turn each

// The spiral picture (bitmap resource 109) and where its centre sits in it.
constexpr int kSpiralBitmapWidth = 218;
constexpr int kSpiralBitmapHeight = 232;
constexpr int kSpiralBitmapCentreX = 121;
constexpr int kSpiralBitmapCentreY = 128;

struct SpiralPixel {
    int x;
    int y;
};

// Pixel of a fractional note on the spiral centred at (cx, cy) whose inner C
// is startNote, `offset` pixels radially outward of the line. Semitone s of
// the range lies 30 degrees * s clockwise from straight up at radius
// inner + (outer - inner) * s / 36 rounded down; because the Q31 tables are
// scaled by 2^31 - 1, each pixel offset comes out up to one pixel short
// (semitone 0 lands 38 pixels above the centre). Notes below startNote get
// smaller radii. Two table lookups; BuildTables() must have run. The caller
// keeps the note within a few octaves of startNote.
inline SpiralPixel SpiralPosition(int cx, int cy, int startNote, float note, int offset,
                                  int innerRadius = kSpiralInnerRadius,
                                  int outerRadius = kSpiralOuterRadius) {
    // Turns from the inner C in 16.16; single-precision product, truncated,
    // then divided by 12 semitones per turn (truncating toward zero).
    const float semitones = (note - static_cast<float>(startNote)) * 65536.0f;
    const int32_t turns = static_cast<int32_t>(semitones) / 12;                  // 16.16 turns
    const int32_t radius = innerRadius +
                           (((outerRadius - innerRadius) * turns / kSpiralTurns) >> 16) +
                           offset;                                              // pixels
    // Quarter turn (straight up) minus the fraction of a turn: clockwise.
    const uint32_t fraction = static_cast<uint32_t>(turns & 0xFFFF) << 14;      // 30-bit phase
    const uint32_t phase = ((1u << 28) - fraction) & kPhaseMask;                // 30-bit phase
    const int32_t cosine = PhaseCos(phase) >> 16;                               // Q15
    const int32_t sine = PhaseSin(phase) >> 16;                                 // Q15
    return SpiralPixel{cx + ((radius * cosine) >> 15), cy - ((radius * sine) >> 15)};
}

// The picture's note letters (9 pixels tall, 6 wide, A 7) stand outside the
// outer turn, beyond the tick of the semitone they name: a tick runs
// kSpiralTickLength pixels outward from the line's centre (which lies half
// a pixel outside the semitone's pixel), then kSpiralLetterGap pixels of
// air, then the letter's box, as far out as its extent along the radius.
constexpr double kSpiralLineShift = 0.5;
constexpr double kSpiralTickLength = 8.0;
constexpr double kSpiralLetterGap = 3.0;
constexpr int kSpiralLetterHeight = 9;

struct SpiralBox {
    int left;
    int top;
    int width;
    int height;
};

// The box of the letter `width` pixels wide that names semitone s (0..36)
// of the outer turn, on the spiral centred at (cx, cy) whose inner C is at
// semitone 0. The picture's generator places its letters with it and the
// widget finds them with it, so the two agree. Two table lookups and a few
// double operations; BuildTables() must have run.
inline SpiralBox SpiralLetterBox(int cx, int cy, int semitone, int width) {
    const double angle = semitone * 3.14159265358979323846 / 6.0;
    const double ux = std::sin(angle), uy = -std::cos(angle);  // outward, 0 = straight up
    const SpiralPixel p = SpiralPosition(cx, cy, 0, static_cast<float>(semitone), 0);
    const double reach = std::fabs(ux) * width / 2.0 + std::fabs(uy) * kSpiralLetterHeight / 2.0;
    const double out = kSpiralLineShift + kSpiralTickLength + kSpiralLetterGap + reach;
    const double x = p.x + ux * out, y = p.y + uy * out;
    return SpiralBox{static_cast<int>(std::lround(x - (width - 1) / 2.0)),
                     static_cast<int>(std::lround(y - (kSpiralLetterHeight - 1) / 2.0)), width, kSpiralLetterHeight};
}

// The two C letters: the outer one above the outer end, the inner one
// below-left of the inner start, each left of where the widget writes its
// octave digit (x = cx).
inline SpiralBox SpiralOuterCBox(int cx, int cy, int width) {
    return SpiralBox{cx - 2 - width, cy - kSpiralOuterRadius - 18, width, kSpiralLetterHeight};
}
inline SpiralBox SpiralInnerCBox(int cx, int cy, int width) {
    return SpiralBox{cx - 2 - width, cy - kSpiralInnerRadius + 9, width, kSpiralLetterHeight};
}

}  // namespace qx
