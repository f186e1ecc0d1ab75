// The Trace view's plot: the cents of each reading against time, scrolling.
#pragma once

#include <cstdint>

#include "render/blit_buf.h"

namespace qx {

constexpr int kTracePoints = 256;       // more than 10 s of readings (21.5 a second)
constexpr double kTraceSeconds = 10.0;  // the time the plot spans
constexpr float kTraceCents = 50.0f;    // either way from the centre line
constexpr float kTraceBandCents = 5.0f; // the shaded in-tune band, unless the owner sets another
// Readings further apart than this are not joined: nothing was read between.
constexpr double kTraceGapSeconds = 0.15;
constexpr int kTraceNameSize = 12;
// The line keeps its colour for kTraceFreshSeconds, then fades one step
// (the layers' fade step) per kTraceFadeSeconds of age.
constexpr double kTraceFreshSeconds = 2.0;
constexpr double kTraceFadeSeconds = 2.5;

// PitchTrace: a ring of the last kTracePoints readings (time, cents from
// the target the readout showed, whether a new note began) drawn as a
// line that scrolls left with time, centred on the target. The frame
// (labels and dotted grid) goes into the overlay once; every picture
// clears the plot in the background and draws the band, the centre line,
// the line and the notes' names there, the line fading with its age.
// Draw costs one pass over the ring (a line per reading); nothing is
// allocated.
class PitchTrace {
public:
    PitchTrace(BlitBuf* background, BlitBuf* overlay) : background_(background), overlay_(overlay) {}

    float bandCents = kTraceBandCents;  // either way: the in-tune band the view uses

    // The plot's rectangle in the picture; the labels take its left 24 columns.
    void Init(int x, int y, int width, int height);
    // One reading at `t` seconds (not decreasing), `cents` from its target;
    // `newNote` names a note that begins here (null: the same note goes on).
    void Add(double t, float cents, const char* newNote);
    void Clear() { count_ = 0; }
    // Labels and the dotted lines at +-25 and +-50 cents, into the overlay.
    void DrawFrame() const;
    // The plot as it stands at time `now`, into the background.
    void Draw(double now) const;

    int Left() const { return plotLeft_; }
    int Top() const { return top_; }
    int Width() const { return plotWidth_; }
    int Height() const { return height_; }
    // The row of a cents value, clamped to the plot.
    int RowOf(float cents) const;
    // The column of a time at `now`; left of Left() when older than the span.
    int ColumnOf(double t, double now) const;

private:
    struct Point {
        double t;
        float cents;
        bool newNote;
        char name[kTraceNameSize];
    };
    const Point& At(int i) const { return points_[(next_ - count_ + i + kTracePoints) % kTracePoints]; }

    BlitBuf* background_;
    BlitBuf* overlay_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int plotLeft_ = 0;
    int plotWidth_ = 0;
    Point points_[kTracePoints] = {};
    int next_ = 0;
    int count_ = 0;
};

namespace colours {
constexpr uint16_t kTraceBand = 0x0200;   // the in-tune band's shade: a deep green
constexpr uint16_t kTraceGrid = 0x4208;   // the dotted lines and the centre line
constexpr uint16_t kTraceOff = 0xFD20;    // the line outside the band: orange-yellow
}  // namespace colours

}  // namespace qx
