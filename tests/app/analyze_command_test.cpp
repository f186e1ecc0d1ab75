// `quillorax --analyze` run as a real process on generated recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/damaged_flac.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace {

using qx::ScratchDir;
using qx::WriteWav;

using qx::Outcome;
using qx::Slurp;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
    return fields;
}

class AnalyzeCommand : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.File(name); }

    // Runs the binary with `args` (already quoted as needed).
    Outcome Run(const std::string& args) const { return qx::RunBinary(dir_, args); }

    // Writes interleaved float samples (-1..1) as a 16-bit WAV.
    std::string Wav(const std::string& name, int rate, int channels, const std::vector<float>& data) const {
        EXPECT_TRUE(WriteWav(Path(name), rate, channels, data)) << name;
        return Path(name);
    }

    std::string Text(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }

    ScratchDir dir_;
};

// A plucked string (Karplus-Strong): noise in a delay line of one period,
// averaged on each pass, so the tone decays with its high harmonics first.
std::vector<float> Pluck(double hz, int rate, double seconds) {
    const int period = static_cast<int>(std::lround(rate / hz));
    std::vector<float> line(static_cast<size_t>(period));
    unsigned seed = 12345;
    for (float& v : line) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f;
    }
    std::vector<float> out(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t k = i % line.size();
        const size_t next = (k + 1) % line.size();
        out[i] = line[k];
        line[k] = 0.498f * (line[k] + line[next]);
    }
    return out;
}

std::vector<float> Sine(double hz, int rate, double seconds, int channels = 1, double amplitude = 0.5) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(rate * seconds); ++i) {
        const float v = static_cast<float>(amplitude * std::sin(6.283185307179586 * hz * i / rate));
        for (int c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

// The pluck sox makes reads E2 on every line.
TEST_F(AnalyzeCommand, SoxPluckedE2ReadsE2) {
    // sox is one of the test tools scripts/install-deps installs: missing, it is a fault.
    ASSERT_EQ(std::system("command -v sox >/dev/null 2>&1"), 0) << "sox is missing";
    ASSERT_EQ(std::system(("sox -n -r 44100 '" + Path("e2.wav") + "' synth 3 pluck E2").c_str()), 0);
    const Outcome r = Run("--analyze '" + Path("e2.wav") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GT(lines.size(), 50u);
    EXPECT_EQ(lines[0], "time\tfrequency\tnote\tcents");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_EQ(f[2], "E2") << lines[i];
        EXPECT_NEAR(std::atof(f[1].c_str()), 82.4, 1.0) << lines[i];
    }
    EXPECT_EQ(r.err, "");
}

// A Karplus-Strong pluck at 44.1 kHz: the noisy attack may read an octave
// high for a spectrum or two; after it, every line is E2.
TEST_F(AnalyzeCommand, SynthesisedPluckSettlesOnE2) {
    const std::string wav = Wav("ks.wav", 44100, 1, Pluck(82.41, 44100, 3.0));
    const Outcome r = Run("--analyze '" + wav + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GT(lines.size(), 50u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_EQ(f[2][0], 'E') << lines[i];
        if (std::atof(f[0].c_str()) > 0.2) {
            EXPECT_EQ(f[2], "E2") << lines[i];
        }
    }
}

// Times are window centres: multiples of 512 samples at 11025 Hz, from 0;
// the formats are fixed (six decimals, four, a note name, two decimals).
TEST_F(AnalyzeCommand, LinesAreWindowCentresInFixedFormats) {
    const std::string wav = Wav("a.wav", 11025, 1, Sine(440.0, 11025, 1.0));
    const Outcome r = Run("--analyze '" + wav + "' --classic");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 20u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 4u);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.6f", (i - 1) * 512 / 11025.0);
        EXPECT_EQ(f[0], expected);
        EXPECT_EQ(f[1].size() - f[1].find('.'), 5u) << f[1];
        EXPECT_EQ(f[2], "A4");
        EXPECT_EQ(f[3].size() - f[3].find('.'), 3u) << f[3];
        EXPECT_LT(std::fabs(std::atof(f[3].c_str())), 2.0);
    }
}

// A pitch a hair below the note prints zero cents as 0.00, not -0.00.
TEST_F(AnalyzeCommand, ZeroCentsHasNoSign) {
    const std::string wav = Wav("flat.wav", 11025, 1, Sine(439.995, 11025, 1.0));
    const Outcome r = Run("--analyze '" + wav + "' --classic");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("-0.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t0.00\n"), std::string::npos) << r.out;
}

