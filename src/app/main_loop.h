// The main loop: drain the window's messages without blocking, then one tick.
#pragma once

namespace qx {

class AppWindow;
struct TunerApp;

// Runs until the quit message has been seen and one more tick has run, then
// ShutDown; returns the quit message's exit code.
int RunMainLoop(TunerApp& app, AppWindow& window);

}  // namespace qx
