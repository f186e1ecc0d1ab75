// `quillorax --analyze FILE --notes` on generated tones whose figures are known.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 11025;
constexpr char kHeader[] = "start\tend\tnote\tmean_cents\tspread_cents\tsettle_ms\tvibrato_hz\tvibrato_cents";

// A harmonic tone whose pitch is A4 moved by cents(t); silent where
// cents(t) is NaN.
std::vector<float> Tone(double seconds, const std::function<double(double)>& cents, double a4 = 440.0) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double c = cents(static_cast<double>(i) / kRate);
        if (std::isnan(c)) continue;
        phase += 2.0 * kPi * a4 * std::pow(2.0, c / 1200.0) / kRate;
        out[i] = static_cast<float>(0.25 * std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase));
    }
    return out;
}

std::vector<std::vector<std::string>> Table(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        std::vector<std::string> fields;
        std::stringstream l(line);
        for (std::string f; std::getline(l, f, '\t');) fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

class AnalyzeNotes : public ::testing::Test {
protected:
    // The note lines of `samples` analysed with `options`; the header checked.
    std::vector<std::vector<std::string>> Notes(const std::vector<float>& samples, const std::string& options = "") {
        const std::string wav = dir_.File("tone.wav");
        EXPECT_TRUE(qx::WriteWav(wav, kRate, 1, samples));
        const qx::Outcome o = qx::RunBinary(dir_, "--analyze " + qx::Quoted(wav) + " --notes " + options);
        EXPECT_EQ(o.code, 0) << o.err;
        auto rows = Table(o.out);
        EXPECT_FALSE(rows.empty());
        if (rows.empty()) return rows;
        std::string header;
        for (size_t i = 0; i < rows[0].size(); ++i) header += (i ? "\t" : "") + rows[0][i];
        EXPECT_EQ(header, kHeader);
        rows.erase(rows.begin());
        for (const auto& r : rows) EXPECT_EQ(r.size(), 8u);
        return rows;
    }
    qx::ScratchDir dir_;
};

double Num(const std::string& s) { return std::stod(s); }

TEST_F(AnalyzeNotes, SteadyTone) {
    const auto rows = Notes(Tone(2.0, [](double) { return 7.0; }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "A4");
    EXPECT_NEAR(Num(rows[0][3]), 7.0, 0.1);
    EXPECT_LE(Num(rows[0][4]), 0.1);
    EXPECT_EQ(rows[0][6], "nan");
    EXPECT_EQ(rows[0][7], "nan");
}

TEST_F(AnalyzeNotes, VibratoCentred) {
    const auto rows = Notes(Tone(3.0, [](double t) { return 30.0 * std::sin(2.0 * kPi * 5.5 * t); }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(Num(rows[0][6]), 5.5, 0.1);
    EXPECT_NEAR(Num(rows[0][7]), 30.0, 2.0);
    EXPECT_LE(std::fabs(Num(rows[0][3])), 5.0);  // centred
}

TEST_F(AnalyzeNotes, ArrivingSharpAndSettling) {
    // 20 cents sharp, easing onto the note over 300 ms: sung (the Singing
    // preset's estimator) and played.
    const auto tone = Tone(2.0, [](double t) { return 10.0 * (1.0 + std::cos(kPi * std::fmin(t, 0.3) / 0.3)); });
    for (const char* options : {"--singing", ""}) {
        SCOPED_TRACE(options);
        const auto rows = Notes(tone, options);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(Num(rows[0][5]), 300.0, 50.0);
        EXPECT_NEAR(Num(rows[0][3]), 0.0, 1.0);
    }
}

TEST_F(AnalyzeNotes, TwoNotesWithAGap) {
    const auto rows = Notes(Tone(2.5, [](double t) { return t > 1.0 && t < 1.5 ? NAN : 0.0; }));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LE(Num(rows[0][1]), 1.05);
    EXPECT_GE(Num(rows[1][0]), 1.45);
    EXPECT_EQ(rows[1][2], "A4");
}

TEST_F(AnalyzeNotes, FollowsTheTuningAndTransposition) {
    // A4 sounding is a written B4 on a Bb instrument; 415 Hz is A4 at A415.
    const auto bb = Notes(Tone(1.0, [](double) { return 0.0; }), "--transpose Bb");
    ASSERT_EQ(bb.size(), 1u);
    EXPECT_EQ(bb[0][2], "B4");
    const auto baroque = Notes(Tone(1.0, [](double) { return 0.0; }, 415.0), "--a4 415");
    ASSERT_EQ(baroque.size(), 1u);
    EXPECT_EQ(baroque[0][2], "A4");
    EXPECT_NEAR(Num(baroque[0][3]), 0.0, 0.2);
    // An equal-tempered E5 against Werckmeister III's E: the note's mean is
    // what each reading says.
    const auto e = Notes(Tone(1.0, [](double) { return 700.0; }), "--temperament werckmeister3");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0][2], "E5");
    const qx::Outcome readings =
        qx::RunBinary(dir_, "--analyze " + qx::Quoted(dir_.File("tone.wav")) + " --temperament werckmeister3");
    const auto lines = Table(readings.out);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_GT(std::fabs(Num(lines.back()[3])), 1.0);  // the temperament moves the target
    EXPECT_NEAR(Num(e[0][3]), Num(lines.back()[3]), 0.1);
}

TEST_F(AnalyzeNotes, SilenceGivesTheHeaderAndStrobeIsRefused) {
    EXPECT_TRUE(Notes(std::vector<float>(kRate, 0.0f)).empty());
    const std::string wav = dir_.File("tone.wav");
    const qx::Outcome o = qx::RunBinary(dir_, "--analyze " + qx::Quoted(wav) + " --notes --strobe");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("--notes"), std::string::npos) << o.err;
}

}  // namespace
