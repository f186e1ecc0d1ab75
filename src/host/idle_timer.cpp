// The idle-timer reset on SDL's screensaver inhibition.
#include "host/idle_timer.h"

#include <SDL.h>

#include "audio/tick_count.h"

namespace qx {
namespace {

// SDL inhibits the screensaver when video starts; the first Expire undoes that.
bool gInhibited = true;
uint32_t gLastReset = 0;

}  // namespace

void ResetIdleTimer() {
    gLastReset = TickCount();
    if (gInhibited || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_DisableScreenSaver();
    gInhibited = true;
}

void ExpireIdleTimer() {
    if (!gInhibited || TickCount() - gLastReset < static_cast<uint32_t>(kIdleHoldMs)) return;
    SDL_EnableScreenSaver();
    gInhibited = false;
}

}  // namespace qx
