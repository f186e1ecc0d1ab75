// `quillorax --analyze FILE --screenshot OUT.png [--preset NAME]` run as a
// real process: the picture of a recording, and the ways it must fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixed/fixed_point.h"
#include "analysis/notes.h"
#include "render/blit_buf.h"
#include "render/picture_geometry.h"
#include "render/spiral_geometry.h"
#include "support/png_read.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

namespace fs = std::filesystem;


const std::string kPluck =
    (fs::path(QX_TEST_DATA_DIR).parent_path().parent_path() / "data" / "e2-pluck.wav").string();

class ScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override { BuildTables(); }  // for SpiralPosition
    std::string Path(const std::string& name) const { return dir_.File(name); }

    Outcome Run(const std::string& args) const { return RunBinary(dir_, args); }

    // Files in the scratch directory other than the run's own out/err/rc.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.Path())) {
            const std::string n = e.path().filename().string();
            if (n != "out" && n != "err" && n != "rc") names.push_back(n);
        }
        return names;
    }

    ScratchDir dir_;
};

// The last TSV line's frequency.
float LastFrequency(const std::string& tsv) {
    const size_t end = tsv.find_last_of('\n', tsv.size() - 2);
    const std::string line = tsv.substr(end + 1);
    return std::stof(line.substr(line.find('\t') + 1));
}

TEST_F(ScreenshotCommand, PluckedE2WithTheGuitarPreset) {
    const std::string shot = Path("shot.png");
    const Outcome r = Run("--analyze " + Quoted(kPluck) + " --screenshot " + Quoted(shot) + " --preset guitar");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The TSV is the same as without the picture.
    const Outcome plain = Run("--analyze " + Quoted(kPluck));
    EXPECT_EQ(r.out, plain.out);

    const RgbPicture png = ReadPng(shot);
    ASSERT_EQ(png.width, kPictureWidth);
    ASSERT_EQ(png.height, kPictureHeight);
    // The light-green marker where the last reported pitch lies on the
    // Guitar range (C2 .. C5), its hand further out at the same angle.
    const float note = NoteFromFrequency(LastFrequency(r.out), 440.0f);
    ASSERT_NEAR(note, 40.0f, 0.1f);
    const SpiralPixel m = SpiralPosition(kPictureWidth / 2, kScopeCentreY, 36, note, 0);
    EXPECT_EQ(png.Rgb565At(m.x, m.y), colours::kLightGreen);
    int hand = 0;  // along the ray, where the spiral's own lines do not cross it
    for (int offset = 10; offset <= 60; ++offset) {
        const SpiralPixel p = SpiralPosition(kPictureWidth / 2, kScopeCentreY, 36, note, offset);
        bool lit = false;  // the drawn line may lie a pixel beside the ideal ray
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) lit = lit || png.Rgb565At(p.x + dx, p.y + dy) == colours::kLightGreen;
        }
        hand += lit;
    }
    EXPECT_GT(hand, 35);
    // The needle within 5 cents: white at the zero rows of the meter.
    EXPECT_EQ(png.Rgb565At(216, kScopeCentreY), colours::kWhite);
    // Readout texts in the strip, title and A4 text in the header.
    int inked = 0;
    for (int y = 234; y < 263; ++y) {
        for (int x = 15; x < 225; ++x) inked += png.Rgb565At(x, y) != 0;
    }
    EXPECT_GT(inked, 150);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"shot.png"});
}