TEST_F(AnalyzeCommand, ReferenceAndSingingOptions) {
    const std::string wav = Wav("a.wav", 11025, 1, Sine(440.0, 11025, 0.5));
    struct Case { const char* options; double cents; };
    const Case cases[] = {{"--a4 450", -38.9}, {"--a4 430", 39.8}, {"--singing --a4 440", 0.0}};
    for (const Case& c : cases) {
        const Outcome r = Run(std::string("--analyze '") + wav + "' " + c.options);
        ASSERT_EQ(r.code, 0) << c.options << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_GT(lines.size(), 4u) << c.options;
        EXPECT_NEAR(std::atof(Fields(lines.back())[3].c_str()), c.cents, 0.2) << c.options << ": " << lines.back();
    }
}

// Locked to A#4, an A4 tone reads A#4 at -100 cents; locked to A4, a glide
// from (a hair more than) 50 cents flat up to the note stays on A4, where
// unlocked its flat start reads G#4. The strobe column reads the last
// cents finely.
TEST_F(AnalyzeCommand, LockedNoteAndStrobeColumn) {
    const std::string a4 = Wav("a4.wav", 11025, 1, Sine(440.0, 11025, 2.0));
    std::vector<float> glide;
    double phase = 0.0;
    for (int i = 0; i < 3 * 11025; ++i) {
        const double cents = -52.0 + 52.0 * std::clamp((i / 11025.0 - 0.3) / 1.5, 0.0, 1.0);
        phase += 440.0 * std::pow(2.0, cents / 1200.0) / 11025;
        glide.push_back(static_cast<float>(0.5 * std::sin(6.283185307179586 * phase)));
    }
    const std::string up = Wav("glide.wav", 11025, 1, glide);

    const Outcome locked = Run("--analyze '" + a4 + "' --lock A#4 --strobe");
    ASSERT_EQ(locked.code, 0) << locked.err;
    std::vector<std::string> lines = Lines(locked.out);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "time\tfrequency\tnote\tcents\tstrobe");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 5u) << lines[i];
        EXPECT_EQ(f[2], "A#4") << lines[i];
        // (The first report or two, at the onset, may be a few tenths off.)
        if (std::atof(f[0].c_str()) > 0.1) {
            EXPECT_NEAR(std::atof(f[3].c_str()), -100.0, 0.1) << lines[i];
        }
    }

    const Outcome plain = Run("--analyze '" + a4 + "' --strobe");
    lines = Lines(plain.out);
    ASSERT_GT(lines.size(), 20u);
    const std::vector<std::string> last = Fields(lines.back());
    EXPECT_EQ(last[2], "A4");
    EXPECT_NEAR(std::atof(last[4].c_str()), 0.0, 0.01) << lines.back();

    const Outcome held = Run("--analyze '" + up + "' --lock A4");
    const Outcome free = Run("--analyze '" + up + "'");
    ASSERT_EQ(held.code, 0) << held.err;
    lines = Lines(held.out);
    ASSERT_GT(lines.size(), 30u);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(Fields(lines[i])[2], "A4") << lines[i];
    EXPECT_LT(std::atof(Fields(lines[3])[3].c_str()), -40.0) << lines[3];
    for (size_t i = 1; i < lines.size(); ++i) {  // in tune once the glide is over
        const double t = std::atof(Fields(lines[i])[0].c_str());
        if (t > 2.6 && t < 2.9) {
            EXPECT_NEAR(std::atof(Fields(lines[i])[3].c_str()), 0.0, 1.0) << lines[i];
        }
    }
    EXPECT_NE(free.out.find("G#4"), std::string::npos);
}

// A tone of five harmonics, as a string gives, `cents` from MIDI `note`.
std::vector<float> StringTone(int note, double cents, double seconds) {
    const double hz = 440.0 * std::pow(2.0, (note - 69 + cents / 100.0) / 12.0);
    std::vector<float> out(static_cast<size_t>(11025 * seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k <= 5; ++k) v += 0.3 / k * std::sin(6.283185307179586 * k * hz * static_cast<double>(i) / 11025);
        out[i] = static_cast<float>(v);
    }
    return out;
}

