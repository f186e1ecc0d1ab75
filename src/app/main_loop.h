// The main loop: drain the window's messages without blocking, then one tick.
#pragma once

namespace qx {

class AppWindow;
class InputControl;
class PresetControl;
class TuningControl;
struct TunerApp;

// Runs until the quit message has been seen and one more tick has run, then
// ShutDown; returns the quit message's exit code. `input` (may be null)
// takes its own menu commands and ticks with the loop; so does `tuning` (may
// be null) take its own, and `presets` (may be null) its commands and,
// while its text field is open, the typing.
int RunMainLoop(TunerApp& app, AppWindow& window, InputControl* input = nullptr,
                TuningControl* tuning = nullptr, PresetControl* presets = nullptr);

}  // namespace qx
