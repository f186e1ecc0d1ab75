// The pitch spiral: geometry, hit-testing, range following, marker and taps.
#include "render/pitch_spiral.h"

#include <cmath>

#include "render/blit_buf.h"
#include "render/display.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

static_assert(HandShade(colours::kLightGreen) == colours::kDarkGreen, "hand shade");


// Where the six slot dots of an edited preset sit, in the order they fill.
constexpr Point kSlotDots[kPresetNoteSlots] = {
    {12, 24}, {24, 24}, {36, 24}, {12, 36}, {24, 36}, {12, 48},
};

// A tap within this square half-width (exclusive) of an arrow point hits it.
constexpr int kArrowReach = 6;

// The string mark's radii: just outside the preset ring (5..8).
constexpr int kStringMarkInner = 9;
constexpr int kStringMarkOuter = 11;


bool NearPoint(int x, int y, int px, int py) {
    return std::abs(x - px) < kArrowReach && std::abs(y - py) < kArrowReach;
}

}  // namespace

void PitchSpiral::SetGeometry(int centreX, int centreY) {
    cx = centreX;
    cy = centreY;
    arrowDx = 10;
    arrowDy = -2;
    innerRadius = kSpiralInnerRadius;
    outerRadius = kSpiralOuterRadius;
    selectedNote = -1;
    for (int i = 0; i < kSpiralSemitones; ++i) {
        notePositions[i] = Position(static_cast<float>(startNote + i), 0);
    }
}

void PitchSpiral::SetNoteRange(int8_t low, int8_t high) {
    lowNote = low;
    highNote = high;
    startNote = low;
}

void PitchSpiral::Octaves(int* lowOctave, int* highOctave) const {
    *lowOctave = lowNote / 12 - 1;
    *highOctave = highNote / 12 - 1;
}

int PitchSpiral::HitTest(int x, int y) const {
    const int reach = (((outerRadius - innerRadius) / 3) * 4) / 5;  // 17 pixels
    int best = -1;
    int bestDistance = reach * reach;
    for (int i = 0; i < kSpiralSemitones; ++i) {
        const int dx = notePositions[i].x - x;
        const int dy = notePositions[i].y - y;
        const int d = dx * dx + dy * dy;
        if (d < bestDistance) {  // strict: the lower semitone wins a tie
            bestDistance = d;
            best = i;
        }
    }
    return best < 0 ? -1 : startNote + best;
}

void PitchSpiral::UpdateRange(float note) {
    const double n = note;
    // Written as "inside" so that a NaN never moves the range.
    if (!(n >= lowNote - 0.5 && n <= highNote + 0.5)) return;
    if (n >= startNote - 0.5 && n <= startNote + 36.5) return;
    const int8_t rounded = static_cast<int8_t>(static_cast<int>(n + 0.5));
    if (n < startNote - 0.5) {
        startNote = static_cast<int8_t>(12 * (rounded / 12));
    } else {
        startNote = static_cast<int8_t>(12 * (rounded / 12 - 2));
    }
}

bool PitchSpiral::DrawMarker(float note, bool ring) {
    BlitBuf& bg = *background;
    bg.colour = colours::kLightGreen;
    if (note < startNote - 0.5) {
        bg.triangle(cx - arrowDx, cy - innerRadius + arrowDy, -3);
        return false;
    }
    if (note > startNote + 36 + 0.5) {
        bg.triangle(cx + arrowDx, cy - outerRadius + arrowDy, 3);
        return false;
    }
    if (std::isnan(note)) return false;

    // The hand: radial at the pitch-class angle, from just outside the inner
    // turn to beyond the outer one, edged on both sides by a darker line.
    const double pitchClass = std::fmod(static_cast<double>(note), 12.0);
    const float handNote = static_cast<float>(startNote + pitchClass);
    const Point p1 = Position(handNote, 1);
    const Point p2 = Position(handNote, outerRadius - innerRadius - 5);
    const uint16_t c = bg.colour;
    const uint16_t side = HandShade(c);
    const int dx = p2.x - p1.x;
    const int dy = p2.y - p1.y;
    const int ox = dx * dx > dy * dy ? 0 : 1;
    const int oy = 1 - ox;
    bg.line(p1.x + ox, p1.y + oy, p2.x + ox, p2.y + oy, side);
    bg.line(p1.x - ox, p1.y - oy, p2.x - ox, p2.y - oy, side);
    bg.line(p1.x, p1.y, p2.x, p2.y, c);

    const Point marker = Position(note, 0);
    bg.ring(marker.x, marker.y, 0, 8, c);
    if (ring) {
        bg.colour = colours::kMarkerRing;
        bg.ring(marker.x, marker.y, 12, 14);
    }
    return true;
}