// --preset guitar measures from the nearest string within 300 cents, the
// chromatic note beyond; --chromatic, --lock and a missing --preset give
// the chromatic (or locked) lines, byte for byte as before.
TEST_F(AnalyzeCommand, PresetGuitarReadsTheNearestString) {
    struct Case { int note; double cents; const char* string; double expected; const char* chromatic; };
    const Case cases[] = {
        {40, -70, "E2", -70, "D#2"}, {40, -30, "E2", -30, "E2"}, {40, 0, "E2", 0, "E2"},
        {40, 30, "E2", 30, "E2"},    {40, 70, "E2", 70, "F2"},
        {43, 0, "A2", -200, "G2"},   // 300 cents above E2, 200 below A2
        {69, 0, "A4", 0, "A4"},      // 500 cents above E4: chromatic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.note) + " " + std::to_string(c.cents));
        const std::string wav = Wav("tone.wav", 11025, 1, StringTone(c.note, c.cents, 1.5));
        const Outcome nearest = Run("--analyze '" + wav + "' --preset guitar");
        ASSERT_EQ(nearest.code, 0) << nearest.err;
        const std::vector<std::string> lines = Lines(nearest.out);
        ASSERT_GT(lines.size(), 10u);
        for (size_t i = 5; i < lines.size() - 2; ++i) {  // past the onset, before the end
            const std::vector<std::string> f = Fields(lines[i]);
            EXPECT_EQ(f[2], c.string) << lines[i];
            EXPECT_NEAR(std::atof(f[3].c_str()), c.expected, 0.5) << lines[i];
        }
        const Outcome chromatic = Run("--analyze '" + wav + "' --preset guitar --chromatic");
        EXPECT_EQ(Fields(Lines(chromatic.out)[8])[2], c.chromatic);
        EXPECT_EQ(chromatic.out, Run("--analyze '" + wav + "'").out);
    }
    // The lock wins over the string; a tempered string is measured as the
    // tuning tempers it, exactly as a lock on it is.
    const std::string flat = Wav("flat.wav", 11025, 1, StringTone(40, -70, 1.5));
    EXPECT_EQ(Run("--analyze '" + flat + "' --preset guitar --lock D#2").out,
              Run("--analyze '" + flat + "' --lock D#2").out);
    const std::string werck = " --temperament werckmeister3 --key C";
    EXPECT_EQ(Run("--analyze '" + flat + "' --preset guitar" + werck).out,
              Run("--analyze '" + flat + "' --lock E2" + werck).out);
    EXPECT_NE(Run("--analyze '" + flat + "' --preset guitar" + werck).out,
              Run("--analyze '" + flat + "' --preset guitar").out);
    // --classic reads chromatically, as its chain is the classic one.
    EXPECT_EQ(Run("--analyze '" + flat + "' --preset guitar --classic").out, Run("--analyze '" + flat + "' --classic").out);
    // A named custom preset's own notes: G2 50 cents sharp is its G2 +50,
    // where Guitar's nearest string is A2 (-150).
    std::filesystem::create_directories(Path("config/quillorax"));
    std::ofstream(Path("config/quillorax/presets")) << "Slide=E2 G2 D3\n";
    const std::string env = "XDG_CONFIG_HOME='" + Path("config") + "'";
    const std::string g2 = Wav("g2.wav", 11025, 1, StringTone(43, 50, 1.5));
    const std::vector<std::string> slide = Fields(Lines(qx::RunBinary(dir_, "--analyze '" + g2 + "' --preset Slide", env).out)[8]);
    EXPECT_EQ(slide[2], "G2");
    EXPECT_NEAR(std::atof(slide[3].c_str()), 50.0, 0.5);
    const std::vector<std::string> guitar = Fields(Lines(Run("--analyze '" + g2 + "' --preset guitar").out)[8]);
    EXPECT_EQ(guitar[2], "A2");
    EXPECT_NEAR(std::atof(guitar[3].c_str()), -150.0, 0.5);
    // Presets without notes have nothing to measure from.
    EXPECT_EQ(Run("--analyze '" + flat + "' --preset general").out, Run("--analyze '" + flat + "'").out);
}

