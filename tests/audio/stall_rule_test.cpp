// The stall rule: patience for a fresh capture, the half-second stall once
// samples flowed, the back-off between restarts, and when silence is said.
#include "audio/stall_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace qx {
namespace {

using Step = StallRule::Step;

// One event of a run: at `ms`, either a failed poll (with `delivered`) that
// must give `step`, or a frame heard, or the open that a kReopen asks for.
enum class Event { kPoll, kHeard, kReopened };
struct Row {
    uint32_t ms;
    Event event;
    bool delivered;
    Step step;
    bool silent;
};

void Play(StallRule& rule, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "at " << r.ms << " ms");
        if (r.event == Event::kHeard) {
            rule.Heard(r.ms);
        } else if (r.event == Event::kReopened) {
            rule.Opened(r.ms, false);
        } else {
            EXPECT_EQ(rule.Poll(r.ms, r.delivered), r.step);
        }
        EXPECT_EQ(rule.Silent(r.ms), r.silent);
    }
}

// Opened at 1000 ms (tick counts need not start at zero).
TEST(StallRule, AFreshCaptureHasThreeSecondsForItsFirstSamples) {
    StallRule rule;
    rule.Opened(1000, true);
    Play(rule, {
        {1500, Event::kPoll, false, Step::kWait, false},   // the old 500 ms rule would restart here
        {2800, Event::kPoll, false, Step::kWait, false},
        {2900, Event::kPoll, true, Step::kWait, false},    // first samples after 1.9 s: no frame yet
        {3300, Event::kPoll, true, Step::kWait, false},    // the stall clock runs from them
        {3350, Event::kHeard, false, Step::kWait, false},
        {3800, Event::kPoll, true, Step::kWait, false},
        {3851, Event::kPoll, true, Step::kRestart, false},  // 501 ms without a frame
    });
    EXPECT_EQ(rule.Restarts(), 1);
}

// Never a sample: silence said at 3 s, restarts spaced by 3 s of patience
// after each reopen plus a back-off of 1, 2, 4, then at most 8 s.
TEST(StallRule, ASilentCaptureIsSaidAndRestartedWithBackOff) {
    StallRule rule;
    rule.Opened(0, true);
    Play(rule, {
        {2999, Event::kPoll, false, Step::kWait, false},
        {3000, Event::kPoll, false, Step::kRestart, true},
        {3999, Event::kPoll, false, Step::kWait, true},    // closed: 1 s of back-off
        {4000, Event::kPoll, false, Step::kReopen, true},
        {4000, Event::kReopened, false, Step::kWait, true},
        {6999, Event::kPoll, false, Step::kWait, true},    // a reopen has its own 3 s
        {7000, Event::kPoll, false, Step::kRestart, true},
        {8999, Event::kPoll, false, Step::kWait, true},    // 2 s
        {9000, Event::kPoll, false, Step::kReopen, true},
        {9000, Event::kReopened, false, Step::kWait, true},
        {12000, Event::kPoll, false, Step::kRestart, true},
        {15999, Event::kPoll, false, Step::kWait, true},   // 4 s
        {16000, Event::kPoll, false, Step::kReopen, true},
        {16000, Event::kReopened, false, Step::kWait, true},
        {19000, Event::kPoll, false, Step::kRestart, true},
    });
    EXPECT_EQ(rule.BackoffMs(), 8000u);
    for (int i = 0; i < 5; ++i) {
        rule.Opened(0, false);
        rule.Poll(3000, false);
    }
    EXPECT_EQ(rule.BackoffMs(), 8000u);  // at most 8 s, however many
}

// A frame starts the back-off over; a fresh open (another device, the end
// of a rest) measures the silence afresh.
TEST(StallRule, AFrameOrAFreshOpenStartsOver) {
    StallRule rule;
    rule.Opened(0, true);
    Play(rule, {
        {3000, Event::kPoll, false, Step::kRestart, true},
        {4000, Event::kPoll, false, Step::kReopen, true},
        {4000, Event::kReopened, false, Step::kWait, true},
        {5200, Event::kPoll, true, Step::kWait, false},   // samples again: silence no longer said
        {5300, Event::kHeard, false, Step::kWait, false},
        {5801, Event::kPoll, true, Step::kRestart, false},
        {6801, Event::kPoll, false, Step::kReopen, false},  // 1 s again, not 2
    });
    rule.Opened(6801, false);
    EXPECT_EQ(rule.Poll(9801, false), Step::kRestart);
    EXPECT_TRUE(rule.Silent(9801));  // nothing for 4.5 s
    rule.Opened(10000, true);
    EXPECT_FALSE(rule.Silent(10000));
    EXPECT_EQ(rule.Restarts(), 0);
    EXPECT_EQ(rule.Poll(12999, false), Step::kWait);
    EXPECT_TRUE(rule.Silent(13000));
}

// The tick count wraps after 49.7 days; differences stay right.
TEST(StallRule, TheTickCountsWrap) {
    StallRule rule;
    const uint32_t start = 0xFFFFFFFFu - 1000u;
    rule.Opened(start, true);
    EXPECT_EQ(rule.Poll(start + 2999u, false), Step::kWait);
    EXPECT_EQ(rule.Poll(start + 3000u, false), Step::kRestart);
}

}  // namespace
}  // namespace qx
