// The Manual command: find the HTML manual and start xdg-open on it without a shell.
#include "os/help_viewer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "os/printable_name.h"

extern char** environ;

namespace qx {
namespace {

constexpr char kManualName[] = "Quillorax.htm";
constexpr char kAnchor[] = "#Main_Contents";

bool IsFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True when the running executable lies inside `dir` (a build tree in the
// source tree, or the source tree itself).
bool RunningFrom(const std::string& dir) {
    if (dir.empty()) return false;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    char real[PATH_MAX];
    const std::string root = realpath(dir.c_str(), real) ? std::string(real) : dir;
    return std::string(exe).compare(0, root.size() + 1, root + "/") == 0;
}

// Percent-encodes what a file URL may not carry as it is.
std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' ||
                           c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace

HelpViewer::HelpViewer(std::string dataDir, std::string sourceDir)
    : dataDir_(std::move(dataDir)), sourceDir_(std::move(sourceDir)) {}

std::string HelpViewer::ManualPath() const {
    const std::string source = sourceDir_.empty() ? "" : sourceDir_ + "/docs/" + kManualName;
    if (RunningFrom(sourceDir_) && IsFile(source)) return source;
    for (const char* sub : {"/", "/docs/"}) {
        const std::string installed = dataDir_.empty() ? "" : dataDir_ + sub + kManualName;
        if (IsFile(installed)) return installed;
    }
    return IsFile(source) ? source : std::string();
}

std::string HelpViewer::ManualUrl() const {
    const std::string path = ManualPath();
    return path.empty() ? path : FileUrl(path) + kAnchor;
}

HelpViewer::Result HelpViewer::Open() const {
    error_ = Status();
    if (running_->load() != 0) return Result::kAlreadyRunning;
    const std::string url = ManualUrl();
    if (url.empty()) {
        error_ = Status(ENOENT, "no copy of it was found");
        return Result::kNoManual;
    }
    if (Spawn(kViewer, url, nullptr, running_)) return Result::kStarted;
    error_ = Status(ENOENT, std::string(kViewer) + " is not installed (the manual is " +
                                PrintableName(ManualPath()) + ")");
    return Result::kNoViewer;
}

bool HelpViewer::Spawn(const char* program, const std::string& argument, int* pidOut,
                       std::shared_ptr<std::atomic<int>> running) {
    std::string name = program;
    std::string arg = argument;
    char* argv[] = {&name[0], &arg[0], nullptr};
    // The viewer's (and the browser's) chatter is not the tuner's: its
    // output goes to /dev/null, never to the terminal the tuner runs in.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    if (pidOut != nullptr) *pidOut = pid;
    if (running) running->store(pid);
    // The viewer may run as long as it likes; a detached thread waits for
    // exactly this child, so it never lingers as a zombie and no other
    // child of the program is disturbed.
    try {
        std::thread([pid, running] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            if (running) running->store(0);
        }).detach();
    } catch (...) {
        // No thread: reap it now if it has already ended; otherwise it stays
        // a zombie until the program exits, which is harmless.
        waitpid(pid, nullptr, WNOHANG);
        if (running) running->store(0);
    }
    return true;
}

}  // namespace qx