// The note and cents columns follow the tuning: the target is tempered, the
// name is the written one, and a scale of other than twelve notes is read
// by degree and period. The cents are compared with a run of the same file
// under `base`, line by line: the analysis is the same, so they differ by
// exactly the target's offset (`delta`, cents).
TEST_F(AnalyzeCommand, TuningOptionsSetTheNoteAndCentsColumns) {
    struct Case { double hz; const char* options; const char* base; const char* note; double delta; };
    const std::string five = "--scala " QX_TEST_DATA_DIR "/scala/five.scl --kbm " QX_TEST_DATA_DIR "/scala/five_a.kbm";
    const std::string werck = "--scala " QX_TEST_DATA_DIR "/scala/werck3.scl --kbm " QX_TEST_DATA_DIR "/scala/werck3.kbm";
    const Case cases[] = {
        // Werckmeister III in C puts E 1.955 cents above its equal-tempered
        // pitch (A kept), so an equal-tempered E4 reads about 2 cents flat.
        {329.6276, "--temperament werckmeister3 --key C", "", "E4", -1.955},
        {261.6256, "--transpose Bb", "", "D4", 0.0},  // concert C4 on a B-flat instrument
        {261.6256, "--transpose Eb --names flats", "", "A4", 0.0},
        {261.6256, "--transpose -12", "", "C5", 0.0},
        {415.3047, "--names flats", "", "Ab4", 0.0},
        {466.1638, "--names german", "", "B4", 0.0},
        {493.8833, "--names german", "", "H4", 0.0},
        {391.9954, "--names solfege", "", "Sol4", 0.0},
        {466.0, "--a4 466 --names german", "--a4 466", "A4", 0.0},
        // Just intonation on A: its major third C# lies 13.686 cents below
        // the equal-tempered one.
        {554.3653, "--temperament just --key A", "", "C#5", 13.686},
        // The pentatonic scale on A3 = 220 Hz: 330 Hz is degree 3 (3/2),
        // 1.955 cents above the equal-tempered E4.
        {330.0, five.c_str(), "", "3/3", -1.955},
        // A twelve-note scale with a mapping equals the built-in temperament
        // at the mapping's reference, A4 = 415 Hz.
        {415.0 * std::pow(2.0, (390.225 - 888.270) / 1200.0), werck.c_str(),
         "--a4 415 --temperament werckmeister3", "E4", 0.0},
    };
    for (const Case& c : cases) {
        const std::string wav = Wav("tone.wav", 11025, 1, Sine(c.hz, 11025, 0.6));
        const Outcome r = Run(std::string("--analyze '") + wav + "' --classic " + c.options);
        const Outcome base = Run(std::string("--analyze '") + wav + "' --classic " + c.base);
        ASSERT_EQ(r.code, 0) << c.options << ": " << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        const std::vector<std::string> baseLines = Lines(base.out);
        ASSERT_GT(lines.size(), 4u) << c.options;
        ASSERT_EQ(lines.size(), baseLines.size()) << c.options;
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> f = Fields(lines[i]);
            const std::vector<std::string> g = Fields(baseLines[i]);
            EXPECT_EQ(f[1], g[1]);  // the same analysis
            EXPECT_EQ(f[2], c.note) << c.hz << " " << c.options;
            EXPECT_NEAR(std::atof(f[3].c_str()) - std::atof(g[3].c_str()), c.delta, 0.011)
                << c.hz << " " << c.options << ": " << lines[i];
        }
    }
}

// On a transposing instrument --lock names the written note: a sounding E4
// on a B-flat instrument is a written F#4, and locked to the written G4 it
// reads 100 cents flat of it.
TEST_F(AnalyzeCommand, LockNamesTheWrittenNoteOfATransposingInstrument) {
    const std::string e4 = Wav("e4.wav", 11025, 1, Sine(329.6276, 11025, 1.0));
    for (const auto& c : {std::make_pair("F#4", 0.0), std::make_pair("G4", -100.0)}) {
        const Outcome r = Run("--analyze '" + e4 + "' --transpose Bb --lock " + c.first);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_GT(lines.size(), 5u);
        const std::vector<std::string> last = Fields(lines.back());
        EXPECT_EQ(last[2], c.first) << lines.back();
        EXPECT_NEAR(std::atof(last[3].c_str()), c.second, 0.5) << lines.back();
    }
}

