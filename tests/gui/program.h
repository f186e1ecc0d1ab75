// Test helper: the real quillorax in a real X window, driven with xdotool and photographed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/scratch_files.h"

extern char** environ;

namespace qx {

// Output of a command run without a shell, "" when it failed.
inline std::string RunCapture(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    return out;
}

// A raw 16-bit mono tone for SDL's disk capture (11025 Hz): a sawtooth-like
// sum of five harmonics.
inline void WriteRawTone(const std::string& path, double hz, double seconds, int rate = 11025) {
    std::ofstream out(path, std::ios::binary);
    const int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 5; ++h) v += std::sin(6.283185307179586 * hz * h * i / rate) / h;
        const int16_t s = static_cast<int16_t>(v * 3000.0);
        out.write(reinterpret_cast<const char*>(&s), 2);
    }
}

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Checks `done` every 20 ms until it holds (true) or `ms` have passed (false).
template <typename Done>
bool WaitFor(Done done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        SleepMs(20);
    }
    return true;
}

// True when the two pictures agree in rows [y0, y1) (whole rows).
inline bool SameRows(const RgbPicture& a, const RgbPicture& b, int y0, int y1) {
    if (a.width != b.width || a.height < y1 || b.height < y1) return false;
    const size_t from = static_cast<size_t>(y0) * a.width * 3, to = static_cast<size_t>(y1) * a.width * 3;
    return std::equal(a.rgb.begin() + from, a.rgb.begin() + to, b.rgb.begin() + from);
}

// One run of the program with its own settings, runtime directory and disk
// audio files in a scratch directory. The destructor kills what is left.
class Program {
public:
    explicit Program(const ScratchDir& dir) : dir_(dir) {
        env_ = {"XDG_CONFIG_HOME=" + dir.File("config"), "XDG_RUNTIME_DIR=" + dir.File("run"),
                "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + dir.File("mic.raw"),
                "SDL_DISKAUDIOFILE=" + dir.File("out.raw"), "SDL_RENDER_DRIVER=software",
                "SDL_VIDEODRIVER=x11"};
        mkdir(dir.File("config").c_str(), 0700);
        mkdir(dir.File("run").c_str(), 0700);
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Sets NAME=value for the program, replacing an earlier value of NAME.
    void SetEnv(const std::string& assignment) {
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        for (auto& e : env_) {
            if (e.compare(0, name.size(), name) == 0) {
                e = assignment;
                return;
            }
        }
        env_.push_back(assignment);
    }

    // The program's stdout: this descriptor (kept open by the caller)
    // instead of /dev/null.
    void SetStdoutFd(int fd) { stdoutFd_ = fd; }

    // A command that runs the program, e.g. {"setpriv", "--reuid=65534", ...}.
    void SetLauncher(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }

    // Starts QX_BINARY with the arguments; stderr goes to a file.
    bool Start(const std::vector<std::string>& arguments, const std::string& errName = "stderr") {
        errPath_ = dir_.File(errName);
        std::vector<std::string> argv = launcher_;
        argv.push_back(QX_BINARY);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        // Ours first: the first of two equal names wins.
        std::vector<std::string> envStrings = env_;
        for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (stdoutFd_ >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdoutFd_, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }

    // The exit code, or -1 when it had not ended within `ms` (then killed).
    int Wait(int ms = 5000) {
        if (pid_ <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }
    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
    pid_t Pid() const { return pid_; }

    // Starts the program and waits for its window: true when it appeared.
    // Xvfb now and then refuses a new connection while it is still taking
    // down the last client's; the program then says it cannot open the
    // window and ends, and the start is tried again.
    bool StartWithWindow(const std::vector<std::string>& arguments) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Start(arguments)) return false;
            if (!FindWindow().empty()) return true;
            if (Running() || Stderr().find("cannot open the window") == std::string::npos) return false;
            Wait();
            SleepMs(300);
        }
        return false;
    }

    // The window of this process (its title is "Quillorax"), waited for up
    // to five seconds; "" when none appeared (or the process ended).
    std::string FindWindow() {
        for (int i = 0; i < 50 && wid_.empty(); ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;  // ended without a window
                return "";
            }
            std::istringstream ids(RunCapture({"xdotool", "search", "--pid", std::to_string(pid_),
                                               "--name", "^Quillorax$"}));
            ids >> wid_;
            if (wid_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!wid_.empty()) {
            // SDL may create the window again once it knows its renderer:
            // take the one that stays.
            SleepMs(300);
            std::istringstream ids(RunCapture({"xdotool", "search", "--pid", std::to_string(pid_),
                                               "--name", "^Quillorax$"}));
            std::string last;
            for (std::string id; ids >> id;) last = id;
            if (!last.empty()) wid_ = last;
        }
        return wid_;
    }
    void Click(int x, int y) {
        RunCapture({"xdotool", "mousemove", "--window", wid_, std::to_string(x), std::to_string(y),
                    "click", "1"});
    }
    void Key(const std::string& key) { RunCapture({"xdotool", "key", "--window", wid_, key}); }
    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void CloseButton() { RunCapture({"python3", QX_GUI_DIR "/wm_close.py", wid_}); }
    // The window's contents at scale 1: logical pixels.
    RgbPicture Shot(const std::string& name = "shot.png") {
        const std::string path = dir_.File(name);
        RunCapture({"import", "-window", wid_, path});
        return ReadPng(path);
    }

    // Screenshots until `done(shot)` holds: true, with the shot that showed
    // it in `*last`; false when `ms` passed first. The program draws what a
    // test waits for when it has handled the input: this is the deadline.
    template <typename Done>
    bool ShotUntil(Done done, RgbPicture* last = nullptr, int ms = 5000) {
        RgbPicture shot;
        const bool seen = WaitFor([&] {
            shot = Shot("poll.png");
            return !shot.Empty() && done(shot);
        }, ms);
        if (last != nullptr) *last = shot;
        return seen;
    }
    // Waits until the picture's rows [y0, y1) differ from `before`'s.
    bool RowsChange(const RgbPicture& before, int y0, int y1, int ms = 5000) {
        return ShotUntil([&](const RgbPicture& now) { return !SameRows(now, before, y0, y1); }, nullptr, ms);
    }
    // Waits until stderr holds `text`.
    bool StderrHas(const std::string& text, int ms = 5000) {
        return WaitFor([&] { return Stderr().find(text) != std::string::npos; }, ms);
    }

    std::string Stderr() const {
        std::ifstream in(errPath_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string SettingsPath() const { return dir_.File("config") + "/quillorax/settings"; }

private:
    const ScratchDir& dir_;
    std::vector<std::string> env_;
    std::vector<std::string> launcher_;
    std::string errPath_;
    std::string wid_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pixels of `colour` (RGB565) in the rectangle.
inline int CountColour(const RgbPicture& p, uint16_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.height; ++y) {
        for (int x = x0; x < x1 && x < p.width; ++x) n += p.Rgb565At(x, y) == colour;
    }
    return n;
}

}  // namespace qx
