// Error reports: the text and caption, the headless path to stderr, and the
// capture module's resume failure reaching the error box.
#include "app/message_box.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "audio/sndin.h"
#include "audio/test_wave_in.h"

namespace qx {
namespace {

// Offscreen video has no display to show a box on: the report must come out
// on stderr at once, even under a virtual X server.
class HeadlessBox : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};

TEST_F(HeadlessBox, ReportErrorShowsMessageBlankLineAndCode) {
    struct Case {
        const char* message;
        int32_t code;
        const char* stderrText;
    };
    const Case cases[] = {
        {"waveIn resume failed", 5, "Error: waveIn resume failed\n\nCode = 5\n"},
        {"Cannot allocate enough memory.\n\nPlease quit some program and try again", 5,
         "Error: Cannot allocate enough memory.\n\nPlease quit some program and try again"
         "\n\nCode = 5\n"},
        {"", -2147483647 - 1, "Error: \n\nCode = -2147483648\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ReportError(c.message, c.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    }
}

// A start-up failure keeps its report and adds what to do, after the code.
TEST_F(HeadlessBox, AStartUpFailureAddsWhatToDoAfterTheCode) {
    const struct {
        const char* message;
        int32_t code;
        const char* advice;
        const char* stderrText;
    } cases[] = {
        {"Audio Input not available.\n\nQuillorax cannot start without Audio input.", 7, kNoCaptureAdvice,
         "Error: Audio Input not available.\n\nQuillorax cannot start without Audio input.\n\nCode = 7"
         "\n\nNo microphone was found: connect one, or choose another in Input.\n"},
        {"Audio output not available.\n\nTone Generation Feature disabled.", 1, kNoOutputAdvice,
         "Error: Audio output not available.\n\nTone Generation Feature disabled.\n\nCode = 1"
         "\n\nNo loudspeaker was found: the tuner works, but the notes you click are not heard.\n"},
        {"waveIn resume failed", 5, "", "Error: waveIn resume failed\n\nCode = 5\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        ReportError(c.message, c.code, c.advice);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    }
}

TEST_F(HeadlessBox, ALongMessageIsCutToTheReportBuffer) {
    const std::string message(500, 'x');
    testing::internal::CaptureStderr();
    ReportError(message.c_str(), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + std::string(199, 'x') + "\n");
}

TEST_F(HeadlessBox, ShowMessageUsesTheCaptionAsGiven) {
    testing::internal::CaptureStderr();
    ShowMessage("Info", "Guitar\nE A D G B E");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: Guitar\nE A D G B E\n");
}

// The application connects capture's error report to the error box.
TEST(ThreadedResumeReport, ReachesTheErrorBoxOnce) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TestWaveIn wave;
    Sndin::UseWaveIn(&wave);
    Sndin::SetErrorReport(ReportError);
    ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
    Sndin::Suspend();
    wave.openResults = {kWaveInNoMemory};
    testing::internal::CaptureStderr();
    Sndin::Resume();
    Sndin::Resume();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: waveIn resume failed\n\nCode = 5\n");
    Sndin::Close();
    Sndin::SetErrorReport(nullptr);
    Sndin::UseWaveIn(nullptr);
}

}  // namespace
}  // namespace qx
