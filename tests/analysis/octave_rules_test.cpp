// Each octave rule decides readings of the recording that showed why it is there (--analyze --explain).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "analysis/octave_rule.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

struct RuleCase {
    OctaveRule rule;
    const char* fixture;  // under tests/data/
    int atLeast;          // readings (or spectra left without one) it decides there
};

// The excerpt in which each rule acts; docs/octave-rules.md tells what it
// caught there.
const RuleCase kCases[] = {
    {OctaveRule::kLowerFundamental, "instruments/contrabass-e1.flac", 6},
    {OctaveRule::kRebuilt, "instruments/acoustic-bass-b0.flac", 2},
    {OctaveRule::kCarried, "instruments/finger-bass-b0.flac", 3},
    {OctaveRule::kLowerUnconfirmed, "instruments/choir-c3.flac", 2},
    {OctaveRule::kLowerOctave, "golden/excerpts/french-horn-b1-noisy.flac", 1},
    {OctaveRule::kTwicePeriod, "instruments/piano-d1.flac", 10},
    {OctaveRule::kFourTimesPeriod, "instruments/piano-d1.flac", 4},
    {OctaveRule::kOnsetDoubt, "instruments/bassoon-as3.flac", 2},
    {OctaveRule::kWithheldOctave, "instruments/church-organ-f2.flac", 1},
    {OctaveRule::kNoise, "instruments/steel-guitar-e2-noisy.flac", 20},
    {OctaveRule::kSparseOnset, "instruments/acoustic-bass-d2.flac", 1},
    {OctaveRule::kTimed, "instruments/acoustic-bass-b0-freepats.flac", 10},
    {OctaveRule::kStretched, "golden/excerpts/electric-guitar-g3.flac", 9},
    {OctaveRule::kDropoutOctave, "golden/excerpts/nylon-guitar-ds5-noisy-long.flac", 2},
    {OctaveRule::kSettledFraction, "instruments/nylon-guitar-c4.flac", 5},
    {OctaveRule::kNearOctave, "instruments/choir-as2.flac", 1},
    {OctaveRule::kFoldRelease, "instruments/flute-gs5.flac", 1},
    {OctaveRule::kSettleRestart, "golden/excerpts/sine-g2-flat.flac", 1},
    {OctaveRule::kSettleScoop, "instruments/tenor-sax-e4.flac", 3},
    {OctaveRule::kOnsetPeriod, "golden/excerpts/electric-guitar-g3.flac", 1},
};

// The rule of each line of --explain output: the last field of a reading,
// or of a comment line for a spectrum left without one.
int Decided(const std::string& tsv, const std::string& rule) {
    std::stringstream lines(tsv);
    std::string line;
    std::getline(lines, line);  // header
    int n = 0;
    while (std::getline(lines, line)) n += line.substr(line.rfind('\t') + 1) == rule;
    return n;
}

std::string Analyze(const std::string& fixture, const std::string& options) {
    ScratchDir dir;
    const Outcome r = RunBinary(dir, "--analyze " + Quoted(std::string(QX_TEST_DATA_DIR) + "/" + fixture) + options);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

class OctaveRuleFixture : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OctaveRuleFixture, DecidesReadingsOfItsFixture) {
    const RuleCase& c = GetParam();
    EXPECT_GE(Decided(Analyze(c.fixture, " --explain"), OctaveRuleName(c.rule)), c.atLeast) << c.fixture;
}

std::string RuleTestName(const ::testing::TestParamInfo<RuleCase>& info) {
    std::string name = OctaveRuleName(info.param.rule);
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRule, OctaveRuleFixture, ::testing::ValuesIn(kCases), RuleTestName);

TEST(OctaveRuleTable, EveryRuleHasAFixture) {
    for (int i = 1; i < kOctaveRuleCount; ++i) {
        bool found = false;
        for (const RuleCase& c : kCases) found = found || static_cast<int>(c.rule) == i;
        EXPECT_TRUE(found) << OctaveRuleName(static_cast<OctaveRule>(i));
    }
}

// The column explains and changes nothing: without it and its comment
// lines the output is the plain one; the classic chain has no rules.
TEST(OctaveRuleTable, ExplainAddsOnlyTheColumn) {
    const char* fixture = "instruments/finger-bass-b0.flac";
    std::stringstream explained(Analyze(fixture, " --explain"));
    std::string stripped, line;
    std::getline(explained, line);
    EXPECT_EQ(line, "time\tfrequency\tnote\tcents\trule");
    stripped = "time\tfrequency\tnote\tcents\n";
    while (std::getline(explained, line)) {
        if (line.rfind("# ", 0) == 0) continue;
        stripped += line.substr(0, line.rfind('\t')) + "\n";
    }
    EXPECT_EQ(stripped, Analyze(fixture, ""));

    const std::string classic = Analyze(fixture, " --classic --explain");
    std::stringstream lines(classic);
    std::getline(lines, line);
    int readings = 0;
    while (std::getline(lines, line)) {
        ++readings;
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), "designed") << line;
    }
    EXPECT_GT(readings, 5);
}

}  // namespace
}  // namespace qx
