// The real tuner in a real window: what the screen shows, what a tap plays, what is saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "fixed/fixed_point.h"
#include "host/menu_bar.h"
#include "program.h"
#include "render/picture_geometry.h"
#include "render/spiral_geometry.h"
#include "resources/command_table.h"
#include "tuner/settings.h"

namespace qx {
namespace {

constexpr uint16_t kMarker = 0x5FEB;  // light green
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kYellow = 0xFFE0;
constexpr uint16_t kCyan = 0x0F9F;

// Where a note of the Guitar range (C2 up) lies on the spiral, logical pixels.
SpiralPixel NotePixel(int note) {
    BuildTables();
    return SpiralPosition(kPictureWidth / 2, kScopeCentreY, 36, static_cast<float>(note), 0);
}

// Power of the frequency `hz` in 16-bit samples at `rate` (Goertzel).
double PowerAt(const std::vector<int16_t>& s, double hz, int rate) {
    const double w = 2.0 * std::cos(6.283185307179586 * hz / rate);
    double a = 0.0, b = 0.0;
    for (int16_t v : s) {
        const double c = v + w * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - w * a * b;
}

Settings StoredSettings(const Program& program) {
    Settings s{};
    const std::vector<uint8_t> bytes = ReadBytes(program.SettingsPath());
    if (bytes.size() == Settings::kSize) std::memcpy(s.bytes, bytes.data(), Settings::kSize);
    return s;
}

void WriteSettings(const Program& program, const Settings& s) {
    const std::string path = program.SettingsPath();
    const std::string dir = path.substr(0, path.rfind('/'));
    RunCapture({"mkdir", "-p", dir});
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(s.bytes), Settings::kSize);
}

// The tuner draws its message boxes in its own window: the caption bar's
// blue is on show.
bool ShowsABox(const RgbPicture& shot) {
    int bar = 0;
    for (int y = 0; y < kPictureHeight && y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) bar += shot.Rgb565At(x, y) == 0x1118;
    }
    return bar > 1000;
}

class TunerWindow : public ::testing::Test {
protected:
    void SetUp() override { WriteRawTone(dir_.File("mic.raw"), 440.0, 8.0); }

