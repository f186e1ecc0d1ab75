// The host's message box on SDL, or stderr when there is no display.
#include "host/host_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace qx {
namespace {

SDL_Window* gOwner = nullptr;

// Offscreen and dummy video have nothing to show a box on; SDL would still
// try X11 for a box when video is not initialised, and block there.
bool Headless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void SetMessageBoxOwner(SDL_Window* window) { gOwner = window; }

void ShowHostMessageBox(const char* caption, const char* text) {
    if (!caption) caption = "";
    if (!text) text = "";
    if (!Headless() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, gOwner) == 0) {
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace qx