TEST_F(AnalyzeCommand, AwkwardButValidFilesGiveCorrectOutput) {
    struct Case { std::string name; int rate, channels; std::vector<float> data; const char* note; };
    const Case cases[] = {
        {"silence.wav", 44100, 1, {}, nullptr},             // header only
        {"zeros.wav", 11025, 1, std::vector<float>(30000, 0.0f), nullptr},
        {"one.wav", 11025, 1, {0.5f}, nullptr},
        {"six.wav", 48000, 6, Sine(196.0, 48000, 1.0, 6), "G3"},
        {"hi.wav", 192000, 2, Sine(110.0, 192000, 1.0, 2), "A2"},
    };
    for (const Case& c : cases) {
        const std::string wav = Wav(c.name, c.rate, c.channels, c.data);
        const Outcome r = Run("--analyze '" + wav + "'");
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0], "time\tfrequency\tnote\tcents") << c.name;
        if (!c.note) {
            EXPECT_EQ(lines.size(), 1u) << c.name;
            continue;
        }
        ASSERT_GT(lines.size(), 10u) << c.name;
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(Fields(lines[i])[2], c.note) << c.name;
    }
}

TEST_F(AnalyzeCommand, BadInputGivesOneLineAndAnExitCode) {
    const std::string good = Wav("good.wav", 11025, 1, Sine(440.0, 11025, 0.2));
    const std::string whole = Slurp(good);
    struct Case { std::string args; int code; const char* says; };
    const Case cases[] = {
        {"--analyze '" + Path("missing.wav") + "'", 1, "No such file"},
        {"--analyze '" + dir_.Path() + "'", 1, "is a directory"},
        {"--analyze '" + Text("notes.txt", "C D E F G A B\n") + "'", 1, "not an audio file"},
        {"--analyze '" + Text("empty.wav", "") + "'", 1, "not an audio file"},
        {"--analyze '" + Text("cut.wav", whole.substr(0, 30)) + "'", 1, "not an audio file"},
        // Taken for MPEG: a frame sync, and a WAV whose format tag says MPEG
        // layer 3. The decoder library must not add lines of its own.
        {"--analyze '" + Text("sync.mp3", std::string("\xff\xff", 2) + std::string(4000, '\0')) + "'", 1,
         "sync.mp3: not an audio file (no decodable audio data)"},
        {"--analyze '" + Text("tagged.wav", whole.substr(0, 20) + '\x55' + whole.substr(21)) + "'", 1,
         "tagged.wav: not an audio file"},
        // A newline in the name is shown escaped, keeping the message on one line.
        {"--analyze '" + Path("new\nline.wav") + "'", 1, "new\\nline.wav: No such file"},
        {"--analyze '" + good + "' --a4 389.9", 2, "--a4 must be a frequency from 390 to 490 Hz"},
        {"--analyze '" + good + "' --a4 490.5", 2, "--a4"},
        {"--analyze '" + good + "' --temperament werckmeister", 2, "--temperament must be one of"},
        {"--analyze '" + good + "' --key X", 2, "--key must be a note name"},
        {"--analyze '" + good + "' --transpose 13", 2, "--transpose must be"},
        {"--analyze '" + good + "' --transpose", 2, "--transpose needs"},
        {"--analyze '" + good + "' --names klingon", 2, "--names must be one of english|flats|german|solfege"},
        {"--analyze '" + good + "' --scala '" + Path("none.scl") + "'", 2, "none.scl: No such file"},
        {"--analyze '" + good + "' --scala " QX_TEST_DATA_DIR "/scala/bad_pitch.scl", 2,
         "bad_pitch.scl:5: '3/0' is not a ratio"},
        {"--analyze '" + good + "' --scala " QX_TEST_DATA_DIR "/scala/five.scl --kbm " QX_TEST_DATA_DIR
         "/scala/skip.kbm", 2, "skip.kbm:9: only a linear mapping"},
        {"--analyze '" + good + "' --kbm " QX_TEST_DATA_DIR "/scala/werck3.kbm", 2, "--kbm maps the keys"},
        {"--analyze '" + good + "' --scala " QX_TEST_DATA_DIR "/scala/five.scl --temperament just", 2,
         "--temperament contradicts --scala"},
        {"--analyze '" + good + "' --a4 440Hz", 2, "--a4"},
        {"--analyze '" + good + "' --a4 0x1b8", 2, "--a4 must be a frequency from 390 to 490 Hz, not '0x1b8'"},
        {"--analyze '" + good + "' --gain 0x10", 2, "--gain must be auto or a gain from -24 to 48 dB, not '0x10'"},
        {"--analyze '" + good + "' --screenshot ''", 2, "--screenshot needs a FILE"},
        {"--analyze '" + good + "' --scala " QX_TEST_DATA_DIR "/scala/../scala/five.scl --kbm '" + Path("k\x1b[2J.kbm") + "'", 2,
         "k\\x1b[2J.kbm: No such file"},
        {"--analyze '" + good + "' --a4", 2, "--a4"},
        {"--analyze '" + good + "' --loud", 2, "--loud"},
        {"--analyze '" + good + "' --gain", 2, "--gain"},
        {"--analyze '" + good + "' --gain loud", 2, "--gain"},
        {"--analyze '" + good + "' --gain 49", 2, "--gain"},
        {"--analyze '" + good + "' --gain 12dB", 2, "--gain"},
        {"--analyze '" + good + "' --gain off", 2, "--gain"},
        {"--analyze '" + good + "' --gain 12 --classic", 2, "--classic"},
        {"--analyze", 2, "FILE"},
        {"--frobnicate", 2, "--frobnicate"},
    };
    for (const Case& c : cases) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.args << ": " << r.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}