    // Starts the tuner at scale 1 and waits for its window.
    void Open(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"--scale", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(program_.StartWithWindow(args)) << program_.Stderr();
    }
    int Terminate() {
        program_.Signal(SIGTERM);
        return program_.Wait();
    }
    // The first picture, once the header is drawn: a tap's change is told
    // from it, not from the empty window before start-up.
    static RgbPicture FirstPicture(Program& p) {
        RgbPicture shot;
        EXPECT_TRUE(p.ShotUntil([](const RgbPicture& s) {
            int lit = 0;
            for (int y = 0; y < kHeaderRows && y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) lit += s.Rgb565At(x, y) != 0;
            }
            return lit > 100;
        }, &shot)) << p.Stderr();
        return shot;
    }
    // A tap on the A4 slider, waited for until the header shows the new A4
    // (a tap is handled in order, so earlier taps have been handled too).
    static void TapSlider(Program& p, const RgbPicture& before, int dx) {
        p.Click(kPictureWidth * 55 / 100 + dx, 12);
        EXPECT_TRUE(p.RowsChange(before, 0, kHeaderRows)) << "the slider's tap never showed";
    }
    // What a start without a display (DISPLAY unset, no SDL_VIDEODRIVER)
    // says; it is to end at once with 1.
    std::string SaidWithoutADisplay() {
        Program p(dir_);
        p.SetEnv("SDL_VIDEODRIVER=");
        p.SetLauncher({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"});
        EXPECT_TRUE(p.Start({"--scale", "1"}));
        EXPECT_EQ(p.Wait(5000), 1);
        return p.Stderr();
    }
    static constexpr int kHeaderRows = 30;

    ScratchDir dir_;
    Program program_{dir_};
};

// An Xvfb of the test's own with a screen of `screen` (WxHxDEPTH), on a
// display number it picks itself; it goes with the object (or at Stop),
// whatever fails.
class OwnXServer {
public:
    explicit OwnXServer(const char* screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display_ += c;
        close(fds[0]);
    }
    ~OwnXServer() { Stop(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // The display's number; "" when the server did not start.
    const std::string& Display() const { return display_; }
    // Ends the server now; it closes every connection as it goes.
    void Stop() {
        if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// An X server of the test's own, tall enough for a window at scale 3 (882
// rows; the suite's screen has 768), made the display of this process
// and its children while it lives.
class TallScreen {
public:
    TallScreen() : server_("1024x1024x24") {
        if (server_.Display().empty()) return;
        const char* old = std::getenv("DISPLAY");
        saved_ = old != nullptr ? old : "";
        setenv("DISPLAY", (":" + server_.Display()).c_str(), 1);
        ok_ = true;
    }
    ~TallScreen() {
        if (ok_) setenv("DISPLAY", saved_.c_str(), 1);
    }
    bool Ok() const { return ok_; }

private:
    OwnXServer server_;
    bool ok_ = false;
    std::string saved_;
};

// The cent meter's numbers at scales 1 and 3: the same white strokes
// beside the scale, each picture pixel a scale x scale block.
TEST_F(TunerWindow, MeterNumbersAtScalesOneAndThree) {
    struct Box { int left, top, width; };  // picture pixels, 7 rows each
    const Box boxes[] = {{203, 37, 19}, {208, 72, 19}, {217, 127, 5}, {208, 176, 19}, {203, 227, 19}};
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        std::unique_ptr<TallScreen> screen;
        if (scale == 3) {
            screen = std::make_unique<TallScreen>();
            ASSERT_TRUE(screen->Ok()) << "no Xvfb of its own";
        }
        Program p(dir_);
        ASSERT_TRUE(p.StartWithWindow({"--scale", std::to_string(scale)})) << p.Stderr();
        RgbPicture shot;
        ASSERT_TRUE(p.ShotUntil([&](const RgbPicture& s) {
            return s.width == kPictureWidth * scale && s.Rgb565At(scale * 219, scale * 130) == kWhite;
        }, &shot)) << p.Stderr();
        for (const Box& b : boxes) {
            int white = 0, blocks = 0;
            for (int y = b.top; y < b.top + 7; ++y) {
                for (int x = b.left; x < b.left + b.width; ++x) {
                    const bool w = shot.Rgb565At(scale * x, scale * y) == kWhite;
                    white += w;
                    // The whole block is the pixel's colour.
                    blocks += w && shot.Rgb565At(scale * x + scale - 1, scale * y + scale - 1) == kWhite;
                }
            }
            EXPECT_GT(white, 8) << b.top;
            EXPECT_EQ(blocks, white) << b.top;
        }
        p.Signal(SIGTERM);
        p.Wait();
    }
}

TEST_F(TunerWindow, HeldNoteShowsMarkerNeedleAndReadout) {
    Open();
    // The marker on A4, the in-tune (white) needle at the meter's zero row,
    // and the readout's yellow note name in the strip at the bottom, once
    // the note has been analysed.
    const SpiralPixel a4 = NotePixel(69);
    const auto marker = [&](const RgbPicture& s) { return CountColour(s, kMarker, a4.x - 8, a4.y - 8, a4.x + 9, a4.y + 9); };
    const auto needle = [&](const RgbPicture& s) {
        return CountColour(s, kWhite, kPictureWidth - 22, kScopeCentreY - 3, kPictureWidth, kScopeCentreY + 4);
    };
    const auto name = [&](const RgbPicture& s) { return CountColour(s, kYellow, 0, 232, 80, kPictureHeight); };
    RgbPicture shot;
    program_.ShotUntil([&](const RgbPicture& s) { return marker(s) > 10 && needle(s) > 3 && name(s) > 20; }, &shot);
    ASSERT_EQ(shot.width, kPictureWidth);
    EXPECT_GT(marker(shot), 10);
    EXPECT_GT(needle(shot), 3);
    EXPECT_GT(name(shot), 20);
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(TunerWindow, TappedNoteIsPlayedAndItsScopeIsCyan) {
    WriteRawTone(dir_.File("mic.raw"), 440.0, 0.1);  // then silence
    Open();
    const SpiralPixel a2 = NotePixel(45);  // A2, 110 Hz
    program_.Click(a2.x, a2.y);
    const int cx = kPictureWidth / 2;
    EXPECT_TRUE(program_.ShotUntil([&](const RgbPicture& s) {
        return CountColour(s, kCyan, cx - 32, kScopeCentreY - 32, cx + 32, kScopeCentreY + 32) > 10;
    })) << "no cyan scope of the tone";
    // A second of the tone written out by the disk driver, after the
    // silence before the tap.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<uint8_t> raw = ReadBytes(dir_.File("out.raw"));
        size_t first = 0;
        while (first + 1 < raw.size() && raw[first] == 0 && raw[first + 1] == 0) first += 2;
        return raw.size() >= first + 2 * 22050;
    }));
    EXPECT_EQ(Terminate(), 0);

    const std::vector<uint8_t> raw = ReadBytes(dir_.File("out.raw"));
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    ASSERT_GT(out.size(), 22050u / 2);
    // The tone is A2's harmonic series (the timbre keeps the fundamental
    // itself low, as a small loudspeaker would): its partials stand far above
    // those of the semitones beside it, and the third (330 Hz) rules out A3.
    auto series = [&](double f0) {
        double sum = 0.0;
        for (int k = 1; k <= 5; ++k) sum += PowerAt(out, k * f0, 22050);
        return sum;
    };
    EXPECT_GT(series(110.0), 20.0 * series(116.54));
    EXPECT_GT(series(110.0), 20.0 * series(103.83));
    EXPECT_GT(PowerAt(out, 330.0, 22050), 20.0 * PowerAt(out, 349.23, 22050));
}

TEST_F(TunerWindow, PauseFreezesThePictureAndATapUnfreezesIt) {
    Open();
    // Live: the picture moves (the scope of the held note).
    const RgbPicture live = FirstPicture(program_);
    ASSERT_TRUE(program_.RowsChange(live, 0, kPictureHeight));
    const MenuBar bar(kPictureWidth, kPictureHeight);
    const MenuRect pause = bar.ButtonRect(0);
    const RgbPicture unpressed = program_.Shot("unpressed.png");
    program_.Click(pause.x + pause.w / 2, pause.y + pause.h / 2);
    // The button's pressed look and the freeze come from the same click,
    // handled in one pass of the main loop.
    ASSERT_TRUE(program_.RowsChange(unpressed, pause.y, pause.y + pause.h));
    const RgbPicture a = program_.Shot("a.png");
    SleepMs(400);  // frozen means: nothing moves in this time
    const RgbPicture b = program_.Shot("b.png");
    EXPECT_TRUE(SameRows(a, b, 0, kPictureHeight));

    const SpiralPixel e2 = NotePixel(40);
    program_.Click(e2.x, e2.y);
    RgbPicture c;
    EXPECT_TRUE(program_.ShotUntil([&](const RgbPicture& s) { return !SameRows(s, b, 0, kPictureHeight); }, &c))
        << "the tap did not unfreeze the picture";
    EXPECT_TRUE(program_.RowsChange(c, 0, kPictureHeight)) << "and it moves on";
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(TunerWindow, SliderAndCustomPresetSurviveARestart) {
    Settings seed{};
    seed.SetA4(440.0f);
    seed.SetPresetCommand(commands::kCustom1);  // empty
    seed.bytes[100] = 0x5A;        // a reserved byte, carried through untouched
    WriteSettings(program_, seed);
    Open();
    const RgbPicture shown = FirstPicture(program_);
    program_.Click(NotePixel(40).x, NotePixel(40).y);  // E2 joins Custom 1
    program_.Click(NotePixel(47).x, NotePixel(47).y);  // B2 too
    TapSlider(program_, shown, 10);                     // the slider's left part: A4 down
    ASSERT_EQ(Terminate(), 0);
    const Settings first = StoredSettings(program_);
    EXPECT_EQ(first.PresetCommand(), commands::kCustom1);
    EXPECT_LT(first.A4(), 440.0f);
    EXPECT_GE(first.A4(), 430.0f);
    const Instrument custom = first.Custom(0);
    ASSERT_EQ(custom.noteCount, 2);
    EXPECT_EQ(custom.notes[0], 40);
    EXPECT_EQ(custom.notes[1], 47);
    EXPECT_EQ(first.bytes[100], 0x5A);

    // A second run that changes nothing writes the same bytes back.
    Program again(dir_);
    ASSERT_TRUE(again.StartWithWindow({"--scale", "1"})) << again.Stderr();
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
    EXPECT_EQ(ReadBytes(program_.SettingsPath()),
              std::vector<uint8_t>(first.bytes, first.bytes + Settings::kSize));
}

TEST_F(TunerWindow, EveryWayOutSavesTheSettings) {
    const MenuBar bar(kPictureWidth, kPictureHeight);
    const MenuRect cross = bar.ButtonRect(1);
    enum Kind { kSignal, kCtrlQ, kCross, kWmClose, kSignalOverABox };
    struct Way {
        const char* name;
        Kind kind;
        int signal;
    };
    for (const Way way : {Way{"SIGTERM", kSignal, SIGTERM}, Way{"SIGINT", kSignal, SIGINT},
                          Way{"SIGHUP: the terminal closed", kSignal, SIGHUP},
                          Way{"SIGQUIT", kSignal, SIGQUIT}, Way{"Ctrl+Q", kCtrlQ, 0},
                          Way{"cross button", kCross, 0}, Way{"window manager's close", kWmClose, 0},
                          Way{"SIGTERM while the About box is open", kSignalOverABox, SIGTERM}}) {
        SCOPED_TRACE(way.name);
        std::remove(program_.SettingsPath().c_str());
        Program p(dir_);
        ASSERT_TRUE(p.StartWithWindow({"--scale", "1"})) << p.Stderr();
        TapSlider(p, FirstPicture(p), 70);  // the slider's right part: A4 up
        if (way.kind == kSignalOverABox) {
            p.Key("ctrl+a");
            ASSERT_TRUE(p.ShotUntil(ShowsABox)) << "the About box opened";
        }
        if (way.kind == kSignal || way.kind == kSignalOverABox) p.Signal(way.signal);
        if (way.kind == kCtrlQ) p.Key("ctrl+q");
        if (way.kind == kCross) p.Click(cross.x + cross.w / 2, cross.y + cross.h / 2);
        if (way.kind == kWmClose) p.CloseButton();
        EXPECT_EQ(p.Wait(), 0) << p.Stderr();
        EXPECT_GT(StoredSettings(p).A4(), 440.0f);
    }
}

// A peer that closes its end of a socket or pipe (an X server refusing a
// connection mid-handshake, a --feed reader that goes) raises SIGPIPE in
// the writer: the tuner takes it as a failed write and runs on.
TEST_F(TunerWindow, ABrokenPipeDoesNotEndTheTuner) {
    Program p(dir_);
    ASSERT_TRUE(p.StartWithWindow({"--scale", "1"})) << p.Stderr();
    p.Signal(SIGPIPE);
    SleepMs(300);
    EXPECT_TRUE(p.Running());
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
}

// The X server going away (the session ends, the remote display drops):
// Xlib ends the process from inside; the settings are saved all the same.
TEST_F(TunerWindow, TheXServerGoingAwaySavesTheSettings) {
    Settings seed{};
    seed.SetA4(445.0f);
    std::memcpy(seed.bytes + 8, "Not a name!", 11);  // Custom 1's name, rewritten by any save
    WriteSettings(program_, seed);
    OwnXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    program_.SetEnv("DISPLAY=:" + server.Display());
    ASSERT_TRUE(program_.Start({"--scale", "1"}));
    SleepMs(1500);
    ASSERT_TRUE(program_.Running()) << program_.Stderr();
    server.Stop();  // it closes every connection as it goes
    EXPECT_NE(program_.Wait(10000), -1) << "it ends";
    const Settings stored = StoredSettings(program_);
    EXPECT_FLOAT_EQ(stored.A4(), 445.0f);
    EXPECT_EQ(std::memcmp(stored.bytes + 8, "Custom 1", 8), 0) << "the record was saved";
}

// A kill at any moment of the save leaves the old record or the new one,
// whole; never a torn or empty file.
TEST_F(TunerWindow, KillDuringTheSaveNeverTearsTheRecord) {
    Settings seed{};
    seed.SetA4(435.0f);
    WriteSettings(program_, seed);
    for (int delayUs : {0, 200, 500, 1000, 2000, 5000}) {
        SCOPED_TRACE(delayUs);
        Program p(dir_);
        ASSERT_TRUE(p.StartWithWindow({"--scale", "1"})) << p.Stderr();
        TapSlider(p, FirstPicture(p), 70);  // A4 up: the record changes
        p.Signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        p.Signal(SIGKILL);
        p.Wait();
        const std::vector<uint8_t> bytes = ReadBytes(program_.SettingsPath());
        ASSERT_EQ(bytes.size(), Settings::kSize);
        const float a4 = StoredSettings(program_).A4();
        EXPECT_TRUE(a4 >= 435.0f && a4 <= 450.0f) << a4;
    }
}

TEST_F(TunerWindow, DamagedSettingsAreRewrittenWhole) {
    Settings garbage{};
    for (size_t i = 0; i < Settings::kSize; ++i) garbage.bytes[i] = static_cast<uint8_t>(0xC3 ^ i);
    WriteSettings(program_, garbage);
    {
        std::ofstream grow(program_.SettingsPath(), std::ios::binary | std::ios::app);
        grow << "and more";  // oversized: not read at all
    }
    Open();
    ASSERT_EQ(Terminate(), 0);
    const std::vector<uint8_t> bytes = ReadBytes(program_.SettingsPath());
    ASSERT_EQ(bytes.size(), Settings::kSize);
    EXPECT_FLOAT_EQ(StoredSettings(program_).A4(), 440.0f);
    EXPECT_EQ(StoredSettings(program_).PresetCommand(), 0);
}

// A settings directory the program cannot write: the save at exit fails and
// the old file stays as it was, byte for byte (a successful save would have
// renamed the custom presets). The superuser writes anywhere, so as root the
// program runs as an ordinary user.
TEST_F(TunerWindow, UnwritableSettingsDirectoryKeepsTheOldFile) {
    Settings seed{};
    seed.SetA4(445.0f);
    std::memcpy(seed.bytes + 8, "Not a name!", 11);  // Custom 1's name, rewritten by any save
    WriteSettings(program_, seed);
    const std::string value = program_.SettingsPath();
    std::string dir = value.substr(0, value.rfind('/'));
    chmod(value.c_str(), 0644);
    std::vector<std::string> locked;
    for (; dir.size() > dir_.Path().size(); dir = dir.substr(0, dir.rfind('/'))) locked.push_back(dir);
    for (const std::string& d : locked) ASSERT_EQ(chmod(d.c_str(), 0555), 0);
    chmod(dir_.Path().c_str(), 0755);
    ASSERT_EQ(chmod(dir_.File("run").c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir_.File("mic.raw").c_str(), 0644), 0);
    mkdir(dir_.File("out").c_str(), 0777);
    chmod(dir_.File("out").c_str(), 0777);
    program_.SetEnv("SDL_DISKAUDIOFILE=" + dir_.File("out") + "/out.raw");
    program_.SetEnv("SDL_VIDEODRIVER=offscreen");
    if (geteuid() == 0) program_.SetLauncher({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ASSERT_TRUE(program_.Start({}));
    SleepMs(800);
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 1) << "a save that failed is a failure: " << program_.Stderr();
    EXPECT_NE(program_.Stderr().find("quillorax: cannot save the settings to " + value + ": "),
              std::string::npos)
        << "the save was tried and said: " << program_.Stderr();
    EXPECT_EQ(ReadBytes(value), std::vector<uint8_t>(seed.bytes, seed.bytes + Settings::kSize));
    for (const std::string& d : locked) chmod(d.c_str(), 0700);
    EXPECT_EQ(RunCapture({"ls", "-A", value.substr(0, value.rfind('/'))}), "settings\n");
}

TEST_F(TunerWindow, SecondStartRaisesTheFirstAndEndsAtOnce) {
    Open();
    Program second(dir_);
    ASSERT_TRUE(second.Start({}, "stderr2"));
    EXPECT_EQ(second.Wait(3000), 0);
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_TRUE(program_.Running());
    EXPECT_EQ(Terminate(), 0);
}

// A second start's options are applied by the first, as its menus would
// (and so kept at its exit); options it cannot apply, and those only a
// first start takes, are said in one line with exit code 1.
TEST_F(TunerWindow, ASecondStartsOptionsAreAppliedByTheFirst) {
    Open();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"--temperament", "werckmeister3", "--a4", "415", "--view", "strobe", "--preset", "violin",
          "--lock", "A4", "--names", "german"},
         0, ""},
        {{"--scale", "3"}, 1, "quillorax: Quillorax is already running, and --scale can be given only to a first start\n"},
        {{"--input", QX_TEST_DATA_DIR "/../../data/e2-pluck.wav", "--stats"}, 1,
         "quillorax: Quillorax is already running, and --input and --stats can be given only to a first start\n"},
        {{"--gain", "12", "--device", "Default"}, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        Program second(dir_);
        ASSERT_TRUE(second.Start(c.args, "second" + std::to_string(++n)));
        EXPECT_EQ(second.Wait(5000), c.code) << c.args[0];
        EXPECT_EQ(second.Stderr(), c.err);
    }
    EXPECT_TRUE(program_.Running());
    EXPECT_EQ(Terminate(), 0);
    const std::string root = dir_.File("config") + "/quillorax/";
    const auto text = [&](const std::string& name) {
        std::ifstream in(root + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(text("tuning").find("temperament=werckmeister3\n"), std::string::npos) << text("tuning");
    EXPECT_NE(text("tuning").find("names=german\n"), std::string::npos);
    EXPECT_NE(text("tuning").find("reference=415.0\n"), std::string::npos);
    EXPECT_EQ(text("view"), "strobe\nreading=nearest\nin-tune=5\n");  // the reading's lines kept
    EXPECT_NE(text("input").find("12"), std::string::npos) << text("input");
    const Settings stored = StoredSettings(program_);
    EXPECT_EQ(stored.PresetCommand(), commands::kViolin);
}

TEST_F(TunerWindow, NoMicrophoneSaysSoAndLeavesTheSettings) {
    Settings seed{};
    seed.SetA4(445.0f);
    seed.SetPresetCommand(commands::kViolin);
    WriteSettings(program_, seed);
    // A driver that cannot open anything: no capture, whatever this machine has.
    program_.SetEnv("SDL_AUDIODRIVER=no-such-driver");
    program_.SetEnv("SDL_VIDEODRIVER=offscreen");  // headless: the box goes to stderr
    ASSERT_TRUE(program_.Start({}));
    EXPECT_EQ(program_.Wait(10000), 1) << "a tuner that could not start did not succeed";
    EXPECT_NE(program_.Stderr().find("Error: Audio Input not available.\n\nQuillorax cannot start "
                                     "without Audio input.\n\nCode = 7\n\nNo microphone was found: "
                                     "connect one, or choose another in Input.\n"),
              std::string::npos)
        << program_.Stderr();
    EXPECT_NE(program_.Stderr().find("quillorax: cannot start: no audio input (microphone) is "
                                     "available (code 7"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(program_.SettingsPath()),
              std::vector<uint8_t>(seed.bytes, seed.bytes + Settings::kSize));
}

// A start-up failure box is drawn in the window at its scale and stops the
// recording while it is up: nothing queues behind it (no overflow of the
// one-second capture ring, however long the box stays). Its text adds what
// to do; Enter closes it and the tuner runs on.
TEST_F(TunerWindow, AStartUpBoxIsInTheWindowAndStopsTheRecordingWhileUp) {
    program_.SetEnv("SDL_AUDIODRIVER=no-such-driver");  // no output; the recording needs none
    program_.SetLauncher({"env", "-u", "SDL_RENDER_DRIVER"});  // the tuner's own choice of renderer
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1", "--stats", "--input",
                                          QX_TEST_DATA_DIR "/../../data/e2-pluck.wav"}))
        << program_.Stderr();
    ASSERT_TRUE(program_.ShotUntil(ShowsABox)) << program_.Stderr();
    SleepMs(2500);
    program_.Key("Return");
    EXPECT_TRUE(program_.ShotUntil([](const RgbPicture& s) { return !ShowsABox(s); }));
    SleepMs(1000);
    EXPECT_EQ(Terminate(), 0);
    const std::string err = program_.Stderr();
    EXPECT_EQ(err.find("Tone Generation"), std::string::npos) << "shown in the window, not on stderr";
    EXPECT_NE(err.find("capture overflows 0,"), std::string::npos) << err;
    EXPECT_NE(err.find("quillorax: renderer software\n"), std::string::npos) << "--stats names the renderer";
    EXPECT_EQ(err.find("frames analysed 0,"), std::string::npos) << "it listens again after the box";
}

// A scale whose window the screen cannot hold (1024 x 768 here) opens at
// the largest that fits, and says so in one line.
TEST_F(TunerWindow, AScaleLargerThanTheScreenIsReducedAndSaid) {
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "16"})) << program_.Stderr();
    const RgbPicture shot = program_.Shot();
    EXPECT_EQ(shot.width, 480);
    EXPECT_EQ(shot.height, 588);
    EXPECT_EQ(Terminate(), 0);
    const std::string err = program_.Stderr();
    EXPECT_NE(err.find("quillorax: --scale 16 does not fit the screen; using 2\n"), std::string::npos) << err;
}

