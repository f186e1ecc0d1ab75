// The stall rule's bookkeeping.
#include "audio/stall_rule.h"

namespace qx {

void StallRule::Opened(uint32_t now, bool fresh) {
    openedMs_ = now;
    flowing_ = false;
    closed_ = false;
    if (!fresh) return;
    lastSoundMs_ = now;
    restarts_ = 0;
}

void StallRule::Heard(uint32_t now) {
    progressMs_ = now;
    lastSoundMs_ = now;
    flowing_ = true;
    restarts_ = 0;
}

uint32_t StallRule::BackoffMs() const {
    // 1 s after the first restart, then 2, 4 and at most 8 s.
    uint32_t ms = kFirstBackoffMs;
    for (int i = 1; i < restarts_ && ms < kLongestBackoffMs; ++i) ms *= 2;
    return ms < kLongestBackoffMs ? ms : kLongestBackoffMs;
}

StallRule::Step StallRule::Poll(uint32_t now, bool delivered) {
    if (closed_) return now - closedMs_ >= BackoffMs() ? Step::kReopen : Step::kWait;
    if (delivered && !flowing_) {
        // The first samples since the open: the stall clock starts here, as
        // a frame takes a while to fill.
        flowing_ = true;
        progressMs_ = now;
        lastSoundMs_ = now;
    }
    const bool due = flowing_ ? now - progressMs_ > kStallMs : now - openedMs_ >= kFirstSamplesMs;
    if (!due) return Step::kWait;
    closed_ = true;
    closedMs_ = now;
    flowing_ = false;
    restarts_ += 1;
    return Step::kRestart;
}

}  // namespace qx
