// The live tuner's options: what is accepted, and one line plus exit 2 for the rest.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/scratch_files.h"

namespace qx {
namespace {

int Parse(std::vector<std::string> args, TunerOptions& options, std::string& error) {
    args.insert(args.begin(), "quillorax");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return ParseTunerArgs(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Runs `command` through the shell with its stderr in a file of `dir`
// (the command sends its stdout where it likes): the exit code (-1 when
// the shell left none) and what it said.
struct Said {
    int code = -1;
    std::string text;
};
Said RunShell(const ScratchDir& dir, const std::string& command) {
    const std::string cmd = command + " 2>'" + dir.File("err") + "'; echo $? >'" + dir.File("rc") + "'";
    std::system(cmd.c_str());
    std::ifstream rcIn(dir.File("rc")), errIn(dir.File("err"));
    Said said;
    rcIn >> said.code;
    std::stringstream text;
    text << errIn.rdbuf();
    said.text = text.str();
    return said;
}

TEST(TunerCommandLine, AcceptedOptions) {
    TunerOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--input", "a.wav", "--scale", "3", "--stats", "--classic"}, o, error), 0) << error;
    EXPECT_EQ(o.input, "a.wav");
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.classic);

    TunerOptions none;
    ASSERT_EQ(Parse({}, none, error), 0);
    EXPECT_EQ(none.input, "");
    EXPECT_EQ(none.scale, 0);  // the largest that fits
    EXPECT_FALSE(none.gainGiven);
    EXPECT_FALSE(none.deviceGiven);

    TunerOptions input;
    ASSERT_EQ(Parse({"--gain", "+24", "--device", "USB Mic: Analog"}, input, error), 0) << error;
    EXPECT_TRUE(input.gainGiven);
    EXPECT_TRUE(input.gain == GainSetting::Fixed(24.0f));
    EXPECT_EQ(input.device, "USB Mic: Analog");
    TunerOptions automatic;
    ASSERT_EQ(Parse({"--gain", "auto", "--device", "Default"}, automatic, error), 0) << error;
    EXPECT_TRUE(automatic.gain == GainSetting::Auto());
    EXPECT_EQ(automatic.device, "");  // the default device

    EXPECT_FALSE(none.viewGiven);
    EXPECT_EQ(none.lockedNote, kNoLock);
    TunerOptions strobe;
    ASSERT_EQ(Parse({"--view", "Strobe", "--lock", "Bb2"}, strobe, error), 0) << error;
    EXPECT_TRUE(strobe.viewGiven);
    EXPECT_EQ(strobe.view, ViewMode::Strobe);
    EXPECT_EQ(strobe.lockedNote, 46);
    TunerOptions sharp;
    ASSERT_EQ(Parse({"--lock", "c8", "--view", "spiral"}, sharp, error), 0) << error;
    EXPECT_EQ(sharp.view, ViewMode::Spiral);
    EXPECT_EQ(sharp.lockedNote, 108);
}

TEST(TunerCommandLine, TuningOptions) {
    TunerOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--temperament", "vallotti", "--key", "Eb", "--transpose", "F", "--names", "german",
                     "--a4", "415.3"}, o, error), 0) << error;
    EXPECT_EQ(o.tuning.choice.temperament, Temperament::Vallotti);
    EXPECT_EQ(o.tuning.choice.key, 3);
    EXPECT_EQ(o.tuning.choice.transpose, -7);
    EXPECT_EQ(o.tuning.choice.names, NameStyle::German);
    EXPECT_FLOAT_EQ(o.tuning.a4, 415.3f);
    EXPECT_TRUE(o.tuning.temperamentGiven && o.tuning.keyGiven && o.tuning.transposeGiven && o.tuning.namesGiven);

    TunerOptions scale;
    ASSERT_EQ(Parse({"--scala", QX_TEST_DATA_DIR "/scala/werck3.scl", "--kbm", QX_TEST_DATA_DIR "/scala/werck3.kbm"},
                    scale, error), 0) << error;
    EXPECT_TRUE(scale.tuning.choice.hasScale && scale.tuning.choice.hasMapping);
    EXPECT_FLOAT_EQ(scale.tuning.a4, 415.0f);  // the mapping's reference

