// The notes of a performance as the tracker sees them, each measured when it ends.
#pragma once

#include "analysis/note_statistics.h"
#include "tuner/note_target.h"
#include "tuning/tuning.h"

namespace qx {

constexpr int kNoteTableSize = 50;     // the notes kept for the table
constexpr int kNoteReadingsMax = 1024; // readings measured per note: 47 s of a held note
// A note ends when nothing has been read for this long, or at a reading
// that is not continuous with the last (a step beyond 4 %, about 68 cents,
// as the tracker's continuity has it).
constexpr double kReleaseSeconds = 0.2;
constexpr float kContinuousHigh = 1.04f;
constexpr float kContinuousLow = 0.96f;
constexpr int kNoteNameSize = 16;

struct MeasuredNote {
    double start = 0.0;  // s, the first reading
    double end = 0.0;    // s, the last reading
    char name[kNoteNameSize] = {};  // as the readout names it: "A4", "Sol#4", "3/4" (degree/octave)
    float targetHz = 0.0f;
    NoteFigures figures;
};

// How the notes are measured: the tuning's targets, the reference, the
// locked note (kNoLock: none) and the preset's strings (none: chromatic),
// as the readout has them when the note ends.
struct NoteContext {
    const Tuning* tuning;
    float a4;
    int lockedNote;
    bool singing = false;  // the Singing preset's estimator: every reading averaged, by half
    StringNotes strings = {};
};

// The history weight of the Singing preset's estimator.
constexpr double kSingingAveraging = 0.5;

class NoteListener {
public:
    virtual ~NoteListener() = default;
    virtual void OnNote(const MeasuredNote& note) = 0;
};

// Passes each note to two listeners (either may be null).
class NoteTee final : public NoteListener {
public:
    NoteTee(NoteListener* first, NoteListener* second) : first_(first), second_(second) {}
    void OnNote(const MeasuredNote& note) override {
        if (first_ != nullptr) first_->OnNote(note);
        if (second_ != nullptr) second_->OnNote(note);
    }

private:
    NoteListener* first_;
    NoteListener* second_;
};

// NoteHistory: fed every reading with its time, it splits them into notes
// and measures each one when it ends: against the target of the median
// pitch of its later half, so that a glide into a note is measured from
// the note it reached. Keeps the last kNoteTableSize notes. Everything is
// held in the object; nothing is allocated. Readings beyond
// kNoteReadingsMax in one note lengthen it but are not measured.
class NoteHistory {
public:
    NoteListener* listener = nullptr;  // told of each note as it ends

    // One reading (hz > 0, finite; t not decreasing).
    void OnReading(double t, float hz, const NoteContext& context);
    // Time has passed up to `t` with no reading: ends the note after kReleaseSeconds.
    void Advance(double t, const NoteContext& context);
    // Ends the note in progress, if any.
    void Finish(const NoteContext& context);
    void Clear();

    bool InNote() const { return count_ > 0; }
    double NoteStart() const { return times_[0]; }
    // Notes ended so far (all of them), and the kept ones, 0 the latest.
    int Ended() const { return ended_; }
    int Kept() const { return ended_ < kNoteTableSize ? ended_ : kNoteTableSize; }
    const MeasuredNote& Recent(int index) const;

private:
    void End(const NoteContext& context);

    double times_[kNoteReadingsMax] = {};
    float hz_[kNoteReadingsMax] = {};
    float cents_[kNoteReadingsMax] = {};
    float scratch_[kNoteReadingsMax] = {};
    int count_ = 0;
    double lastTime_ = 0.0;
    float lastHz_ = 0.0f;
    MeasuredNote table_[kNoteTableSize];
    int ended_ = 0;
};

// The name of a target as the readout and the analyzer print it.
void FormatTargetName(char* out, int size, const Target& target);

}  // namespace qx
