// Ending signals recorded in a flag; SIGPIPE and SIGXFSZ ignored.
#include "host/exit_signals.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "host/host_message_box.h"

namespace qx {
namespace {

volatile sig_atomic_t gExitSignal = 0;

void OnExitSignal(int sig) {
    if (gExitSignal == 0) gExitSignal = sig;
    EndMessageBoxForSignal();
}

void Ignore(int sig) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(sig, &ignore, nullptr);
}

}  // namespace

void InstallExitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    Ignore(SIGPIPE);
    IgnoreFileSizeSignal();
}

void IgnoreFileSizeSignal() { Ignore(SIGXFSZ); }

int ExitSignal() { return gExitSignal; }

}  // namespace qx
