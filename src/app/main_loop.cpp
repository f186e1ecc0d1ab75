// The main loop over the host window's non-blocking message queue.
#include "app/main_loop.h"

#include "app/frame_pipeline.h"
#include "app/input_control.h"
#include "app/main_window.h"
#include "app/preset_control.h"
#include "app/tuning_control.h"
#include "app/tuner_app.h"
#include "host/app_window.h"
#include "host/idle_timer.h"

namespace qx {

int RunMainLoop(TunerApp& app, AppWindow& window, InputControl* input, TuningControl* tuning,
                PresetControl* presets) {
    bool keepGoing = true;
    int exitCode = 0;
    while (keepGoing) {
        WindowMessage message;
        bool changed = false;  // a tap or command may have changed the picture
        while (window.PollMessage(message)) {
            if (message.kind == WindowMessageKind::kQuit) {
                keepGoing = false;
                exitCode = message.exitCode;
            }
            if (presets != nullptr && presets->TakeMessage(message)) continue;
            if (message.kind == WindowMessageKind::kCommand && presets != nullptr &&
                presets->HandleCommand(message.command)) {
                continue;
            }
            if (message.kind == WindowMessageKind::kCommand && input != nullptr &&
                input->HandleCommand(message.command)) {
                continue;
            }
            // The Tuning drop-up presents its own change at once.
            if (message.kind == WindowMessageKind::kCommand && tuning != nullptr &&
                tuning->HandleCommand(message.command, message.fromKey)) {
                continue;
            }
            changed = changed || message.kind == WindowMessageKind::kTap ||
                      message.kind == WindowMessageKind::kCommand;
            WindowProc(app, message);
        }
        if (changed) PresentAfterInput(app);
        ExpireIdleTimer();
        IdleTick(app);
        if (input != nullptr) input->Tick();
        if (presets != nullptr) presets->Tick();
    }
    ShutDown(app);
    return exitCode;
}

}  // namespace qx
