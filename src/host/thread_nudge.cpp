// ThreadNudge: a signal with an empty handler, sent by thread id.
#include "host/thread_nudge.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {
namespace {

// SIGURG: ignored by default, so a stray one never ends the program.
constexpr int kNudgeSignal = SIGURG;

void Nothing(int) {}

// Once: the empty handler, unless the program has its own for the signal.
void InstallHandler() {
    static const bool installed = [] {
        struct sigaction old {};
        sigaction(kNudgeSignal, nullptr, &old);
        if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) return true;
        struct sigaction action {};
        action.sa_handler = Nothing;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(kNudgeSignal, &action, nullptr) == 0;
    }();
    (void)installed;
}

}  // namespace

pid_t FindThread(const char* name) {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    pid_t found = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        FILE* comm = std::fopen(path, "r");
        if (comm == nullptr) continue;
        char line[32] = {};
        const bool read = std::fgets(line, sizeof line, comm) != nullptr;
        std::fclose(comm);
        line[std::strcspn(line, "\n")] = '\0';
        if (read && std::strcmp(line, name) == 0) {
            found = static_cast<pid_t>(std::atoi(entry->d_name));
            break;
        }
    }
    closedir(tasks);
    return found;
}

ThreadNudge::ThreadNudge(pid_t thread) {
    if (thread <= 0) return;
    InstallHandler();
    const pid_t process = getpid();
    nudger_ = std::thread([this, process, thread] {
        for (int waited = 0; waited < kLongestMs && !done_; waited += kEveryMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kEveryMs));
            if (!done_) syscall(SYS_tgkill, process, thread, kNudgeSignal);
        }
    });
}

ThreadNudge::~ThreadNudge() {
    done_ = true;
    if (nudger_.joinable()) nudger_.join();
}

}  // namespace qx