// A second start that cannot hand over to the first says so, names the
// lock and fails: the first is stopped (Ctrl+Z), or the lock file is
// another user's.
TEST_F(TunerWindow, ASecondStartThatCannotReachTheFirstSaysSo) {
    Open();
    program_.Signal(SIGSTOP);
    Program second(dir_);
    ASSERT_TRUE(second.Start({"--scale", "1"}, "stderr2"));
    EXPECT_EQ(second.Wait(8000), 1);
    const std::string lock = dir_.File("run") + "/quillorax.lock";
    EXPECT_NE(second.Stderr().find("another Quillorax holds the lock " + lock), std::string::npos)
        << second.Stderr();
    program_.Signal(SIGCONT);
    EXPECT_EQ(Terminate(), 0);

    if (geteuid() != 0) return;  // another user's file needs the superuser to make
    ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
    chmod(lock.c_str(), 0666);
    Program third(dir_);
    ASSERT_TRUE(third.Start({"--scale", "1"}, "stderr3"));
    EXPECT_EQ(third.Wait(5000), 1);
    EXPECT_EQ(third.Stderr(), "quillorax: the lock file " + lock +
                                  " belongs to another user; remove it or set XDG_RUNTIME_DIR\n");
}

// A remembered input or view that cannot be read: the tuner starts with
// the defaults and says so once for each file.
TEST_F(TunerWindow, AnUnreadableChoiceIsSaidOnceAndTheTunerRuns) {
    const std::string root = dir_.File("config") + "/quillorax";
    for (const char* name : {"input", "view"}) RunCapture({"mkdir", "-p", root + "/" + name});
    Open();
    EXPECT_EQ(Terminate(), 0);
    for (const char* name : {"input", "view"}) {
        const std::string line = "quillorax: cannot read " + root + "/" + name + ": ";
        const std::string err = program_.Stderr();
        const size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once: " << err;
    }
}

