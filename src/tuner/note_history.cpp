// NoteHistory: notes split at gaps and jumps, and measured against their target.
#include "tuner/note_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tuner/note_target.h"

namespace qx {

void FormatTargetName(char* out, int size, const Target& target) {
    // The octave as a number, not a digit: a very low series can give octave -1.
    std::snprintf(out, static_cast<size_t>(size), target.degree >= 0 ? "%s/%d" : "%s%d", target.name, target.octave);
}

void NoteHistory::OnReading(double t, float hz, const NoteContext& context) {
    if (count_ > 0) {
        const float ratio = hz / lastHz_;
        if (t - lastTime_ >= kReleaseSeconds || !(ratio > kContinuousLow && ratio < kContinuousHigh)) End(context);
    }
    if (count_ < kNoteReadingsMax) {
        times_[count_] = t;
        hz_[count_] = hz;
        ++count_;
    }
    lastTime_ = t;
    lastHz_ = hz;
}

void NoteHistory::Advance(double t, const NoteContext& context) {
    if (count_ > 0 && t - lastTime_ >= kReleaseSeconds) End(context);
}

void NoteHistory::Finish(const NoteContext& context) {
    if (count_ > 0) End(context);
}

void NoteHistory::Clear() {
    count_ = 0;
    ended_ = 0;
}

const MeasuredNote& NoteHistory::Recent(int index) const {
    return table_[(ended_ - 1 - index + kNoteTableSize * 2) % kNoteTableSize];
}

void NoteHistory::End(const NoteContext& context) {
    // The target of the median pitch of the later half.
    const int half = count_ / 2;
    const int n = count_ - half;
    std::copy(hz_ + half, hz_ + count_, scratch_);
    std::nth_element(scratch_, scratch_ + n / 2, scratch_ + n);
    PitchTracker tracker{};
    tracker.a4 = context.a4;
    Update(tracker, scratch_[n / 2]);
    const Target target = MeasuredTarget(*context.tuning, tracker, context.lockedNote, context.strings);
    const double targetHz = TargetFrequency(target, context.a4);
    for (int i = 0; i < count_; ++i) {
        cents_[i] = static_cast<float>(1200.0 * std::log2(static_cast<double>(hz_[i]) / targetHz));
    }
    MeasuredNote& record = table_[ended_ % kNoteTableSize];
    record.start = times_[0];
    record.end = lastTime_;
    FormatTargetName(record.name, kNoteNameSize, target);
    record.targetHz = static_cast<float>(targetHz);
    record.figures = MeasureNote(times_, cents_, count_, context.singing ? kSingingAveraging : 0.0);
    ++ended_;
    count_ = 0;
    if (listener != nullptr) listener->OnNote(record);
}

}  // namespace qx