// The strobe view of a held tone: no spiral, no scope, four bands of
// stripes between the header and the readout; the TSV is as without it.
// Sharp and flat drift arrows point right and left; in tune, the bands are
// green and still.
TEST_F(ScreenshotCommand, StrobeViewOfSharpFlatAndInTuneTones) {
    struct Case { const char* name; double cents; int arrow; bool green; };
    const Case cases[] = {{"sharp", 3.0, +1, false}, {"flat", -3.0, -1, false}, {"tune", 0.0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole number of frames, so the last frame holds no padding.
        std::vector<int16_t> tone(30 * 1024);
        for (size_t i = 0; i < tone.size(); ++i) {
            const double hz = 440.0 * std::pow(2.0, c.cents / 1200.0);
            double v = 0.0;  // four partials, one band each
            for (int k = 1; k <= 4; ++k) v += 4000.0 / k * std::sin(6.283185307179586 * k * hz * static_cast<double>(i) / 11025);
            tone[i] = static_cast<int16_t>(v);
        }
        const std::string wav = Path(std::string(c.name) + ".wav");
        ASSERT_TRUE(WriteWav(wav, 11025, 1, tone));
        const std::string shot = Path(std::string(c.name) + ".png");
        const Outcome r = Run("--analyze " + Quoted(wav) + " --view strobe --screenshot " + Quoted(shot));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, Run("--analyze " + Quoted(wav)).out);
        const RgbPicture png = ReadPng(shot);
        ASSERT_EQ(png.width, kPictureWidth);
        // Every band has light and dark stripes, green ones when in tune.
        for (int band = 0; band < 4; ++band) {
            const int y = 36 + band * 50 + 20;
            int light = 0, greenish = 0;
            for (int x = 14; x < 230; ++x) {
                const uint16_t p = png.Rgb565At(x, y);
                light += ((p >> 5) & 0x3F) > 40;
                greenish += ((p >> 11) & 0x1F) < 12 && ((p >> 5) & 0x3F) > 40;
            }
            EXPECT_GT(light, 60) << band;
            EXPECT_LT(light, 160) << band;
            EXPECT_EQ(greenish > 60, c.green) << band;
        }
        // The arrowhead under the fundamental's number (columns 3 to 7):
        // three rows above its middle only its wide end is lit.
        const int ay = 36 + 28 - 3;
        EXPECT_EQ(png.Rgb565At(3, ay) == colours::kOrange, c.arrow > 0);
        EXPECT_EQ(png.Rgb565At(7, ay) == colours::kOrange, c.arrow < 0);
    }
}

TEST_F(ScreenshotCommand, PresetSingingIsTheSingingOption) {
    const Outcome a = Run("--analyze " + Quoted(kPluck) + " --preset singing --screenshot " + Quoted(Path("a.png")));
    const Outcome b = Run("--analyze " + Quoted(kPluck) + " --singing --screenshot " + Quoted(Path("b.png")));
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(ReadPng(Path("a.png")).rgb, ReadPng(Path("b.png")).rgb);
}

// A tone of five harmonics at `hz`, a whole number of frames long.
std::vector<int16_t> HarmonicTone(double hz, int frames) {
    std::vector<int16_t> tone(static_cast<size_t>(frames) * 1024);
    for (size_t i = 0; i < tone.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k <= 5; ++k) v += 6000.0 / k * std::sin(6.283185307179586 * k * hz * static_cast<double>(i) / 11025);
        tone[i] = static_cast<int16_t>(v);
    }
    return tone;
}

// Ink of the words line above the readout's numbers.
int WordsInk(const RgbPicture& png) {
    int n = 0;
    for (int y = 239; y < 249; ++y) {
        for (int x = 66; x < 216; ++x) n += png.Rgb565At(x, y) != 0;
    }
    return n;
}

