// The command dispatcher and the stylus-tap handler of the main window.
#pragma once

#include <cstdint>

namespace qx {

struct TunerApp;

// Reference tones of a tapped note: timbre, length and the loudness at C2.
constexpr uint8_t kTapTimbre = 27;
constexpr int kTapToneMs = 5000;
constexpr int kTapVolumeAtC2 = 120;

// 1 when `id` was handled: pause, close (the cross), the eight presets,
// freeze and unfreeze, Info, the two views (the choice is saved), the lock
// and the diagnostic commands; 0 for anything else, which goes to default
// processing (the hidden Test button among them).
uint8_t OnCommand(TunerApp& app, int id);

// A tap at picture coordinates (x, y): the view reacts, a selected note is
// played and the scope follows its period, and a used tap unfreezes a frozen
// picture together with the pause button. 1 when the tap was used. With
// `lockModifier` (Shift or Ctrl held) a note on the spiral is locked
// instead of played.
uint8_t OnTap(TunerApp& app, int16_t x, int16_t y, bool lockModifier = false);

}  // namespace qx
