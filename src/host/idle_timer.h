// The system idle timer: keeps the screensaver off while pitches are being detected.
#pragma once

namespace qx {

// Reset marks "the user is active": the screensaver is inhibited (SDL's
// screensaver inhibition, which also resets X's timer while events are
// pumped). Expire lets it run again once kHoldMs passed without a Reset,
// so a tuner left listening to silence does not keep the screen on.
// Cost: one clock read; the inhibition itself is switched only on a change.
// User-interface thread only.
void ResetIdleTimer();
void ExpireIdleTimer();
constexpr int kIdleHoldMs = 60000;

}  // namespace qx