// Two low harmonic tones a fourth apart (35 and 46.9 Hz) make the picker
// propose their common fundamental near 12 Hz, below C0. Every line's
// note must be the one nearest its frequency, octave -1 included.
TEST_F(AnalyzeCommand, NoteColumnNamesOctavesBelowZero) {
    std::vector<float> data(11025);
    for (size_t i = 0; i < data.size(); ++i) {
        const double t = static_cast<double>(i) / 11025.0;
        double v = 0.0;
        for (int h = 1; h <= 3; ++h) {
            v += (std::sin(6.283185307179586 * 35.0 * h * t) + 2.0 * std::sin(6.283185307179586 * 46.9 * h * t)) / h;
        }
        data[i] = static_cast<float>(v * 8000.0 / 6.0 / 32768.0);
    }
    const Outcome r = Run("--analyze '" + Wav("low.wav", 11025, 1, data) + "' --classic");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GT(lines.size(), 10u);
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    int belowZero = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 4u) << lines[i];
        if (std::fabs(std::atof(f[3].c_str())) > 49.0) continue;  // a rounding tie is not the point here
        const int nearest = static_cast<int>(std::lround(12.0 * std::log2(std::atof(f[1].c_str()) / 440.0) + 69.0));
        ASSERT_GE(nearest, 0) << lines[i];
        EXPECT_EQ(f[2], kNames[nearest % 12] + std::to_string(nearest / 12 - 1)) << lines[i];
        if (nearest < 12) ++belowZero;
    }
    EXPECT_GT(belowZero, 0) << r.out;
}


// A FLAC file that cannot be decoded to its end is a failure: the
// readings up to the fault on stdout, then one line naming where decoding
// stopped and why, exit code 1.
TEST_F(AnalyzeCommand, DecodeErrorPartwayPrintsTheReadingsThenFails) {
    const std::string sync = Path("sync.flac");
    ASSERT_FALSE(qx::WriteFlac(sync, 44100, 1, qx::NoisyTone(44100, 1, 2.0)).empty());
    ASSERT_TRUE(qx::BreakFlacSync(sync));
    const std::string mixed = Path("mixed.flac");
    const std::string mono = qx::WriteFlac(mixed, 11025, 1, qx::NoisyTone(11025, 1, 1.0));
    const std::string stereo = qx::WriteFlac(mixed, 11025, 2, qx::NoisyTone(11025, 2, 1.0));
    ASSERT_TRUE(qx::WriteBytes(mixed, mono + stereo.substr(qx::FlacAudioStart(stereo))));
    struct Case { std::string path; const char* reason; };
    const Case cases[] = {
        {sync, "(flac decoder lost sync)"},
        {mixed, "(flac channel changed mid stream)"},
    };
    for (const Case& c : cases) {
        const Outcome r = Run("--analyze '" + c.path + "'");
        EXPECT_EQ(r.code, 1) << c.path;
        const std::vector<std::string> err = Lines(r.err);
        ASSERT_EQ(err.size(), 1u) << r.err;
        const std::string prefix = "quillorax: " + c.path + ": cannot decode past ";
        ASSERT_EQ(err[0].rfind(prefix, 0), 0u) << err[0];
        EXPECT_NE(err[0].find(c.reason), std::string::npos) << err[0];
        const double stopped = std::atof(err[0].c_str() + prefix.size());
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_GT(lines.size(), 5u) << c.path;
        EXPECT_EQ(lines[0], "time\tfrequency\tnote\tcents");
        EXPECT_EQ(Fields(lines.back())[2], "A4") << c.path;
        EXPECT_LT(std::atof(lines.back().c_str()), stopped) << c.path;
        EXPECT_GT(std::atof(lines.back().c_str()), stopped - 0.2) << c.path;
    }
}

