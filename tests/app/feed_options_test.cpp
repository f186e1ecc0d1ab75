// The feed's and the log's options on the command line: bad values end at once, with one line.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace {

TEST(FeedOptions, BadValuesExitTwoWithOneLine) {
    qx::ScratchDir dir;
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--osc", "--osc needs HOST:PORT"},
        {"--osc localhost", "--osc needs HOST:PORT with a port from 1 to 65535, such as 127.0.0.1:9000, not 'localhost'"},
        {"--osc localhost:99999", "not 'localhost:99999'"},
        {"--osc 'a b:9'", "not 'a b:9'"},
        {"--osc no-such-host.invalid:9000", "--osc no-such-host.invalid:9000: cannot resolve no-such-host.invalid"},
        {"--log", "--log needs a FILE"},
    };
    for (const auto& c : cases) {
        // No display and no window: the options are judged before either.
        const qx::Outcome o = qx::RunBinary(dir, c.args, "env -u DISPLAY XDG_RUNTIME_DIR=" + dir.Path());
        EXPECT_EQ(o.code, 2) << c.args << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << ": " << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << c.args << ": " << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

}  // namespace