// A guitar's low E 70 cents flat: --preset guitar names the string, rings
// it and says which way to turn it; --chromatic shows the D#2 picture
// with no words. A bass's E1 in General lies on the spiral from C1.
TEST_F(ScreenshotCommand, NearestStringAndALowE) {
    const std::string flat = Path("flat.wav");
    ASSERT_TRUE(WriteWav(flat, 11025, 1, HarmonicTone(82.4069 * std::pow(2.0, -70.0 / 1200.0), 20)));
    ASSERT_EQ(Run("--analyze " + Quoted(flat) + " --preset guitar --screenshot " + Quoted(Path("n.png"))).code, 0);
    ASSERT_EQ(Run("--analyze " + Quoted(flat) + " --preset guitar --chromatic --screenshot " +
                  Quoted(Path("c.png"))).code, 0);
    const RgbPicture nearest = ReadPng(Path("n.png"));
    const RgbPicture chromatic = ReadPng(Path("c.png"));
    const SpiralPixel e2 = SpiralPosition(kPictureWidth / 2, kScopeCentreY, 36, 40.0f, 0);
    EXPECT_EQ(nearest.Rgb565At(e2.x + 10, e2.y), colours::kGreen);  // the string's ring
    EXPECT_NE(chromatic.Rgb565At(e2.x + 10, e2.y), colours::kGreen);
    EXPECT_GT(WordsInk(nearest), 100);
    EXPECT_EQ(WordsInk(chromatic), 0);
    // 70 cents flat is off the scale: the arrowhead below it; 30 cents
    // sharp of D#2, the needle 62 rows above zero.
    EXPECT_EQ(nearest.Rgb565At(222, 32 + 207 + 4), colours::kGreen);
    EXPECT_EQ(chromatic.Rgb565At(230, 135 - 62), colours::kGreen);

    const std::string low = Path("e1.wav");
    ASSERT_TRUE(WriteWav(low, 11025, 1, HarmonicTone(41.2034, 20)));
    const Outcome r = Run("--analyze " + Quoted(low) + " --preset general --screenshot " + Quoted(Path("e1.png")));
    ASSERT_EQ(r.code, 0) << r.err;
    const float note = NoteFromFrequency(LastFrequency(r.out), 440.0f);
    ASSERT_NEAR(note, 28.0f, 0.1f);
    const RgbPicture png = ReadPng(Path("e1.png"));
    // The marker's disc, inside the spiral's line (its ticks point outward).
    const SpiralPixel m = SpiralPosition(kPictureWidth / 2, kScopeCentreY, 24, note, -4);
    EXPECT_EQ(png.Rgb565At(m.x, m.y), colours::kLightGreen);
    EXPECT_EQ(png.Rgb565At(232, 135), colours::kWhite);  // the needle's disc, in tune
}

// Basses through --preset bass, bass5 and double-bass: rendered notes of
// the bass presets' lowest strings lie on their spirals (C1 or C0 up), the
// string ringed and named, every line reading the string.
TEST_F(ScreenshotCommand, BassStringsOnTheirSpirals) {
    const std::string instruments = QX_TEST_DATA_DIR "/instruments/";
    const std::string e1 = Path("e1.wav");
    ASSERT_TRUE(WriteWav(e1, 11025, 1, HarmonicTone(41.2034 * std::pow(2.0, -15.0 / 1200.0), 20)));
    struct Case { std::string file, preset, note; int midi, start; };
    const Case cases[] = {
        {e1, "bass", "E1", 28, 24},
        {instruments + "acoustic-bass-b0.flac", "bass5", "B0", 23, 12},
        {instruments + "contrabass-e1.flac", "double-bass", "E1", 28, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const std::string shot = Path(c.preset + ".png");
        const Outcome r = Run("--analyze " + Quoted(c.file) + " --preset " + c.preset + " --screenshot " + Quoted(shot));
        ASSERT_EQ(r.code, 0) << r.err;
        std::istringstream lines(r.out);
        std::string line;
        std::getline(lines, line);  // the header
        int read = 0;
        while (std::getline(lines, line)) read += line.find("\t" + c.note + "\t") != std::string::npos;
        EXPECT_GE(read, 8) << r.out;
        const RgbPicture png = ReadPng(shot);
        const float note = NoteFromFrequency(LastFrequency(r.out), 440.0f);
        ASSERT_NEAR(note, static_cast<float>(c.midi), 0.5f);
        // The marker's disc shows through the hole of the string's ring,
        // and the string's own mark lies outside that ring, in the
        // needle's colour.
        const SpiralPixel s = SpiralPosition(kPictureWidth / 2, kScopeCentreY, c.start, static_cast<float>(c.midi), 0);
        EXPECT_EQ(png.Rgb565At(s.x, s.y), colours::kLightGreen);
        const uint16_t ring = png.Rgb565At(s.x + 10, s.y);
        EXPECT_TRUE(ring == colours::kGreen || ring == colours::kWhite) << ring;
        EXPECT_GT(WordsInk(png), 100);
        // The readout's name: the letter and the octave digit in the strip.
        int name = 0;
        for (int y = 240; y < 262; ++y) {
            for (int x = 15; x < 65; ++x) name += png.Rgb565At(x, y) == colours::kYellow;
        }
        EXPECT_GT(name, 60);
    }
}

TEST_F(ScreenshotCommand, SilenceShowsTheFirstPicture) {
    ASSERT_TRUE(WriteWav(Path("quiet.wav"), 11025, 1, std::vector<int16_t>(11025, 0)));
    const Outcome r = Run("--analyze " + Quoted(Path("quiet.wav")) + " --screenshot " + Quoted(Path("q.png")) +
                          " --preset violin");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "time\tfrequency\tnote\tcents\n");
    const RgbPicture png = ReadPng(Path("q.png"));
    ASSERT_EQ(png.width, kPictureWidth);
    // Violin's G3 ring on the C3 .. C6 range, and no needle.
    const SpiralPixel g3 = SpiralPosition(kPictureWidth / 2, kScopeCentreY, 48, 55.0f, 0);
    EXPECT_EQ(png.Rgb565At(g3.x + 7, g3.y), colours::kOrange);
    // (Right of the scale, where only the needle's disc reaches.)
    for (int y = 30; y < 245; ++y) EXPECT_NE(png.Rgb565At(236, y), colours::kWhite) << y;
}

