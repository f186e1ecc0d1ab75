// The About box on SDL's message box, with the same headless fallback as every box.
#include "host/about_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace qx {
namespace {

bool Headless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void ShowAboutBox(const char* caption, const char* text, const char* button) {
    if (!caption) caption = "";
    if (!text) text = "";
    if (!Headless()) {
        SDL_MessageBoxButtonData done{};
        done.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        done.buttonid = 1;
        done.text = button ? button : "OK";
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.title = caption;
        box.message = text;
        box.numbuttons = 1;
        box.buttons = &done;
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace qx
