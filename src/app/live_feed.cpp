// LiveFeed: readings and notes to records.
#include "app/live_feed.h"

#include <cmath>
#include <cstdio>

namespace qx {
namespace {

constexpr int kCloseWaitMs = 500;
constexpr float kSilenceDb = -120.0f;

}  // namespace

float LevelDb(const int16_t* samples, int count) {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    if (count <= 0 || sum <= 0.0) return kSilenceDb;
    const double rms = std::sqrt(sum / count) / 32768.0;
    return static_cast<float>(std::fmax(20.0 * std::log10(rms), kSilenceDb));
}

Status LiveFeed::Open(bool lines, const std::string& osc) {
    if (!osc.empty()) {
        const Status opened = osc_.Open(osc.c_str());
        if (!opened.IsOk()) return opened;
    }
    writer_.Start(lines ? kStandardOutputFd : -1, osc.empty() ? nullptr : &osc_);
    open_ = true;
    return Status();
}

void LiveFeed::OnReading(const TunerView& view, float hz, float levelDb) {
    if (!open_) return;
    FeedRecord r;
    r.kind = FeedRecord::Kind::kReading;
    r.t = view.readingSeconds;
    const Target target = view.MeasuredTarget();
    FormatTargetName(r.note, static_cast<int>(sizeof r.note), target);
    r.hz = hz;
    r.cents = target.cents;
    r.targetHz = static_cast<float>(TargetFrequency(target, view.tracker.a4));
    r.levelDb = levelDb;
    double strobe = 0.0;
    if (view.mode == ViewMode::Strobe && view.strobe.Offset(&strobe)) {
        r.hasStrobe = true;
        r.strobeCents = static_cast<float>(strobe);
    }
    writer_.Push(r);
}

void LiveFeed::OnNote(const MeasuredNote& note) {
    if (!open_) return;
    FeedRecord r;
    r.kind = FeedRecord::Kind::kNote;
    r.t = note.end;
    r.start = note.start;
    std::snprintf(r.note, sizeof r.note, "%s", note.name);
    r.targetHz = note.targetHz;
    r.meanCents = note.figures.meanCents;
    r.spreadCents = note.figures.spreadCents;
    r.settleMs = note.figures.settleMs;
    r.vibratoHz = note.figures.vibratoHz;
    r.vibratoCents = note.figures.vibratoCents;
    r.vibratoCentred = note.figures.vibratoCentred;
    writer_.Push(r);
}

void LiveFeed::Close() {
    if (!open_) return;
    writer_.Stop(kCloseWaitMs);
    open_ = false;
}

}  // namespace qx
