// The tuner view's practice part: the note history, the trace and the last note's figures.
#include <cmath>
#include <cstdio>

#include "render/blit_buf.h"
#include "tuner/tuner_view.h"

namespace qx {
namespace {

constexpr int kFiguresY = 213;      // two rows of the small font under the trace
constexpr int kFiguresRows = 2;
constexpr int kSmallRowHeight = 9;
constexpr int kFiguresChars = 34;   // what fits in the picture's width

}  // namespace

void TunerView::RecordReading(float hz, const Target& target) {
    const bool inNote = history.InNote();
    const double previousStart = inNote ? history.NoteStart() : -1.0;
    history.OnReading(readingSeconds, hz, Practice());
    // A new note for the trace: one the history begins, or another target.
    const bool begins = !inNote || history.NoteStart() != previousStart || target.note != traceNote_;
    traceNote_ = target.note;
    char name[kTraceNameSize];
    if (begins) FormatTargetName(name, kTraceNameSize, target);
    trace.Add(readingSeconds, target.cents, begins ? name : nullptr);
}

void TunerView::AnimateTrace() {
    if (mode != ViewMode::Trace) return;
    trace.bandCents = inTuneBand * 100.0f;  // the needle's white, as chosen
    trace.Draw(clock);
    if (history.Ended() != figuresShown_) DrawNoteFigures();
}

void TunerView::DrawNoteFigures() {
    overlay.fillRect(0, kFiguresY, width, kFiguresRows * kSmallRowHeight, 0);
    figuresShown_ = history.Ended();
    if (figuresShown_ == 0) return;
    const MeasuredNote& n = history.Recent(0);
    const NoteFigures& f = n.figures;
    char text[96];  // cut to kFiguresChars below
    char settle[16];
    if (std::isfinite(f.settleMs)) {
        std::snprintf(settle, sizeof settle, "%.0fms", static_cast<double>(f.settleMs));
    } else {
        std::snprintf(settle, sizeof settle, "never");
    }
    // The mean in words, "sharp" or "flat", which reads at a glance beside the name.
    const double mean = static_cast<double>(f.meanCents);
    const char* side = mean >= 0.05 ? " sharp" : mean <= -0.05 ? " flat" : "";
    std::snprintf(text, sizeof text, "%s %.1fc%s sd %.1f settle %s", n.name, std::fabs(mean), side,
                  static_cast<double>(f.spreadCents), settle);
    text[kFiguresChars] = '\0';
    overlay.drawText(text, 0, kFiguresY, colours::kYellow, 0);
    if (f.HasVibrato()) {
        std::snprintf(text, sizeof text, "vibrato %.1fHz %.0fc %s", static_cast<double>(f.vibratoHz),
                      static_cast<double>(f.vibratoCents), f.vibratoCentred ? "centred" : "off centre");
    } else {
        std::snprintf(text, sizeof text, "no vibrato");
    }
    text[kFiguresChars] = '\0';
    overlay.drawText(text, 0, kFiguresY + kSmallRowHeight, colours::kYellow, 0);
}

}  // namespace qx