// The progress bar goes to stderr only when that is a terminal and stdout
// is not; it is wiped at the end. Run under script(1), which gives the
// command a terminal and records what it showed there.
TEST_F(AnalyzeCommand, ProgressBarOnlyOnATerminalOfItsOwn) {
    // script(1) comes with bsdutils, which scripts/install-deps installs: missing, it is a fault.
    ASSERT_EQ(std::system("command -v script >/dev/null 2>&1"), 0) << "script is missing";
    const std::string wav = Wav("long.wav", 11025, 1, Sine(440.0, 11025, 25.0));
    struct Case { const char* redirect; bool bar; };
    const Case cases[] = {{" >'OUT'", true}, {"", false}, {" >'OUT' 2>'ERR'", false}};
    for (const Case& c : cases) {
        std::string redirect = c.redirect;
        for (const char* name : {"OUT", "ERR"}) {
            const size_t at = redirect.find(name);
            if (at != std::string::npos) redirect.replace(at, 3, Path(name));
        }
        const std::string inner = std::string("'") + QX_BINARY + "' --analyze '" + wav + "'" + redirect;
        const std::string shown = Path("typescript");
        std::remove(shown.c_str());
        std::string quoted;  // the inner command as one single-quoted word
        for (const char ch : inner) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        const std::string cmd = "script -qec '" + quoted + "' '" + shown + "' </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string screen = Slurp(shown);
        const size_t bar = screen.find("analyzing [");
        EXPECT_EQ(bar != std::string::npos, c.bar) << c.redirect << ": " << screen;
        if (c.bar) {
            EXPECT_NE(screen.find("] 100%"), std::string::npos);
            // Wiped: after the last bar, a carriage return, blanks over the
            // whole bar and a carriage return leave a clean line.
            const size_t end = screen.rfind("] 100%");
            ASSERT_NE(end, std::string::npos) << screen;
            const size_t wipe = end + 6;
            ASSERT_EQ(screen.at(wipe), '\r');
            const size_t barLength = wipe - screen.rfind("analyzing [");
            const size_t back = screen.find_first_not_of(' ', wipe + 1);
            EXPECT_GE(back - (wipe + 1), barLength) << screen;
            EXPECT_EQ(screen.at(back), '\r') << screen;
        } else {
            EXPECT_EQ(screen.find('#'), std::string::npos);
        }
        if (std::string(c.redirect).find("OUT") != std::string::npos) {
            EXPECT_GT(Lines(Slurp(Path("OUT"))).size(), 400u) << c.redirect;
        }
    }
}

// A plucked E2 at -40 dBFS peak, after a pause: the classic chain hears
// almost none of it, the automatic gain (and a fixed +36 dB) nearly all of
// it, read as E2.
TEST_F(AnalyzeCommand, QuietPluckIsReadWithGain) {
    std::vector<float> data(static_cast<size_t>(11025 * 0.5), 0.0f);
    const std::vector<float> pluck = Pluck(82.41, 11025, 2.0);
    float peak = 0.0f;
    for (float v : pluck) peak = std::max(peak, std::fabs(v));
    for (float v : pluck) data.push_back(v * 0.01f / peak);
    const std::string wav = Wav("quiet.wav", 11025, 1, data);
    struct Case { const char* options; size_t least, most; };
    const Case cases[] = {{" --classic", 0, 5}, {"", 38, 50}, {" --gain auto", 38, 50}, {" --gain 36", 38, 50}};
    for (const Case& c : cases) {
        const Outcome r = Run("--analyze '" + wav + "'" + c.options);
        ASSERT_EQ(r.code, 0) << c.options << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        EXPECT_GE(lines.size() - 1, c.least) << c.options;
        EXPECT_LE(lines.size() - 1, c.most) << c.options;
        for (size_t i = 1; i < lines.size(); ++i) {
            if (std::atof(Fields(lines[i])[0].c_str()) > 0.7) {
                EXPECT_EQ(Fields(lines[i])[2], "E2") << c.options;
            }
        }
    }
}

