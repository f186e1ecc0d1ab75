// Single instance: a second start (another object or another process) is
// refused and asks the first to raise its window.
#include "os/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/scratch_files.h"

namespace qx {
namespace {

TEST(SingleInstance, ASecondStartIsRefusedAndRaisesTheFirst) {
    ScratchDir dir;
    SingleInstance first("qx", dir.Path());
    std::ofstream(first.SocketPath()) << "left by a crashed run";  // a stale socket file
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(first.PollRaise()) << "nobody asked yet";

    {
        SingleInstance second("qx", dir.Path());
        EXPECT_FALSE(second.Acquire());
        EXPECT_FALSE(second.Held());
    }
    EXPECT_TRUE(first.PollRaise());
    EXPECT_FALSE(first.PollRaise()) << "one request, one raise";

    // The same from another process, twice before the first looks: one raise.
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SingleInstance other("qx", dir.Path());
            _exit(other.Acquire() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(first.PollRaise());
    EXPECT_FALSE(first.PollRaise());

    // Once the first has gone, the next start is the first again.
    first.Release();
    SingleInstance third("qx", dir.Path());
    EXPECT_TRUE(third.Acquire());
}

TEST(SingleInstance, TheTempDirectoryNamesCarryTheUserId) {
    const std::string uid = std::to_string(getuid());
    SingleInstance shared("qx", "/some/tmp");
    EXPECT_EQ(shared.LockPath(), "/some/tmp/qx-" + uid + ".lock");
    EXPECT_EQ(shared.SocketPath(), "/some/tmp/qx-" + uid + ".sock");
}

}  // namespace
}  // namespace qx
