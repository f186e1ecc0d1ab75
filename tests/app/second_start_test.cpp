// What a later start hands over: its words, with the Scala files' paths
// made absolute, and the options only a first start takes, named.
#include "app/second_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx {
namespace {

TEST(SecondStart, ScalaPathsAreMadeAbsoluteAndTheRestStaysAsGiven) {
    const std::string cwd = std::filesystem::current_path().string();
    const std::vector<std::string> given = {"--scala", "my scale.scl", "--kbm", "/abs/map.kbm",
                                            "--a4", "415", "--names", "german"};
    const std::vector<std::string> sent = HandOverWords(given);
    ASSERT_EQ(sent.size(), given.size());
    EXPECT_EQ(sent[1], cwd + "/my scale.scl");
    EXPECT_EQ(sent[3], "/abs/map.kbm");
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 4, sent.end()),
              std::vector<std::string>(given.begin() + 4, given.end()));
    EXPECT_EQ(HandOverWords({"--scala"}), std::vector<std::string>{"--scala"}) << "no value: the parser says so";
}

TEST(SecondStart, TheOptionsOnlyAFirstStartTakesAreNamed) {
    TunerOptions options;
    EXPECT_EQ(FirstStartOnlyOptions(options), "");
    options.scale = 3;
    EXPECT_EQ(FirstStartOnlyOptions(options), "--scale");
    options.input = "take.wav";
    EXPECT_EQ(FirstStartOnlyOptions(options), "--input and --scale");
    options.stats = options.classic = true;
    EXPECT_EQ(FirstStartOnlyOptions(options), "--input, --scale, --stats and --classic");
    // The feed and the log belong to the start that writes them.
    TunerOptions practice;
    practice.feed = true;
    practice.osc = "127.0.0.1:9000";
    practice.log = "notes.tsv";
    EXPECT_EQ(FirstStartOnlyOptions(practice), "--feed, --osc and --log");
}

}  // namespace
}  // namespace qx