// A display that refuses its first connection, as an X server does while
// it restarts, and hands every later one on to the socket `target`.
class RefusingDisplay {
public:
    explicit RefusingDisplay(const std::string& target) : target_(target) {
        for (int n = 300 + getpid() % 500; n < 2000; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(path.c_str(), F_OK) == 0 || access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) {
                continue;
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listen_, 8) == 0) {
                path_ = path;
                display_ = ":" + std::to_string(n);
                break;
            }
            close(listen_);
            listen_ = -1;
        }
        if (listen_ >= 0) server_ = std::thread([this] { Serve(); });
    }
    ~RefusingDisplay() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (listen_ >= 0) close(listen_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    const std::string& Name() const { return display_; }
    int Refused() const { return refused_; }
    int Forwarded() const { return forwarded_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd wait{listen_, POLLIN, 0};
            if (poll(&wait, 1, 50) != 1) continue;
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (refused_ == 0) {
                ++refused_;
                close(fd);
                continue;
            }
            ++forwarded_;
            std::thread([fd, target = target_] { Pump(fd, target); }).detach();
        }
    }
    // Copies bytes both ways until either side closes.
    static void Pump(int client, const std::string& target) {
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", target.c_str());
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[65536];
            for (bool open = true; open && poll(ends, 2, -1) > 0;) {
                for (int i = 0; i < 2 && open; ++i) {
                    if (ends[i].revents == 0) continue;
                    const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
                    open = n > 0 && write(ends[1 - i].fd, buffer, static_cast<size_t>(n)) == n;
                }
            }
        }
        close(server);
        close(client);
    }

    std::string target_, path_, display_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> refused_{0}, forwarded_{0};
    std::thread server_;
};