// Every preset name of --preset, and a custom preset's from the "presets"
// file: the title in the header, and the ring of one string on a spiral
// that starts at the C at or below the lowest string.
TEST_F(ScreenshotCommand, PresetNamesChooseTheirNotesAndRange) {
    fs::create_directories(Path("config/quillorax"));
    std::ofstream(Path("config/quillorax/presets")) << "Low uke=G3 C4 E4 A4\n";
    const std::string env = "XDG_CONFIG_HOME=" + Quoted(Path("config"));
    ASSERT_TRUE(WriteWav(Path("quiet.wav"), 11025, 1, std::vector<int16_t>(11025, 0)));
    struct Case { const char* name; int start; int note; };
    const Case cases[] = {
        {"guitar", 36, 40}, {"drop-d", 36, 38}, {"dadgad", 36, 57}, {"open-g", 36, 43}, {"open-d", 36, 54},
        {"ukulele", 60, 67}, {"baritone-ukulele", 48, 59}, {"mandolin", 48, 76}, {"banjo", 48, 50},
        {"bass", 24, 33}, {"bass5", 12, 43}, {"double-bass", 24, 38}, {"violin", 48, 69},
        {"viola", 48, 48}, {"cello", 36, 57}, {"'Low uke'", 48, 55}, {"'LOW UKE'", 48, 69},
    };
    for (const Case& c : cases) {
        const Outcome r = RunBinary(dir_, "--analyze " + Quoted(Path("quiet.wav")) + " --screenshot " +
                                              Quoted(Path("p.png")) + " --preset " + c.name, env);
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        const RgbPicture png = ReadPng(Path("p.png"));
        const SpiralPixel ring = SpiralPosition(kPictureWidth / 2, kScopeCentreY, c.start,
                                                static_cast<float>(c.note), 0);
        EXPECT_EQ(png.Rgb565At(ring.x + 7, ring.y), colours::kOrange) << c.name;
        // The title: yellow pixels at the top left.
        int yellow = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 84; ++x) yellow += png.Rgb565At(x, y) == colours::kYellow;
        }
        EXPECT_GT(yellow, 20) << c.name;
    }
}

