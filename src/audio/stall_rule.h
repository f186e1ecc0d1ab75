// The stall rule: when capture that delivers nothing is restarted, and when
// its silence is said.
#pragma once

#include <cstdint>

namespace qx {

// Decides, from tick-count times (milliseconds, compared as unsigned
// differences, so the wrap is harmless), what a reader that cannot get a
// frame does next:
//  - a capture opened and silent since is given kFirstSamplesMs to deliver
//    its first samples (slow sources, such as Bluetooth headsets, some USB
//    microphones and sound-server routes, take one to two seconds);
//  - once samples have flowed, kStallMs without a frame is a stall;
//  - a restart closes capture and opens it again after a back-off that
//    doubles with each restart that brought no frame (kFirstBackoffMs up to
//    kLongestBackoffMs), so a source that does not answer is not reset
//    every second; a frame read starts the series over;
//  - Silent: nothing has come for kFirstSamplesMs (the window says so).
// Plain arithmetic, no allocation, no clock of its own; one thread.
class StallRule {
public:
    static constexpr uint32_t kFirstSamplesMs = 3000;
    static constexpr uint32_t kStallMs = 500;
    static constexpr uint32_t kFirstBackoffMs = 1000;
    static constexpr uint32_t kLongestBackoffMs = 8000;

    enum class Step {
        kWait,     // go on waiting
        kRestart,  // close capture now; a kReopen follows after the back-off
        kReopen,   // the back-off is over: open capture again, then Opened
    };

    // Capture was opened at `now`. `fresh`: by the user or at start (start,
    // after a rest, another device): the silence is measured afresh and the
    // back-off starts over. Not fresh: the rule's own kReopen.
    void Opened(uint32_t now, bool fresh);
    // A frame was read at `now`.
    void Heard(uint32_t now);
    // No frame at `now`; `delivered`: capture stored samples since it was
    // last opened.
    Step Poll(uint32_t now, bool delivered);

    bool Silent(uint32_t now) const { return now - lastSoundMs_ >= kFirstSamplesMs; }
    bool Closed() const { return closed_; }
    // The pause before the next reopen, once the current one is over.
    uint32_t BackoffMs() const;
    int Restarts() const { return restarts_; }  // since the last frame

private:
    uint32_t openedMs_ = 0;     // last open
    uint32_t progressMs_ = 0;   // last frame, or the first samples after an open
    uint32_t lastSoundMs_ = 0;  // last samples seen, or the last fresh open
    uint32_t closedMs_ = 0;     // when a restart closed capture
    int restarts_ = 0;          // restarts since the last frame
    bool flowing_ = false;      // samples came since the last open
    bool closed_ = false;       // closed by a restart, awaiting kReopen
};

}  // namespace qx