// An X server that refuses the first connection (it was restarting) gets
// a second try a moment later: the window opens, and the tuner runs.
TEST_F(TunerWindow, AnXServerThatRefusesOnceIsTriedAgain) {
    OwnXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    RefusingDisplay refusing("/tmp/.X11-unix/X" + server.Display());
    ASSERT_FALSE(refusing.Name().empty());
    Program p(dir_);
    p.SetEnv("DISPLAY=" + refusing.Name());
    p.SetEnv("SDL_VIDEODRIVER=");
    p.SetEnv("SDL_AUDIODRIVER=dummy");
    p.SetLauncher({"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "-u", "XAUTHORITY"});
    ASSERT_TRUE(p.Start({"--scale", "1"}));
    // A loaded machine can take seconds to reach the second try: wait for
    // the window on the real server, not for a fixed time.
    std::string window;
    for (int i = 0; i < 150 && window.empty() && p.Running(); ++i) {
        SleepMs(100);
        if (refusing.Forwarded() > 0) {
            window = RunCapture({"env", "DISPLAY=:" + server.Display(), "xdotool", "search", "--name", "^Quillorax$"});
        }
    }
    SleepMs(300);
    EXPECT_FALSE(window.empty()) << p.Stderr();
    EXPECT_TRUE(p.Running()) << p.Stderr();
    EXPECT_EQ(refusing.Refused(), 1);
    EXPECT_GE(refusing.Forwarded(), 1);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    EXPECT_EQ(p.Stderr().find("cannot open the window"), std::string::npos) << p.Stderr();
}

// Without a display every driver tried gives its own reason, in one line.
TEST_F(TunerWindow, WithoutADisplayEachDriverSaysWhy) {
    const std::string said = SaidWithoutADisplay();
    EXPECT_EQ(said.rfind("quillorax: cannot open the window: no display (x11: ", 0), 0u) << said;
    EXPECT_NE(said.find("; wayland: "), std::string::npos) << said;
}

// Without a display (DISPLAY unset, no SDL_VIDEODRIVER) the tuner says so
// and ends, instead of running on an invisible surface and holding the lock.
TEST_F(TunerWindow, WithoutADisplayItSaysSoAndEnds) {
    const std::string said = SaidWithoutADisplay();
    EXPECT_NE(said.find("quillorax: cannot open the window"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

// A file-size limit smaller than the record: the write fails and is said,
// instead of SIGXFSZ killing the tuner inside the save.
TEST_F(TunerWindow, AFileSizeLimitFailsTheSaveWithoutKillingTheTuner) {
    Settings seed{};
    seed.SetA4(445.0f);
    std::memcpy(seed.bytes + 8, "Not a name!", 11);
    WriteSettings(program_, seed);
    program_.SetLauncher({"prlimit", "--fsize=100", "--"});
    program_.SetEnv("SDL_AUDIODRIVER=dummy");  // the disk driver's own lines would fill the 100 bytes
    Open();
    SleepMs(200);
    EXPECT_EQ(Terminate(), 1) << "settings not saved are a failure";
    EXPECT_EQ(ReadBytes(program_.SettingsPath()), std::vector<uint8_t>(seed.bytes, seed.bytes + Settings::kSize));
    // The limit cuts the line itself at 100 bytes.
    EXPECT_EQ(program_.Stderr().rfind("quillorax: cannot save the settings to ", 0), 0u) << program_.Stderr();
}

}  // namespace
}  // namespace qx
