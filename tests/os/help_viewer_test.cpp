// The Manual command: which copy of the manual opens, the URL the viewer gets
// (as one argument, no shell), and that the viewer process is reaped.
#include "os/help_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/scratch_files.h"

namespace qx {
namespace {

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<html></html>";
}

TEST(HelpViewer, PrefersTheInstalledCopyUnlessRunFromTheSourceTree) {
    ScratchDir dir;
    const std::string data = dir.File("share"), source = dir.File("src");
    EXPECT_EQ(HelpViewer(data, source).ManualPath(), "") << "no manual anywhere";
    Touch(source + "/docs/Quillorax.htm");
    EXPECT_EQ(HelpViewer(data, source).ManualPath(), source + "/docs/Quillorax.htm");
    Touch(data + "/docs/Quillorax.htm");
    EXPECT_EQ(HelpViewer(data, source).ManualPath(), data + "/docs/Quillorax.htm");
    Touch(data + "/Quillorax.htm");
    EXPECT_EQ(HelpViewer(data, source).ManualPath(), data + "/Quillorax.htm");
    EXPECT_EQ(HelpViewer(data, "").ManualUrl(), "file://" + data + "/Quillorax.htm#Main_Contents");
}

// A stand-in xdg-open on PATH records its arguments: the URL arrives as one
// argument, spaces, quotes and dollars untouched by any shell.
TEST(ThreadedHelpViewer, StartsXdgOpenWithTheUrlAsOneArgument) {
    ScratchDir dir;
    const std::string data = dir.File("it's $HOME dir");
    Touch(data + "/Quillorax.htm");
    const std::string bin = dir.File("bin"), record = dir.File("args");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record
                                     << ".tmp' && mv '" << record << ".tmp' '" << record << "'\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    const HelpViewer::Result opened = HelpViewer(data, "").Open();
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(opened, HelpViewer::Result::kStarted);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(record);
    const std::string args((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(args, "1|file://" + dir.Path() + "/it%27s%20%24HOME%20dir/Quillorax.htm#Main_Contents|");
}

// What the viewer and the browser it starts print is theirs: it must not
// land on the terminal the tuner was started from.
TEST(ThreadedHelpViewer, TheViewersOutputGoesToDevNull) {
    ScratchDir dir;
    const std::string bin = dir.File("bin"), record = dir.File("fds");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/viewer") << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\" > '"
                                   << record << ".tmp' 2>&1; mv '" << record << ".tmp' '" << record
                                   << "'\necho chatter; echo more chatter >&2\n";
    chmod((bin + "/viewer").c_str(), 0755);
    ASSERT_TRUE(HelpViewer::Spawn((bin + "/viewer").c_str(), "x"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(record);
    const std::string fds((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(fds, "/dev/null\n/dev/null\n");
}

TEST(ThreadedHelpViewer, TheChildIsReapedAndAMissingProgramIsNoStart) {
    int pid = 0;
    ASSERT_TRUE(HelpViewer::Spawn("true", "x", &pid));
    // A zombie still answers kill(pid, 0); a reaped child does not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(HelpViewer::Spawn("quillorax-no-such-program", "x"));
}

// F1 held down must not start a viewer per key repeat, and a machine
// without xdg-open is told apart from one without the manual.
TEST(ThreadedHelpViewer, OneViewerAtATimeAndAMissingViewerIsNamed) {
    ScratchDir dir;
    Touch(dir.File("data") + "/Quillorax.htm");
    const std::string bin = dir.File("bin"), starts = dir.File("starts");
    std::filesystem::create_directories(bin);
    // A viewer that stays until its stop file appears, counting its starts.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho x >> '" << starts << "'\nwhile [ ! -e '"
                                     << dir.File("stop") << "' ]; do /bin/sleep 0.01; done\n";
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", bin.c_str(), 1);
    const HelpViewer viewer(dir.File("data"), "");
    EXPECT_EQ(viewer.Open(), HelpViewer::Result::kStarted);
    EXPECT_EQ(viewer.Open(), HelpViewer::Result::kAlreadyRunning);
    EXPECT_EQ(viewer.Open(), HelpViewer::Result::kAlreadyRunning);
    Touch(dir.File("stop"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    HelpViewer::Result again = HelpViewer::Result::kAlreadyRunning;
    while (again == HelpViewer::Result::kAlreadyRunning && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        again = viewer.Open();
    }
    EXPECT_EQ(again, HelpViewer::Result::kStarted) << "the viewer ended: the next one may start";
    setenv("PATH", dir.File("empty").c_str(), 1);
    const HelpViewer lonely(dir.File("data"), "");
    EXPECT_EQ(lonely.Open(), HelpViewer::Result::kNoViewer);
    EXPECT_EQ(lonely.Error().Message(), "xdg-open is not installed (the manual is " + lonely.ManualPath() + ")");
    const HelpViewer nowhere(dir.File("nowhere"), "");
    EXPECT_EQ(nowhere.Open(), HelpViewer::Result::kNoManual);
    EXPECT_EQ(nowhere.Error().Message(), "no copy of it was found");
    setenv("PATH", path.c_str(), 1);
    std::string counted;
    while (counted != "x\nx\n" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(starts);
        counted.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(counted, "x\nx\n") << "two starts, never three";
}

}  // namespace
}  // namespace qx
