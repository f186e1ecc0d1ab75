// The real tuner under a real window manager (openbox, on an X server of its
// own at 1920 x 1080): maximised, full screen with F11 and back, the
// picture fills the window with its shape kept.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"

namespace qx {
namespace {

// A process started without a shell, its stdout on a pipe (kept open) or
// /dev/null; ended with SIGTERM by the destructor.
struct Child {
    pid_t pid = -1;
    int out = -1;
    bool Start(const std::vector<std::string>& argv, bool pipeOut) {
        int fds[2] = {-1, -1};
        if (pipeOut && pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipeOut) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (pipeOut) {
            close(fds[1]);
            out = fds[0];
        }
        if (rc != 0) pid = -1;
        return rc == 0;
    }
    ~Child() {
        if (out >= 0) close(out);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Geometry {
    int w = 0, h = 0;
};

Geometry WindowGeometry(const std::string& wid) {
    std::istringstream in(RunCapture({"xdotool", "getwindowgeometry", "--shell", wid}));
    Geometry g;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("WIDTH=", 0) == 0) g.w = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0) g.h = std::atoi(line.c_str() + 7);
    }
    return g;
}

// The lit extent of a row of the shot (first and last column that is not
// black), or {-1, -1}.
std::pair<int, int> LitColumns(const RgbPicture& shot, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < shot.width; ++x) {
        if (shot.Rgb565At(x, y) != 0) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

class WindowSize : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunCapture({"sh", "-c", "command -v openbox Xvfb"}).empty()) GTEST_SKIP() << "no openbox or Xvfb";
        ASSERT_TRUE(server_.Start({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"}, true));
        std::string number;
        pollfd wait = {server_.out, POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 5000) == 1 && read(server_.out, &c, 1) == 1 && c != '\n') number += c;
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("XAUTHORITY");
        ASSERT_TRUE(wm_.Start({"openbox"}, false));
        // The window manager is there once it names itself on the root window.
        ASSERT_TRUE(WaitFor([] {
            return RunCapture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        }));
        WriteRawTone(dir_.File("mic.raw"), 440.0, 20.0);
        ASSERT_TRUE(program_.StartWithWindow({"--scale", "2"})) << program_.Stderr();
        wid_ = program_.FindWindow();
    }

    // Waits until the window has settled at a size other than `from`.
    Geometry SettledAfter(Geometry from) {
        Geometry now;
        WaitFor([&] {
            now = WindowGeometry(wid_);
            return now.w != from.w || now.h != from.h;
        });
        SleepMs(500);
        return WindowGeometry(wid_);
    }

    // The client in the window's shot fills it with its 240 x 294 shape
    // kept: the menu band (lit across the client's width) as wide as the
    // window allows, centred, down to the bottom edge.
    void ExpectFilled(const Geometry& g, const char* what) {
        SCOPED_TRACE(what);
        const int clientW = std::min(g.w, g.h * 240 / 294);
        const int clientH = clientW * 294 / 240;
        const int bandRow = (g.h - clientH) / 2 + clientH - clientH * 13 / 294;  // mid-band
        RgbPicture shot;
        ASSERT_TRUE(program_.ShotUntil([&](const RgbPicture& s) {
            if (s.width != g.w || s.height != g.h) return false;
            const auto lit = LitColumns(s, bandRow);
            return lit.first >= 0 && std::abs((lit.second - lit.first + 1) - clientW) <= 2;
        }, &shot)) << "window " << g.w << "x" << g.h << ", band lit from " << LitColumns(shot, bandRow).first
                   << " to " << LitColumns(shot, bandRow).second << ", client " << clientW;
        const auto lit = LitColumns(shot, bandRow);
        EXPECT_LE(std::abs(lit.first - (g.w - clientW) / 2), 1) << "centred";
        EXPECT_GE(clientW, std::min(g.w, g.h * 240 / 294) - 1);
    }

    ScratchDir dir_;
    Child server_;
    Child wm_;
    Program program_{dir_};
    std::string wid_;
};

TEST_F(WindowSize, MaximisedAndFullScreenTheClientFillsTheWindow) {
    const Geometry opened = WindowGeometry(wid_);
    EXPECT_EQ(opened.w, 480);
    EXPECT_EQ(opened.h, 588);
    ExpectFilled(opened, "as opened, scale 2");

    RunCapture({"python3", QX_GUI_DIR "/wm_maximise.py", wid_});
    const Geometry maximised = SettledAfter(opened);
    EXPECT_EQ(maximised.w, 1920);
    EXPECT_GT(maximised.h, 1000);
    ExpectFilled(maximised, "maximised");
    RunCapture({"python3", QX_GUI_DIR "/wm_maximise.py", wid_, "remove"});
    const Geometry restored = SettledAfter(maximised);
    EXPECT_EQ(restored.w, 480);

    program_.Key("F11");
    const Geometry full = SettledAfter(restored);
    EXPECT_EQ(full.w, 1920);
    EXPECT_EQ(full.h, 1080);
    ExpectFilled(full, "full screen");
    program_.Key("F11");
    const Geometry back = SettledAfter(full);
    EXPECT_EQ(back.w, 480);
    EXPECT_EQ(back.h, 588);
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 0);
}

}  // namespace
}  // namespace qx
