#include "tuning/scala.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/scratch_files.h"

namespace qx {
namespace {

std::string Data(const char* name) { return std::string(QX_TEST_DATA_DIR) + "/scala/" + name; }

TEST(Scala, LoadsRatiosCentsCommentsAndTrailingText) {
    struct Case { const char* file; const char* description; int size; double first, period; };
    const Case cases[] = {
        {"werck3.scl", "Werckmeister III, ratios and cents mixed", 12, 90.225, 1200.0},
        {"five.scl", "Just pentatonic", 5, 203.910, 1200.0},
        {"bohlen_pierce.scl", "Bohlen-Pierce, equal", 13, 146.304, 1901.955},
    };
    for (const Case& c : cases) {
        ScalaScale scale;
        std::string error;
        ASSERT_TRUE(LoadScala(Data(c.file), &scale, &error)) << error;
        EXPECT_EQ(scale.description, c.description);
        EXPECT_EQ(scale.Size(), c.size) << c.file;
        EXPECT_NEAR(scale.cents.front(), c.first, 0.001) << c.file;
        EXPECT_NEAR(scale.Period(), c.period, 0.001) << c.file;
    }
}

// Every fault names the file and the line, and leaves the scale as it was.
TEST(Scala, ErrorsNameFileAndLineAndLoadNothing) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"", "x.scl:1: the description line is missing"},
        {"! only a comment\n", "x.scl:1: the description line is missing"},
        {"desc\n", "x.scl:1: the number of pitches is missing"},
        {"desc\n twelve\n", "x.scl:2: the number of pitches must be a whole number from 1 to 1024"},
        {"desc\n0\n", "x.scl:2: the number of pitches must be a whole number from 1 to 1024"},
        {"desc\n2\n3/2\n", "x.scl:3: expected 2 pitches, found 1"},
        {"desc\n2\n3/2\n\n", "x.scl:4: a pitch is missing (a ratio like 3/2 or cents like 701.955)"},
        {"desc\n1\n-3/2\n", "x.scl:3: '-3/2' is not a ratio of two positive whole numbers"},
        {"desc\n1\n3/\n", "x.scl:3: '3/' is not a ratio of two positive whole numbers"},
        {"desc\n1\n1e3\n", "x.scl:3: '1e3' is not a ratio of two positive whole numbers"},
        {"desc\n1\n1.2.3\n", "x.scl:3: '1.2.3' is not a number of cents"},
        {"desc\n1\n-100.0\n", "x.scl:3: the last pitch (the period) must lie above the tonic"},
        // Out of range: a period too small to step through, and pitches so
        // far out that the note arithmetic would overflow.
        {"desc\n1\n0.0000001\n", "x.scl:3: the last pitch (the period) must be from 1 to 4800 cents"},
        {"desc\n1\n0.999\n", "x.scl:3: the last pitch (the period) must be from 1 to 4800 cents"},
        {"desc\n2\n1.e308\n2/1\n", "x.scl:3: a pitch must lie within 4800 cents of the tonic"},
        {"desc\n2\n-4800.5\n2/1\n", "x.scl:3: a pitch must lie within 4800 cents of the tonic"},
        {"desc\n1\n4800.01\n", "x.scl:3: a pitch must lie within 4800 cents of the tonic"},
        {"desc\n1\n1000000000000000000000/1\n", "x.scl:3: a pitch must lie within 4800 cents of the tonic"},
        {"desc\r\n2\r\n!c\r\n3/2\r\nabc\r\n", "x.scl:5: 'abc' is not a ratio of two positive whole numbers"},
    };
    for (const Case& c : cases) {
        ScalaScale scale;
        scale.description = "kept";
        std::string error;
        EXPECT_FALSE(ParseScala(c.text, "x.scl", &scale, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(scale.description, "kept");
        EXPECT_TRUE(scale.cents.empty());
    }
    ScalaScale scale;
    std::string error;
    EXPECT_FALSE(LoadScala(Data("bad_pitch.scl"), &scale, &error));
    EXPECT_EQ(error, Data("bad_pitch.scl") + ":5: '3/0' is not a ratio of two positive whole numbers");
    EXPECT_FALSE(LoadScala(Data("short.scl"), &scale, &error));
    EXPECT_EQ(error, Data("short.scl") + ":4: expected 4 pitches, found 2");
    EXPECT_FALSE(LoadScala(Data("missing.scl"), &scale, &error));
    EXPECT_EQ(error, Data("missing.scl") + ": No such file or directory");
}

// The limits themselves are scales: a one-cent period and four octaves.
TEST(Scala, PeriodsFromOneCentToFourOctavesLoad) {
    for (const char* text : {"desc\n1\n1.0\n", "desc\n1\n4800.0\n", "desc\n1\n16/1\n",
                             "desc\n2\n-4800.0\n2/1\n"}) {
        ScalaScale scale;
        std::string error;
        EXPECT_TRUE(ParseScala(text, "x.scl", &scale, &error)) << text << ": " << error;
    }
}

// Anything but a regular file is refused unopened: a FIFO would block the
// open for ever, a directory reads as nothing. A symlink to a scale is one.
TEST(Scala, OnlyARegularFileIsRead) {
    ScratchDir dir;
    const std::string fifo = dir.File("fifo.scl");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.scl");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ScalaScale scale;
    KeyboardMapping mapping;
    std::string error;
    EXPECT_FALSE(LoadScala(fifo, &scale, &error));
    EXPECT_EQ(error, fifo + ": not a regular file");
    EXPECT_FALSE(LoadKeyboardMapping(fifo, 5, &mapping, &error));
    EXPECT_EQ(error, fifo + ": not a regular file");
    EXPECT_FALSE(LoadScala(folder, &scale, &error));
    EXPECT_EQ(error, folder + ": not a regular file");
    const std::string link = dir.File("link.scl");
    ASSERT_EQ(symlink(Data("five.scl").c_str(), link.c_str()), 0);
    EXPECT_TRUE(LoadScala(link, &scale, &error)) << error;
}

TEST(Scala, RefusesAnOversizedFileUnparsed) {
    const std::string path = ::testing::TempDir() + "/huge.scl";
    {
        std::ofstream out(path);
        out << "huge\n1\n2/1\n" << std::string(kScalaMaxBytes, '!');
    }
    ScalaScale scale;
    std::string error;
    EXPECT_FALSE(LoadScala(path, &scale, &error));
    EXPECT_EQ(error, path + ": larger than 1024 KiB, not a scale");
}

TEST(Scala, KeyboardMappingTakesLinearMapsOnly) {
    KeyboardMapping m;
    std::string error;
    ASSERT_TRUE(LoadKeyboardMapping(Data("werck3.kbm"), 12, &m, &error)) << error;
    EXPECT_EQ(m.middleNote, 60);
    EXPECT_EQ(m.referenceNote, 69);
    EXPECT_DOUBLE_EQ(m.referenceHz, 415.0);
    ASSERT_TRUE(LoadKeyboardMapping(Data("five_a.kbm"), 5, &m, &error)) << error;
    EXPECT_EQ(m.middleNote, 57);
    EXPECT_DOUBLE_EQ(m.referenceHz, 220.0);

    KeyboardMapping kept;
    EXPECT_FALSE(LoadKeyboardMapping(Data("skip.kbm"), 12, &kept, &error));
    EXPECT_EQ(error, Data("skip.kbm") + ":9: only a linear mapping (key 1 on degree 1) is supported");
    EXPECT_FALSE(LoadKeyboardMapping(Data("werck3.kbm"), 5, &kept, &error));
    EXPECT_EQ(error, Data("werck3.kbm") + ":1: the map size and octave degree must equal the scale's 5 pitches");
    EXPECT_FALSE(ParseKeyboardMapping("0\n0\n127\n60\n69\n-440\n12\n", "k.kbm", 12, &kept, &error));
    EXPECT_EQ(error, "k.kbm:6: the reference frequency is not valid");
    EXPECT_FALSE(ParseKeyboardMapping("0\n0\n127\n60\n", "k.kbm", 12, &kept, &error));
    EXPECT_EQ(error, "k.kbm:4: the reference note is missing");
    EXPECT_EQ(kept.middleNote, 60);  // untouched defaults
    EXPECT_DOUBLE_EQ(kept.referenceHz, 440.0);
}

}  // namespace
}  // namespace qx
