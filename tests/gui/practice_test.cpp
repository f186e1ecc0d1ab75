// The practice tools live: the Trace view in a real window, the feed read
// back from the tuner's stdout, the session log, and a feed nobody reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "program.h"
#include "render/picture_geometry.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr uint16_t kTraceBand = 0x0200;
constexpr uint16_t kOrangeLine = 0xFD20;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// The number after "key": in a JSON line; NaN when missing or null.
double Field(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return NAN;
    const char* p = line.c_str() + at + key.size() + 3;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    return end == p ? NAN : v;
}

// A reading's line: its keys in order, the note A4 against 440 Hz.
bool IsReading(const std::string& l) {
    size_t at = 0;
    for (const char* key : {"{\"t\":", ",\"hz\":", ",\"note\":\"A4\",\"cents\":", ",\"target_hz\":440.0000,\"level_db\":"}) {
        const size_t found = l.find(key, at);
        if (found == std::string::npos || (at == 0 && found != 0)) return false;
        at = found + std::strlen(key);
    }
    return l.back() == '}' && l.find('"', at) == std::string::npos;
}

// "YYYY-MM-DDTHH:MM:SS\t" at the start.
bool IsDated(const std::string& l) {
    const char* shape = "dddd-dd-ddTdd:dd:dd\t";
    for (size_t i = 0; shape[i] != '\0'; ++i) {
        if (i >= l.size()) return false;
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(l[i])) : l[i] != shape[i]) return false;
    }
    return true;
}

class Practice : public ::testing::Test {
protected:
    ScratchDir dir_;
    Program program_{dir_};
};

TEST_F(Practice, TraceViewFeedAndLogFromTheMicrophone) {
    // Three seconds of A4 seven cents sharp, then the silence after it.
    WriteRawTone(dir_.File("mic.raw"), 440.0 * std::pow(2.0, 7.0 / 1200.0), 3.0);
    const std::string out = dir_.File("feed.jsonl");
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    program_.SetStdoutFd(fd);
    const std::string log = dir_.File("session.tsv");
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1", "--view", "trace", "--feed", "--stats", "--log", log}))
        << program_.Stderr();
    close(fd);
    // The trace: the band shaded and the line 7 cents up, 12 rows above
    // the centre row 122 (88 rows to 50 cents), just outside the band.
    RgbPicture shot;
    EXPECT_TRUE(program_.ShotUntil([](const RgbPicture& s) {
        int band = 0, line = 0;
        for (int x = 24; x < 236; ++x) {
            band += s.Rgb565At(x, 118) == kTraceBand;
            for (int y = 108; y <= 112; ++y) line += s.Rgb565At(x, y) == kOrangeLine;
        }
        return band > 50 && line > 20;
    }, &shot, 8000)) << program_.Stderr();
    // The note ends with the tone: its figures under the trace.
    EXPECT_TRUE(program_.ShotUntil([](const RgbPicture& s) {
        int yellow = 0;
        for (int y = 213; y < 231; ++y) {
            for (int x = 0; x < 240; ++x) yellow += s.Rgb565At(x, y) == 0xFFE0;
        }
        return yellow > 60;
    }, nullptr, 8000));
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 0);

    const std::vector<std::string> lines = Lines(Slurp(out));
    ASSERT_GT(lines.size(), 40u);
    int readings = 0, notes = 0;
    double last = -1.0;
    for (const std::string& l : lines) {
        if (l.find("\"event\":\"note\"") != std::string::npos) {
            ++notes;
            EXPECT_NEAR(Field(l, "mean_cents"), 7.0, 0.3) << l;
            EXPECT_NE(l.find("\"vibrato_hz\":null"), std::string::npos) << l;
            continue;
        }
        ASSERT_TRUE(IsReading(l)) << l;
        ++readings;
        EXPECT_GT(Field(l, "t"), last);
        last = Field(l, "t");
        EXPECT_LT(Field(l, "level_db"), 0.0);
    }
    EXPECT_EQ(notes, 1);
    EXPECT_GT(readings, 40);
    EXPECT_NEAR(Field(lines[lines.size() / 3], "cents"), 7.0, 0.5);
    EXPECT_NE(program_.Stderr().find("feed lines sent"), std::string::npos);
    EXPECT_NE(program_.Stderr().find("lost 0"), std::string::npos) << program_.Stderr();

    const std::vector<std::string> logged = Lines(Slurp(log));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "date\tstart\tend\tnote\tmean_cents\tspread_cents\tsettle_ms\tvibrato_hz\tvibrato_cents");
    EXPECT_TRUE(IsDated(logged[1])) << logged[1];
    const size_t a4 = logged[1].find("\tA4\t");
    ASSERT_NE(a4, std::string::npos) << logged[1];
    EXPECT_NEAR(std::stod(logged[1].substr(a4 + 4)), 7.0, 0.3) << logged[1];
}

TEST_F(Practice, AFeedNobodyReadsLosesLinesWithoutSlowingTheTuner) {
    // A recording longer than the run; a pipe of one page that is never read.
    std::vector<float> tone(static_cast<size_t>(30 * 11025));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 330.0 * i / 11025.0));
    ASSERT_TRUE(WriteWav(dir_.File("tone.wav"), 11025, 1, tone));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    program_.SetStdoutFd(fds[1]);
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1", "--input", dir_.File("tone.wav"), "--feed", "--stats"}))
        << program_.Stderr();
    close(fds[1]);
    // The pipe fills in two seconds, the ring in twelve more.
    const auto start = std::chrono::steady_clock::now();
    SleepMs(17000);
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(8000), 0) << "a full pipe held the tuner's exit";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    const std::string err = program_.Stderr();
    long analysed = -1, shown = -1, dropped = -1, sent = -1, lost = -1;
    const size_t stats = err.find("frames analysed ");
    ASSERT_NE(stats, std::string::npos) << err;
    ASSERT_EQ(std::sscanf(err.c_str() + stats, "frames analysed %ld, pictures shown %ld, frames dropped %ld", &analysed,
                          &shown, &dropped),
              3)
        << err;
    // Every frame of the time it ran was analysed as it came, none dropped.
    EXPECT_GT(analysed, 0.9 * (seconds - 1.0) * 11025.0 / 1024.0) << err;
    EXPECT_EQ(dropped, 0);
    const size_t feed = err.find("feed lines sent ");
    ASSERT_NE(feed, std::string::npos) << err;
    ASSERT_EQ(std::sscanf(err.c_str() + feed, "feed lines sent %ld, lost %ld", &sent, &lost), 2) << err;
    EXPECT_GT(lost, 20) << err;
}

TEST_F(Practice, ALogThatCannotBeWrittenIsSaidOnceAndTheTunerRuns) {
    WriteRawTone(dir_.File("mic.raw"), 440.0, 2.0);
    ASSERT_TRUE(program_.StartWithWindow({"--scale", "1", "--log", dir_.File("no/such/dir/log.tsv")}))
        << program_.Stderr();
    EXPECT_TRUE(program_.StderrHas("cannot open the session log"));
    SleepMs(2500);
    EXPECT_TRUE(program_.Running());
    program_.Signal(SIGTERM);
    EXPECT_EQ(program_.Wait(), 0);
    const std::string err = program_.Stderr();
    EXPECT_EQ(err.find("session log"), err.rfind("session log")) << err;
}

}  // namespace
}  // namespace qx