void PitchSpiral::Draw(bool showSlots) {
    BlitBuf& ov = *overlay;
    // Loaded without a key: the picture's black clears the spiral's area.
    display->LoadBitmap(overlay, kSpiralBitmap, cx - kSpiralBitmapCentreX, cy - kSpiralBitmapCentreY,
                        kSpiralBitmapWidth, kSpiralBitmapHeight);

    ov.colour = colours::kOrange;
    const char inner[2] = {static_cast<char>(0x30 + startNote / 12 - 1), '\0'};
    ov.drawText(inner, cx, cy - innerRadius + 9);
    const char outer[2] = {static_cast<char>(0x30 + startNote / 12 + 2), '\0'};
    ov.drawText(outer, cx, cy - outerRadius - 18);

    if (startNote > lowNote) {
        ov.triangleOutline(cx - arrowDx, cy - innerRadius + arrowDy, -4);
    }
    if (startNote + 36 < highNote) {
        ov.triangleOutline(cx + arrowDx, cy - outerRadius + arrowDy, 4);
    }

    int count = 0;
    if (preset.count != nullptr) {
        count = *preset.count < 0 ? 0 : *preset.count;
        if (count > kPresetNoteSlots) count = kPresetNoteSlots;
    }
    for (int i = 0; i < count; ++i) {
        const int note = preset.notes[i];
        if (note < startNote || note > startNote + 36) continue;
        const Point p = Position(static_cast<float>(note), 0);
        ov.colour = colours::kOrange;
        ov.ring(p.x, p.y, 5, 8);
        ov.colour = colours::kBlack;  // a hole the background's marker shows through
        ov.ring(p.x, p.y, 0, 4);
    }

    if (showSlots) {
        const int free = kPresetNoteSlots - count;
        for (int k = 0; k < kPresetNoteSlots; ++k) {
            ov.colour = k < free ? colours::kOrange : colours::kGrey;
            ov.ring(kSlotDots[k].x, kSlotDots[k].y, 3, 5);
        }
    }
}

void PitchSpiral::Highlight(int note) {
    if (note < startNote || note > startNote + 36) return;
    const Point p = Position(static_cast<float>(note), 0);
    background->colour = colours::kCyan;
    background->ring(p.x, p.y, 10, 12);
}

void PitchSpiral::MarkString(int note, uint16_t colour) {
    if (note < startNote || note > startNote + 36) return;
    const Point p = Position(static_cast<float>(note), 0);
    overlay->ring(p.x, p.y, kStringMarkInner, kStringMarkOuter, colour);
}

bool PitchSpiral::Tap(int x, int y, bool edit, bool* changed) {
    *changed = false;
    BlitBuf& bg = *background;
    const int ax = cx - arrowDx, ay = cy - innerRadius + arrowDy;
    const int bx = cx + arrowDx, by = cy - outerRadius + arrowDy;

    // An arrow zone is live only while its arrow is drawn; elsewhere the tap
    // goes on to the notes (the outer C lies within reach of zone B too).
    if (NearPoint(x, y, ax, ay) && startNote > lowNote) {
        bg.colour = colours::kGreyGreen;
        if (startNote - 12 >= lowNote) {
            startNote = static_cast<int8_t>(startNote - 12);
            bg.colour = colours::kWhite;
            *changed = true;
        }
        bg.triangle(ax, ay, -3);
        return true;
    }
    if (NearPoint(x, y, bx, by) && startNote + 36 < highNote) {
        bg.colour = colours::kGreyGreen;
        if (startNote + 48 <= highNote) {
            startNote = static_cast<int8_t>(startNote + 12);
            bg.colour = colours::kWhite;
            *changed = true;
        }
        bg.triangle(bx, by, 3);
        return true;
    }

    selectedNote = -1;
    const int hit = HitTest(x, y);
    if (hit < 0) return false;
    selectedNote = static_cast<int8_t>(hit);
    Highlight(hit);

    if (edit && preset.count != nullptr) {
        // A count below 0 (an unchecked record) is treated as empty, so no
        // write ever lands outside the six slots.
        int count = *preset.count < 0 ? 0 : *preset.count;
        if (count > kPresetNoteSlots) count = kPresetNoteSlots;
        int found = -1;
        for (int j = 0; j < count; ++j) {
            if (preset.notes[j] == hit) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            preset.notes[found] = preset.notes[count - 1];
            *preset.count = static_cast<int8_t>(count - 1);
            *changed = true;
        } else if (count < kPresetNoteSlots) {
            preset.notes[count] = static_cast<int8_t>(hit);
            *preset.count = static_cast<int8_t>(count + 1);
            *changed = true;
        }
    }
    return true;
}

bool PitchSpiral::GetSelected(int8_t* note) const {
    *note = selectedNote;
    return selectedNote >= 0;
}

void PitchSpiral::SelfTest() {
    SetGeometry(120, 130);
    // A test preset of its own: the exercise never touches the user's record.
    int8_t testCount = 2;
    int8_t testNotes[kPresetNoteSlots] = {38, 45, 0, 0, 0, 0};
    const PresetNotes saved = preset;
    preset = PresetNotes{&testCount, testNotes};

    UpdateRange(static_cast<float>(startNote + 40));
    UpdateRange(static_cast<float>(startNote - 4));
    for (int i = 0; i < kSpiralSemitones; ++i) {
        const Point p = Position(static_cast<float>(startNote + i), 0);
        HitTest(p.x, p.y);
    }
    const Point p = Position(static_cast<float>(startNote + 7), 0);
    bool changed = false;
    Tap(p.x, p.y, true, &changed);
    preset = saved;
}

}  // namespace qx
