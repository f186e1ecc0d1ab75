// The pitch spiral: three octaves wound outward, pitch class as the angle.
#pragma once

#include <cstdint>

#include "render/spiral_geometry.h"

namespace qx {

struct BlitBuf;
class Display;

using Point = SpiralPixel;

constexpr int kSpiralSemitones = 37;  // three octaves and the closing C
constexpr int kPresetNoteSlots = 6;

// The notes of the preset on show, borrowed from the caller's preset record
// so that note taps in edit mode change that record: `count` (0..6) and the
// six note slots (MIDI numbers; only the first `count` are meaningful).
struct PresetNotes {
    int8_t* count = nullptr;
    int8_t* notes = nullptr;
};

// Darker shade of c for the marker's hand: four steps of taking an eighth
// off each channel (0x5FEB gives 0x3CC7).
constexpr uint16_t HandShade(uint16_t c) {
    const uint16_t d = static_cast<uint16_t>((c >> 3) & 0x18E3);
    const uint16_t e = static_cast<uint16_t>(((c - d) >> 3) & 0x18E3);
    const uint16_t f = static_cast<uint16_t>(((c - d - e) >> 3) & 0x18E3);
    const uint16_t h = static_cast<uint16_t>(((c - d - e - f) >> 3) & 0x18E3);
    return static_cast<uint16_t>(c - d - e - f - h);
}

// Shows startNote .. startNote + 36 on a clockwise spiral, inner C straight
// up at radius 39, outer C at radius 105; each semitone turns 30 degrees and
// moves 11/6 pixels outward. The picture, labels, range arrows and preset
// rings go into the overlay (Draw, on events); the pitch marker and tap
// feedback go into the background, which fades. Position costs two table
// lookups; DrawMarker a few lines and two discs; Draw reloads the 218 x 232
// picture through the Display. No operation fails. The caller sets the layers,
// the geometry, the range and the preset, redraws the overlay after a range
// or preset change, and keeps the whole spiral inside the buffers.
struct PitchSpiral {
    BlitBuf* background = nullptr;  // fading layer
    BlitBuf* overlay = nullptr;     // static layer, 0 transparent
    Display* display = nullptr;     // loads the spiral picture
    int8_t lowNote = 0;             // lowest note the range may start at
    int8_t highNote = 0;            // highest note the range may reach
    int8_t startNote = 0;           // inner C, a multiple of 12
    int8_t selectedNote = -1;       // last tapped note, -1 when none
    int cx = 0;
    int cy = 0;
    int arrowDx = 10;
    int arrowDy = -2;
    int innerRadius = kSpiralInnerRadius;
    int outerRadius = kSpiralOuterRadius;
    PresetNotes preset;
    Point notePositions[kSpiralSemitones] = {};  // semitone i of the range

    PitchSpiral() = default;
    PitchSpiral(BlitBuf* bg, BlitBuf* ov, Display* d) : background(bg), overlay(ov), display(d) {}

    void SetGeometry(int centreX, int centreY);
    void SetNoteRange(int8_t low, int8_t high);
    void SetNoteRangeFrom(int8_t low) { SetNoteRange(low, static_cast<int8_t>(low + 36)); }
    void Octaves(int* lowOctave, int* highOctave) const;
    void SetPreset(int8_t* count, int8_t* notes) { preset = PresetNotes{count, notes}; }

    // Screen point of a fractional note, `offset` pixels radially outward of
    // the spiral line. The note lies within a few octaves of startNote.
    Point Position(float note, int offset) const {
        return SpiralPosition(cx, cy, startNote, note, offset, innerRadius, outerRadius);
    }
    // Nearest semitone within 17 pixels of (x, y), or -1.
    int HitTest(int x, int y) const;
    // Moves the range by whole octaves when a note inside the instrument's
    // limits leaves it.
    void UpdateRange(float note);
    // Marker, hand and (when ring) the steady ring, or an edge arrowhead when
    // the note is outside the range. True when the note is inside.
    bool DrawMarker(float note, bool ring);
    void Draw(bool showSlots);
    void Highlight(int note);
    // The string being tuned: a ring just outside the preset's ring on
    // `note`, in the overlay, in the needle's colour; it stays until Draw
    // replaces the picture. Nothing when the note is outside the range.
    void MarkString(int note, uint16_t colour);
    // True when the tap hit an arrow or a note; *changed tells whether the
    // range or the preset's notes changed.
    bool Tap(int x, int y, bool edit, bool* changed);
    bool GetSelected(int8_t* note) const;
    void SelfTest();
};

}  // namespace qx
