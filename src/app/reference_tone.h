// The reference tone of a tapped note: the 5-second tone, or a held one.
#pragma once

#include <cstdint>

namespace qx {

class MenuBar;
struct TunerApp;

// Plays `note` at `volume` against `a4` as the tapped note's tone. With
// "Hold tone" off, the tone of kTapToneMs that ends by itself. With it on, the note
// sounds until the same note is tapped again (which ends it) or Esc;
// tapping another note moves the held tone to it. Main thread; the next
// ticks play it (playback mode) for as long as it sounds.
void PlayReferenceTone(TunerApp& app, int8_t note, uint8_t volume, float a4);
// Esc: every reference tone dies away now, held or not.
void StopReferenceTone(TunerApp& app);
// The "Hold tone" command: switches holding on or off (a held tone ends
// when it goes off) and ticks its menu item.
void ToggleHoldTone(TunerApp& app);
// Appends "Hold tone" (ticked while on) to the Instrument drop-up.
void AddHoldToneItem(MenuBar& menu, bool on);

}  // namespace qx
