// The host's message box on SDL, or stderr when there is no display.
#include "host/host_message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/exit_signals.h"

namespace qx {
namespace {

SDL_Window* gOwner = nullptr;
WindowBoxFunction gWindowBox = nullptr;
void* gWindowBoxContext = nullptr;

// What EndMessageBoxForSignal needs, prepared before the box opens: the
// thread that shows it and the children it had before (any other child of
// that thread while the box is open is the box).
constexpr int kMaxChildren = 64;
volatile sig_atomic_t gBoxOpen = 0;
pid_t gBoxThread = 0;
pid_t gChildrenBefore[kMaxChildren];
int gChildrenBeforeCount = 0;

// Offscreen and dummy video have nothing to show a box on; SDL would still
// try X11 for a box when video is not initialised, and block there.
bool Headless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The children of thread `tid`, from /proc, with async-signal-safe calls
// only. The count stored (at most `max`).
int ListChildren(pid_t tid, pid_t* out, int max) {
    char path[64] = "/proc/self/task/";
    char digits[16];
    int n = 0;
    for (pid_t v = tid; v > 0 && n < 15; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    size_t at = std::strlen(path);
    while (n > 0) path[at++] = digits[--n];
    const char tail[] = "/children";
    for (size_t i = 0; i < sizeof tail; ++i) path[at + i] = tail[i];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    int count = 0;
    pid_t value = 0;
    for (ssize_t i = 0; i < got && count < max; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9') {
            value = value * 10 + (buffer[i] - '0');
        } else if (value > 0) {
            out[count++] = value;
            value = 0;
        }
    }
    return count;
}

}  // namespace

void SetMessageBoxOwner(SDL_Window* window) { gOwner = window; }

void SetWindowBox(WindowBoxFunction box, void* context) {
    gWindowBox = box;
    gWindowBoxContext = context;
}

void ShowHostMessageBox(const char* caption, const char* text, const char* button) {
    if (!caption) caption = "";
    if (!text) text = "";
    if (!Headless() && ExitSignal() == 0 && gWindowBox != nullptr &&
        gWindowBox(gWindowBoxContext, caption, text, button ? button : "OK")) {
        return;
    }
    if (!Headless() && ExitSignal() == 0) {
        SDL_MessageBoxButtonData ok{};
        ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        ok.buttonid = 1;
        ok.text = button ? button : "OK";
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.window = gOwner;
        box.title = caption;
        box.message = text;
        box.numbuttons = 1;
        box.buttons = &ok;
        int pressed = 0;
        gBoxThread = static_cast<pid_t>(syscall(SYS_gettid));
        gChildrenBeforeCount = ListChildren(gBoxThread, gChildrenBefore, kMaxChildren);
        gBoxOpen = 1;
        const int shown = SDL_ShowMessageBox(&box, &pressed);
        gBoxOpen = 0;
        if (shown == 0 || ExitSignal() != 0) return;  // shown, or ended by the signal
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

void EndMessageBoxForSignal() {
    if (gBoxOpen == 0) return;
    const int saved = errno;
    pid_t now[kMaxChildren];
    const int count = ListChildren(gBoxThread, now, kMaxChildren);
    for (int i = 0; i < count; ++i) {
        bool before = false;
        for (int j = 0; j < gChildrenBeforeCount; ++j) before = before || gChildrenBefore[j] == now[i];
        // The box's child is a copy of this process with these handlers:
        // only SIGKILL ends it for sure.
        if (!before) kill(now[i], SIGKILL);
    }
    errno = saved;
}

}  // namespace qx