// White noise at -60 dBFS RMS and digital silence give no reading, with the
// automatic gain and with the highest gain offered.
TEST_F(AnalyzeCommand, NoiseAndSilenceGiveNoReadingAtAnyGain) {
    std::vector<float> noise(static_cast<size_t>(11025 * 3));
    unsigned seed = 99;
    for (float& v : noise) {
        double sum = 0.0;  // near-Gaussian: a sum of twelve uniforms, variance 1
        for (int k = 0; k < 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            sum += static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
        }
        v = static_cast<float>((sum - 6.0) * 0.001);
    }
    const std::string files[] = {Wav("noise.wav", 11025, 1, noise),
                                 Wav("zeros.wav", 11025, 1, std::vector<float>(30000, 0.0f))};
    for (const std::string& wav : files) {
        for (const char* options : {"", " --gain 36", " --classic"}) {
            const Outcome r = Run("--analyze '" + wav + "'" + options);
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.out, "time\tfrequency\tnote\tcents\n") << wav << options;
        }
    }
}

// A WAV whose data stops early (the header promises more) is analysed as
// far as it goes, and then reported as a damaged file: exit code 1 and one
// line saying where the data stopped.
TEST_F(AnalyzeCommand, TruncatedDataIsReadAsFarAsItGoesThenFails) {
    const std::string good = Wav("good.wav", 11025, 1, Sine(440.0, 11025, 1.0));
    const std::string whole = Slurp(good);
    const std::string cut = Text("cut.wav", whole.substr(0, whole.size() / 2 + 1));
    const Outcome r = Run("--analyze '" + cut + "' --classic");
    EXPECT_EQ(r.code, 1) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    EXPECT_GT(lines.size(), 8u);
    EXPECT_LT(lines.size(), 14u);
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    const std::string prefix = "quillorax: " + cut + ": cannot decode past ";
    ASSERT_EQ(err[0].rfind(prefix, 0), 0u) << err[0];
    EXPECT_NEAR(std::atof(err[0].c_str() + prefix.size()), 0.5, 0.01) << err[0];
    EXPECT_NE(err[0].find(" s (the file ends before its declared length of 1.000 s)"), std::string::npos) << err[0];
}

// Every format that states its length is held to it: the first half of a
// tone's bytes is a damaged file, not a short recording, and says where it
// stopped. The whole file reads to its end.
TEST_F(AnalyzeCommand, ACutFileFailsInEveryFormatThatStatesItsLength) {
    struct Case { const char* name; int format; };
    const Case cases[] = {
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"tone.au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        // libsndfile's MP3 carries an Info header, which counts the frames.
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = Path(c.name);
        // Long enough that half of an OGG's bytes is past its codebooks.
        ASSERT_TRUE(qx::WriteSound(whole, 44100, 1, Sine(440.0, 44100, 8.0), c.format));
        const Outcome complete = Run("--analyze '" + whole + "' --classic");
        EXPECT_EQ(complete.code, 0) << complete.err;
        const size_t all = Lines(complete.out).size();
        EXPECT_GT(all, 80u);
        const std::string bytes = Slurp(whole);
        const std::string cut = Text(std::string("cut-") + c.name, bytes.substr(0, bytes.size() / 2));
        const Outcome r = Run("--analyze '" + cut + "' --classic");
        EXPECT_EQ(r.code, 1) << r.err;
        const std::vector<std::string> err = Lines(r.err);
        ASSERT_EQ(err.size(), 1u) << r.err;
        EXPECT_EQ(err[0].rfind("quillorax: " + cut + ": cannot decode past ", 0), 0u) << err[0];
        EXPECT_NE(err[0].find(" s (the file ends before its declared length of "), std::string::npos) << err[0];
        EXPECT_LT(Lines(r.out).size(), all);
    }
}

TEST_F(AnalyzeCommand, HelpAndVersion) {
    const Outcome help = Run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--analyze FILE [--a4 HZ] [--singing]"), std::string::npos);
    const Outcome shortHelp = Run("-h");
    EXPECT_EQ(shortHelp.code, 0) << shortHelp.err;
    EXPECT_EQ(shortHelp.out, help.out);
    const Outcome version = Run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("quillorax ", 0), 0u);
}

}  // namespace