    TunerOptions none;
    ASSERT_EQ(Parse({}, none, error), 0);
    EXPECT_FALSE(none.tuning.Any());  // the remembered choices stand
}

TEST(TunerCommandLine, RejectedWithAReason) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--input"}, "--input needs a FILE"},
        {{"--input", ""}, "--input needs a FILE"},
        {{"--input", "a", "--input", "b"}, "--input takes one FILE"},
        {{"--scale"}, "--scale needs a number"},
        {{"--scale", "0"}, "--scale must be a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "--scale must be a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "--scale must be a whole number from 1 to 16, not '2x'"},
        {{"--scale", "-2"}, "--scale must be a whole number from 1 to 16, not '-2'"},
        {{"file.wav"}, "unknown option 'file.wav'"},
        {{"--gain"}, "--gain needs auto or a gain in dB"},
        {{"--gain", "loud"}, "--gain must be auto or a gain from -24 to 48 dB, not 'loud'"},
        {{"--gain", "off"}, "--gain must be auto or a gain from -24 to 48 dB, not 'off'"},
        {{"--gain", "60"}, "--gain must be auto or a gain from -24 to 48 dB, not '60'"},
        {{"--gain", "12", "--classic"}, "--gain contradicts --classic, which has no gain stage"},
        {{"--device"}, "--device needs a NAME (see quillorax --list-devices)"},
        {{"--device", "Mic", "--input", "a.wav"}, "--device contradicts --input, which listens to a recording"},
        // Values are echoed escaped: they cannot break the line or steer the terminal.
        {{"--scale", "2\x1b[2J"}, "--scale must be a whole number from 1 to 16, not '2\\x1b[2J'"},
        {{"--gain", "a\nb"}, "--gain must be auto or a gain from -24 to 48 dB, not 'a\\nb'"},
        {{"--x\xc2\x9b" "2J"}, "unknown option '--x\\xc2\\x9b2J'"},
        {{"--view"}, "--view must be spiral, strobe or trace"},
        {{"--view", "dial"}, "--view must be spiral, strobe or trace, not 'dial'"},
        {{"--view", "s\x1b[2J"}, "--view must be spiral, strobe or trace, not 's\\x1b[2J'"},
        {{"--lock", "A\n4"}, "--lock needs a note from A0 to C8, such as A4 or C#3, not 'A\\n4'"},
        {{"--lock"}, "--lock needs a note from A0 to C8, such as A4 or C#3"},
        {{"--preset"}, "--preset needs guitar|drop-d|dadgad|open-g|open-d|ukulele|baritone-ukulele|mandolin|banjo|"
                       "bass|bass5|double-bass|violin|viola|cello|general|singing or a custom preset's name"},
        {{"--lock", "H4"}, "--lock needs a note from A0 to C8, such as A4 or C#3, not 'H4'"},
        {{"--lock", "G#0"}, "--lock needs a note from A0 to C8, such as A4 or C#3, not 'G#0'"},
        {{"--lock", "C#8"}, "--lock needs a note from A0 to C8, such as A4 or C#3, not 'C#8'"},
        {{"--lock", "A44"}, "--lock needs a note from A0 to C8, such as A4 or C#3, not 'A44'"},
        {{"--a4", "491"}, "--a4 must be a frequency from 390 to 490 Hz, not '491'"},
        {{"--a4"}, "--a4 needs a frequency in Hz"},
        // Decimal numbers only: strtod alone reads hexadecimal, exponents and "inf".
        {{"--a4", "0x1b8"}, "--a4 must be a frequency from 390 to 490 Hz, not '0x1b8'"},
        {{"--a4", "4.4e2"}, "--a4 must be a frequency from 390 to 490 Hz, not '4.4e2'"},
        {{"--a4", " 440"}, "--a4 must be a frequency from 390 to 490 Hz, not ' 440'"},
        {{"--gain", "0x10"}, "--gain must be auto or a gain from -24 to 48 dB, not '0x10'"},
        {{"--gain", "1e1"}, "--gain must be auto or a gain from -24 to 48 dB, not '1e1'"},
        {{"--key", "Q"}, "--key must be a note name such as C, F#, Bb, H or Sol, not 'Q'"},
        {{"--transpose", "Bbb"}, "--transpose must be Bb, Eb, F, G, A, D or semitones from -12 to 12, not 'Bbb'"},
        {{"--scala", ""}, "--scala needs a FILE.scl"},
        {{"--scala", QX_TEST_DATA_DIR "/scala/short.scl"},
         QX_TEST_DATA_DIR "/scala/short.scl:4: expected 4 pitches, found 2"},
        {{"--scala", QX_TEST_DATA_DIR "/scala/five.scl", "--kbm", QX_TEST_DATA_DIR "/scala/werck3.kbm"},
         QX_TEST_DATA_DIR "/scala/werck3.kbm:1: the map size and octave degree must equal the scale's 5 pitches"},
        {{"--scala", QX_TEST_DATA_DIR "/scala/werck3.scl", "--kbm", QX_TEST_DATA_DIR "/scala/werck3.kbm", "--a4",
          "440"}, "--a4 contradicts --kbm, whose reference note and frequency set the pitch"},
        {{"--scala", QX_TEST_DATA_DIR "/scala/werck3.scl", "--kbm", QX_TEST_DATA_DIR "/scala/werck3.kbm", "--key",
          "G"}, "--key contradicts --kbm, whose middle note is the scale's tonic"},
    };
    for (const auto& c : cases) {
        TunerOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), 2) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

