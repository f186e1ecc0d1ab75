// The real tuner on a real PulseAudio server through SDL's pulseaudio driver:
// a microphone slow to deliver its first samples is listened to, and a
// silent tuner keeps no playback stream running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/pulse_server.h"

namespace qx {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after `name` in the --stats line, or -1 when it is not there.
long Stat(const std::string& stats, const std::string& name) {
    const size_t at = stats.find(name + " ");
    if (at == std::string::npos) return -1;
    const char* digits = stats.c_str() + at + name.size() + 1;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    return end == digits ? -1 : value;
}

// The playback streams (sink inputs) that are running, not corked.
int RunningSinkInputs(const PulseServer& server) {
    std::string out;
    if (server.Pactl({"list", "sink-inputs"}, &out) != 0) return -1;
    int running = 0;
    size_t at = 0;
    while ((at = out.find("Sink Input #", at)) != std::string::npos) {
        const size_t next = out.find("Sink Input #", at + 1);
        const std::string one = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (one.find("Corked: yes") == std::string::npos) ++running;
        at = next == std::string::npos ? out.size() : next;
    }
    return running;
}

// The tuner on the server, headless, with --stats, its output in `log`.
bool StartTuner(Child& tuner, const PulseServer& server, const ScratchDir& dir) {
    std::vector<std::string> env = server.Env();
    env.insert(env.end(), {"SDL_AUDIODRIVER=pulseaudio", "SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                           "XDG_CONFIG_HOME=" + dir.File("config"), "XDG_RUNTIME_DIR=" + dir.File("run")});
    mkdir(dir.File("run").c_str(), 0700);
    return tuner.Start({QX_BINARY, "--stats"}, env, dir.File("tuner.log"));
}

#define SKIP_WITHOUT_PULSEAUDIO()                                                                      \
    if (!OnPath("pulseaudio") || !OnPath("pactl")) {                                                   \
        GTEST_SKIP() << "pulseaudio and pactl are not installed (scripts/install-deps installs them)"; \
    }

TEST(PulseMicrophone, ASlowSourceIsHeardAndASilentTunerPlaysNothing) {
    SKIP_WITHOUT_PULSEAUDIO();
    ScratchDir dir;
    PulseServer server(dir);
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    Child tuner;
    ASSERT_TRUE(StartTuner(tuner, server, dir));
    // The source's first samples come 0.9 to 1.8 s after the open; the old
    // rule reset it after half a second, every time.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const int idleStreams = RunningSinkInputs(server);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(tuner.Wait(0), -1) << Read(dir.File("tuner.log"));
    EXPECT_EQ(tuner.Stop(5000), 0) << Read(dir.File("tuner.log"));
    const std::string stats = Read(dir.File("tuner.log"));
    EXPECT_GT(Stat(stats, "frames analysed"), 10) << stats;
    EXPECT_EQ(Stat(stats, "capture restarts"), 0) << stats;
    EXPECT_EQ(idleStreams, 0) << "a tuner that sounds no tone keeps a playback stream running";
}

// A source that delivers nothing at all (suspended): the tuner keeps
// waiting and restarting it at its back-off's pace, and still ends at once
// when asked (closing such a stream used to wait for ever).
TEST(PulseMicrophone, ASuspendedSourceIsRestartedAndTheTunerStillEnds) {
    SKIP_WITHOUT_PULSEAUDIO();
    ScratchDir dir;
    PulseServer server(dir);
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    ASSERT_EQ(server.Pactl({"suspend-source", "usbmic", "1"}), 0);
    Child tuner;
    ASSERT_TRUE(StartTuner(tuner, server, dir));
    // Restarts at 3 s and, after 1 s of back-off and 3 s of patience, at 7 s
    // after the open (which a slow start-up may put a second late); without
    // the back-off there would be one a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(7600));
    ASSERT_EQ(tuner.Wait(0), -1) << Read(dir.File("tuner.log"));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(tuner.Stop(3000), 0) << Read(dir.File("tuner.log"));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    const std::string stats = Read(dir.File("tuner.log"));
    EXPECT_EQ(Stat(stats, "frames analysed"), 0) << stats;
    EXPECT_GE(Stat(stats, "capture restarts"), 1) << stats;
    EXPECT_LE(Stat(stats, "capture restarts"), 2) << stats;
}

}  // namespace
}  // namespace qx