TEST_F(ScreenshotCommand, BadCommandLinesAreUsageErrors) {
    struct Case { std::string args, message; };
    const std::string in = " --analyze " + Quoted(kPluck);
    const Case cases[] = {
        {in + " --screenshot " + Quoted(Path("x.png")) + " --preset lute",
         "quillorax: --preset must be one of guitar|drop-d|dadgad|open-g|open-d|ukulele|baritone-ukulele|"
         "mandolin|banjo|bass|bass5|double-bass|violin|viola|cello|general|singing or a custom preset's name, "
         "not 'lute'"},
        {in + " --screenshot " + Quoted(Path("x.png")) + " --preset", "quillorax: --preset needs guitar|drop-d|dadgad|open-g|open-d|ukulele|baritone-ukulele|"
         "mandolin|banjo|bass|bass5|double-bass|violin|viola|cello|general|singing or a custom preset's name"},
        {in + " --screenshot", "quillorax: --screenshot needs a FILE"},
        {in + " --singing --preset cello", "quillorax: --singing contradicts --preset cello"},
        {in + " --preset 'x\x1b[2J'", "quillorax: --preset must be one of guitar|drop-d|dadgad|open-g|open-d|ukulele|baritone-ukulele|"
         "mandolin|banjo|bass|bass5|double-bass|violin|viola|cello|general|singing or a custom preset's name, not 'x\\x1b[2J'"},
        {in + " --gain 'x\ty'", "quillorax: --gain must be auto or a gain from -24 to 48 dB, not 'x\\ty'"},
        {in + " --view strobe", "quillorax: --view chooses the picture of --screenshot, which is missing"},
        {in + " --screenshot " + Quoted(Path("x.png")) + " --view dial", "quillorax: --view must be spiral, strobe or trace, not 'dial'"},
        {in + " --lock X9", "quillorax: --lock needs a note from A0 to C8, such as A4 or C#3, not 'X9'"},
    };
    for (const Case& c : cases) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        ASSERT_FALSE(r.err.empty()) << c.args;
        EXPECT_EQ(r.err.find(c.message), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << c.args;
    }
}

TEST_F(ScreenshotCommand, UnwritableTargetsFailBeforeTheWorkAndLeaveNothing) {
    fs::create_directories(Path("adir"));
    for (const std::string& target : {Path("missing/shot.png"), Path("adir")}) {
        const Outcome r = Run("--analyze " + Quoted(kPluck) + " --screenshot " + Quoted(target));
        EXPECT_EQ(r.code, 1) << target;
        EXPECT_EQ(r.out, "") << target;
        EXPECT_EQ(r.err.find("quillorax: cannot write " + target + ": "), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{"adir"}) << target;
        EXPECT_TRUE(fs::is_empty(Path("adir")));
    }
}

// The picture goes only to a regular file or a new name: whatever else the
// name is (a FIFO, a symbolic link, a device) stays as it was, and the
// command says so in one line, exit code 1. A device node can be made only
// by the superuser; a link to /dev/null stands in otherwise.
TEST_F(ScreenshotCommand, OnlyARegularFileOrANewNameIsWritten) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::ofstream(Path("kept.png"), std::ios::binary) << "kept";
    fs::create_symlink(Path("kept.png"), Path("link.png"));
    fs::create_symlink("/dev/null", Path("null"));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    struct Case { std::string name; const char* reason; };
    std::vector<Case> cases = {
        {"fifo", "is a FIFO, not a regular file"},
        {"link.png", "is a symbolic link, not a regular file"},
        {"null", "is a symbolic link, not a regular file"},
    };
    if (root) cases.push_back({"device", "is a device, not a regular file"});
    for (const Case& c : cases) {
        const std::string target = Path(c.name);
        const Outcome r = Run("--analyze " + Quoted(kPluck) + " --screenshot " + Quoted(target));
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "quillorax: cannot write " + target + ": " + c.reason + "\n");
    }
    struct stat st {};
    EXPECT_TRUE(lstat(Path("fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_EQ(Slurp(Path("kept.png")), "kept");
    if (root) {
        EXPECT_TRUE(lstat(Path("device").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
    }
    std::vector<std::string> expected = {"fifo", "kept.png", "link.png", "null"};
    if (root) expected.insert(expected.begin(), "device");
    std::vector<std::string> left = Leftovers();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

TEST_F(ScreenshotCommand, UnreadableInputLeavesAnOlderPictureAlone) {
    std::ofstream(Path("old.png"), std::ios::binary) << "previous picture";
    std::ofstream(Path("noise.wav"), std::ios::binary) << "not audio at all";
    const Outcome r = Run("--analyze " + Quoted(Path("noise.wav")) + " --screenshot " + Quoted(Path("old.png")));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Slurp(Path("old.png")), "previous picture");
}

}  // namespace
}  // namespace qx