// The binary itself: usage errors and an unreadable recording end at once,
// with one line on stderr, before any window or lock.
TEST(TunerCommandLine, BinaryRefusesBadInputWithOneLine) {
    ScratchDir dir;
    std::ofstream(dir.File("notes.txt")) << "not audio at all\n";
    // Nothing but a regular file is opened: a FIFO would block for ever.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The path and the file's words come back escaped.
    const std::string steering = dir.File("x\x1b[2J.scl");
    std::ofstream(steering) << "desc\n1\n3/x\x1b[2J\n";
    const struct {
        std::string args;
        int code;
        std::string starts;
    } cases[] = {
        {"--frobnicate", 2, "quillorax: unknown option '--frobnicate'"},
        {"--scale 0", 2, "quillorax: --scale must be"},
        {"--temperament equal-ish", 2, "quillorax: --temperament must be one of"},
        {"--scala '" + dir.File("missing.scl") + "'", 2, "quillorax: "},
        {"--input '" + dir.File("missing.wav") + "'", 1, "quillorax: "},
        {"--input '" + dir.File("notes.txt") + "'", 1, "quillorax: "},
        {"--input '" + fifo + "'", 1, "quillorax: " + fifo + ": not a regular file"},
        {"--scala '" + fifo + "'", 2, "quillorax: " + fifo + ": not a regular file"},
        {"--scala " QX_TEST_DATA_DIR "/scala/five.scl --kbm '" + fifo + "'", 2,
         "quillorax: " + fifo + ": not a regular file"},
        {"--analyze " QX_TEST_DATA_DIR "/../../data/e2-pluck.wav --scala '" + fifo + "'", 2,
         "quillorax: " + fifo + ": not a regular file"},
        {"--scala '" + steering + "'", 2,
         "quillorax: " + dir.File("x\\x1b[2J.scl") + ":3: '3/x\\x1b[2J' is not a ratio"},
    };
    for (const auto& c : cases) {
        // A refusal comes at once; the time limit only ends a run that hangs.
        const std::string cmd = std::string("XDG_RUNTIME_DIR='") + dir.Path() + "' XDG_CONFIG_HOME='" +
                                dir.Path() + "' SDL_VIDEODRIVER=offscreen timeout -s KILL 20 '" + QX_BINARY + "' " +
                                c.args + " >/dev/null";
        const Said said = RunShell(dir, cmd);
        const std::string& message = said.text;
        EXPECT_EQ(said.code, c.code) << c.args;
        EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

// Output that cannot be written (a full disk) is a write failure said in
// one line, never a silent success, whichever command wrote it.
TEST(TunerCommandLine, OutputThatCannotBeWrittenFailsWithOneLine) {
    if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    const struct {
        std::string args;
        const char* line;
    } cases[] = {
        {"--version", "quillorax: cannot write to standard output: "},
        {"--help", "quillorax: cannot write to standard output: "},
        {"--list-devices", "quillorax: cannot write to standard output: "},
        {"--analyze '" + (std::filesystem::path(QX_TEST_DATA_DIR).parent_path().parent_path() / "data" / "e2-pluck.wav").string() + "'",
         "quillorax: cannot write the results: "},
    };
    for (const auto& c : cases) {
        const Said said =
            RunShell(dir, "SDL_AUDIODRIVER=dummy '" + std::string(QX_BINARY) + "' " + c.args + " >/dev/full");
        const std::string& message = said.text;
        EXPECT_EQ(said.code, 1) << c.args;
        EXPECT_EQ(message.rfind(c.line, 0), 0u) << c.args << ": " << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

// Settings that cannot be saved at the end are said in one line and make
// the exit code 1, not 0 (the store here: under /proc, where no folder can
// be made). SIGTERM ends the tuner as its close button does.
TEST(TunerCommandLine, SettingsThatCannotBeSavedExitOne) {
    ScratchDir dir;
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(WriteWav(wav, 11025, 1, std::vector<int16_t>(11025, 0)));
    const std::string cmd = "XDG_RUNTIME_DIR='" + dir.Path() +
                            "' XDG_CONFIG_HOME=/proc/self SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
                            "SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 '" +
                            std::string(QX_BINARY) + "' --input '" + wav + "' >/dev/null";
    const Said said = RunShell(dir, cmd);
    EXPECT_EQ(said.code, 1) << said.text;
    EXPECT_NE(said.text.find("quillorax: cannot save the settings to /proc/self/quillorax/settings: "),
              std::string::npos)
        << said.text;
}

// A first tuner that no later start can raise (its socket path is too long
// for an address) says so at start, and runs.
TEST(TunerCommandLine, AnUnraisableFirstTunerSaysSoAtStart) {
    ScratchDir dir;
    const std::string runtime = dir.File(std::string(120, 'r'));
    ASSERT_TRUE(std::filesystem::create_directory(runtime));
    const std::string wav = dir.File("tone.wav");
    ASSERT_TRUE(WriteWav(wav, 11025, 1, std::vector<int16_t>(11025, 0)));
    const std::string cmd = "XDG_RUNTIME_DIR='" + runtime + "' XDG_CONFIG_HOME='" + dir.Path() +
                            "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
                            "timeout --preserve-status -s TERM 3 '" + std::string(QX_BINARY) + "' --input '" + wav +
                            "' >/dev/null";
    const Said said = RunShell(dir, cmd);
    EXPECT_EQ(said.code, 0) << said.text;
    EXPECT_NE(said.text.find("quillorax: the socket path " + runtime +
                             "/quillorax.sock is longer than 107 bytes; a second start cannot raise this window\n"),
              std::string::npos)
        << said.text;
}

// A file-size limit fails the write, not the process: one line, exit 1,
// and no temporary picture left behind (the shell's ulimit counts blocks
// of 512 bytes or more, so both limits bind).
TEST(TunerCommandLine, AFileSizeLimitFailsTheWriteWithOneLine) {
    ScratchDir dir;
    std::vector<int16_t> tone(11025 * 20);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<int16_t>(8000.0 * std::sin(6.283185307179586 * 330.0 * static_cast<double>(i) / 11025.0));
    }
    const std::string wav = dir.File("long.wav");
    ASSERT_TRUE(WriteWav(wav, 11025, 1, tone));
    const std::string png = dir.File("s.png");
    const struct {
        std::string command;
        std::string line;
    } cases[] = {
        {"ulimit -f 1; '" + std::string(QX_BINARY) + "' --analyze '" + wav + "' >'" + dir.File("out.tsv") + "'",
         "quillorax: cannot write the results: File too large\n"},
        {"ulimit -f 4; '" + std::string(QX_BINARY) + "' --analyze '" + wav + "' --screenshot '" + png + "' >/dev/null",
         "quillorax: cannot write " + png + ": File too large\n"},
    };
    for (const auto& c : cases) {
        // Sanitizer builds keep the report of their suppressions off the stderr under test.
        const Said said = RunShell(
            dir, "(LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\"; export LSAN_OPTIONS; " + c.command + ")");
        EXPECT_EQ(said.code, 1) << c.command;
        EXPECT_EQ(said.text, c.line) << c.command;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().filename().string().rfind("s.png", 0), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace qx
