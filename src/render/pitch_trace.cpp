// PitchTrace: the ring of readings and its drawing.
#include "render/pitch_trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {
namespace {

constexpr int kLabelColumns = 24;  // "+50" in the small font, and a gap
constexpr int kCharWidth = 7;      // the small font's advance
constexpr int kCharHeight = 9;
constexpr int kDotStep = 3;        // every third pixel of a dotted line

}  // namespace

void PitchTrace::Init(int x, int y, int width, int height) {
    left_ = x;
    top_ = y;
    width_ = width;
    height_ = height;
    plotLeft_ = x + kLabelColumns;
    plotWidth_ = width - kLabelColumns;
}

void PitchTrace::Add(double t, float cents, const char* newNote) {
    Point& p = points_[next_];
    p.t = t;
    p.cents = cents;
    p.newNote = newNote != nullptr;
    if (newNote != nullptr) std::snprintf(p.name, sizeof p.name, "%s", newNote);
    next_ = (next_ + 1) % kTracePoints;
    if (count_ < kTracePoints) ++count_;
}

int PitchTrace::RowOf(float cents) const {
    const float c = cents > kTraceCents ? kTraceCents : cents < -kTraceCents ? -kTraceCents : cents;
    // Symmetric about the centre row, so that readings a hair either side
    // of the target land on it.
    const int half = (height_ - 1) / 2;
    return top_ + half - static_cast<int>(std::lround(c / kTraceCents * static_cast<float>(half)));
}

int PitchTrace::ColumnOf(double t, double now) const {
    const double age = now - t;
    return plotLeft_ + plotWidth_ - 1 - static_cast<int>(std::floor(age / kTraceSeconds * (plotWidth_ - 1) + 0.5));
}

void PitchTrace::DrawFrame() const {
    BlitBuf& o = *overlay_;
    static const float kMarks[] = {50.0f, 25.0f, -25.0f, -50.0f};
    for (float m : kMarks) {
        const int y = RowOf(m);
        for (int x = plotLeft_; x < plotLeft_ + plotWidth_; x += kDotStep) o.plot(x, y, colours::kTraceGrid);
        // Sharp is unsigned and flat gets a drawn minus, the trace's own
        // style for its labels (the cent meter prints its signs as glyphs).
        char label[16];
        std::snprintf(label, sizeof label, "%d", static_cast<int>(std::fabs(m)));
        int ly = y - kCharHeight / 2;
        if (ly < top_) ly = top_;
        if (ly + kCharHeight > top_ + height_) ly = top_ + height_ - kCharHeight;
        o.drawText(label, left_ + kCharWidth, ly, colours::kOrange, 0);
        if (m < 0.0f) o.hLine(left_ + 1, ly + kCharHeight / 2, kCharWidth - 2, colours::kOrange);
    }
    o.drawText("0", left_ + kCharWidth, RowOf(0.0f) - kCharHeight / 2, colours::kOrange, 0);
}

void PitchTrace::Draw(double now) const {
    BlitBuf& b = *background_;
    // The plot is drawn afresh: a trail of the whole line shifted by a few
    // columns per picture would smear it. What fades is the line itself,
    // with its age.
    b.fillRect(left_, top_, width_, height_, 0);
    const int bandTop = RowOf(bandCents);
    const int bandBottom = RowOf(-bandCents);
    b.fillRect(plotLeft_, bandTop, plotWidth_, bandBottom - bandTop + 1, colours::kTraceBand);
    b.hLine(plotLeft_, RowOf(0.0f), plotWidth_, colours::kTraceGrid);
    const int right = plotLeft_ + plotWidth_ - 1;
    int px = 0, py = 0;
    bool joined = false;
    for (int i = 0; i < count_; ++i) {
        const Point& p = At(i);
        const int x = ColumnOf(p.t, now);
        if (x < plotLeft_ || x > right) {
            joined = false;
            continue;
        }
        const int y = RowOf(p.cents);
        uint16_t c = std::fabs(p.cents) <= bandCents ? colours::kLightGreen : colours::kTraceOff;
        for (double age = now - p.t - kTraceFreshSeconds; age > 0.0; age -= kTraceFadeSeconds) c = FadeStep(c);
        const bool gap = i > 0 && p.t - At(i - 1).t > kTraceGapSeconds;
        if (joined && !p.newNote && !gap) {
            b.line(px, py, x, y, c);
        } else {
            b.plot(x, y, c);
        }
        if (p.newNote) {
            // The name above the line's first point, or below it near the top.
            const int w = static_cast<int>(std::strlen(p.name)) * kCharWidth;
            int tx = x;
            if (tx + w > left_ + width_ - 1) tx = left_ + width_ - 1 - w;
            int ty = y - kCharHeight - 2;
            if (ty < top_) ty = y + 3;
            if (ty + kCharHeight > top_ + height_) ty = top_ + height_ - kCharHeight;
            b.drawText(p.name, tx, ty, colours::kCyan, HalfBright(colours::kCyan));
        }
        px = x;
        py = y;
        joined = true;
    }
}

}  // namespace qx
