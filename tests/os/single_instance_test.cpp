// Single instance: a second start (another process) is refused and asks the
// first to raise its window; a start that cannot hand over learns why.
#include "os/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_files.h"

namespace qx {
namespace {

using Result = SingleInstance::Result;

// Runs Acquire in a child process while `poll` runs here until the child
// has ended; the child's result.
Result AcquireInAnotherProcess(const std::string& dir, const std::function<void()>& poll = [] {}) {
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance other("qx", dir);
        _exit(static_cast<int>(other.Acquire()));
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return static_cast<Result>(WEXITSTATUS(status));
}

TEST(SingleInstance, ASecondStartIsRefusedAndRaisesTheFirst) {
    ScratchDir dir;
    SingleInstance first("qx", dir.Path());
    std::ofstream(first.SocketPath()) << "left by a crashed run";  // a stale socket file
    ASSERT_EQ(first.Acquire(), Result::kFirst);
    EXPECT_FALSE(first.PollRaise()) << "nobody asked yet";

    int raises = 0;
    EXPECT_EQ(AcquireInAnotherProcess(dir.Path(), [&] { raises += first.PollRaise(); }), Result::kRaised);
    EXPECT_EQ(raises, 1);
    EXPECT_FALSE(first.PollRaise()) << "one request, one raise";

    // Once the first has gone, the next start is the first again.
    first.Release();
    EXPECT_EQ(AcquireInAnotherProcess(dir.Path()), Result::kFirst);
}

// A later start's words reach the first one's handler whole (spaces, an
// empty word, bytes beyond ASCII), and the handler's answer comes back: ""
// is a raise that took the words, a reason is a refusal with that reason.
TEST(SingleInstance, ALaterStartsWordsReachTheFirstAndItsAnswerComesBack) {
    ScratchDir dir;
    SingleInstance first("qx", dir.Path());
    ASSERT_EQ(first.Acquire(), Result::kFirst);
    std::vector<std::vector<std::string>> heard;
    std::string reply;
    first.SetWordsHandler([&](const std::vector<std::string>& words) {
        heard.push_back(words);
        return reply;
    });
    const std::vector<std::string> words = {"--a4", "415", "--scala", "/tmp/my scale.scl", "", "--names", "solf\xc3\xa8ge"};
    // The child's result and, after a NUL, its Error() message, through a pipe.
    const auto handOver = [&](const std::vector<std::string>& sent, std::string* message) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            SingleInstance other("qx", dir.Path());
            const Result r = other.Acquire(sent);
            const std::string text = other.Error().Message();
            (void)!write(fds[1], text.data(), text.size());
            _exit(static_cast<int>(r));
        }
        close(fds[1]);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            first.PollRaise();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        close(fds[0]);
        *message = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
        return static_cast<Result>(WEXITSTATUS(status));
    };
    std::string message;
    EXPECT_EQ(handOver(words, &message), Result::kRaised);
    EXPECT_EQ(message, "");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], words);

    reply = "--lock needs a note the tuner can show";
    EXPECT_EQ(handOver({"--lock", "X9"}, &message), Result::kRefused);
    EXPECT_EQ(message, reply);
    ASSERT_EQ(heard.size(), 2u);

    // No words: a plain raise, the handler not asked.
    EXPECT_EQ(handOver({}, &message), Result::kRaised);
    EXPECT_EQ(heard.size(), 2u);
}

// A start that finds the lock taken but cannot hand over says why: the
// holder does not answer (stopped with Ctrl+Z: it never polls), or the lock
// file is not this user's (another user made the name first, as anyone can
// in a shared temp dir, and holds a lock on it; or a link sits there).
TEST(SingleInstance, AStartThatCannotHandOverLearnsWhy) {
    {
        SCOPED_TRACE("the holder does not answer");
        ScratchDir dir;
        SingleInstance first("qx", dir.Path());
        ASSERT_EQ(first.Acquire(), Result::kFirst);
        EXPECT_EQ(AcquireInAnotherProcess(dir.Path()), Result::kNotAnswering);
    }
    {
        SCOPED_TRACE("a symbolic link in the lock's place");
        ScratchDir dir;
        const SingleInstance probe("qx", dir.Path());
        ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), probe.LockPath().c_str()), 0);
        EXPECT_EQ(AcquireInAnotherProcess(dir.Path()), Result::kForeignLock);
    }
    if (geteuid() != 0) GTEST_SKIP() << "another user's side needs the superuser to become one";
    SCOPED_TRACE("another user's lock file");
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);  // a shared temp dir
    const SingleInstance probe("qx", dir.Path());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = open(probe.LockPath().c_str(), O_RDWR | O_CREAT, 0666);
        fchmod(fd, 0666);
        // Both kinds of lock, whichever a tuner would try.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        const char byte = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(AcquireInAnotherProcess(dir.Path()), Result::kForeignLock);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

// A refusal says what it found, not always "another user": a symbolic link
// in the lock's place, or a directory this user may not write.
TEST(SingleInstance, ARefusalSaysWhatItFound) {
    {
        ScratchDir dir;
        SingleInstance probe("qx", dir.Path());
        ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), probe.LockPath().c_str()), 0);
        EXPECT_EQ(probe.Acquire(), Result::kForeignLock);
        EXPECT_EQ(probe.Error().Message(),
                  "the lock file " + probe.LockPath() + " is a symbolic link; remove it or set XDG_RUNTIME_DIR");
    }
    // A directory of another user's (root's, seen by nobody), or one
    // without write permission for an ordinary user.
    ScratchDir dir;
    const bool root = geteuid() == 0;
    if (!root) {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
    }
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        SingleInstance other("qx", dir.Path());
        const bool refused = other.Acquire() == Result::kForeignLock;
        const std::string message = other.Error().Message();
        (void)!write(said[1], message.data(), message.size());
        _exit(refused ? 0 : 1);
    }
    close(said[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    char text[512] = {};
    (void)!read(said[0], text, sizeof text - 1);
    close(said[0]);
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(std::string(text).rfind("the directory " + dir.Path() + " of the lock file ", 0), 0u) << text;
    EXPECT_NE(std::string(text).find(" cannot be used (Permission denied); set XDG_RUNTIME_DIR"),
              std::string::npos)
        << text;
}

// A first instance that cannot listen runs, and says why no later start
// will raise it: a socket path too long for an address, or a name that a
// directory holds.
TEST(SingleInstance, AFirstThatCannotListenSaysSo) {
    {
        ScratchDir dir;
        const std::string deep = dir.File(std::string(120, 'd'));
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
        SingleInstance first("qx", deep);
        ASSERT_EQ(first.Acquire(), Result::kFirst);
        EXPECT_EQ(first.Warning().Message(), "the socket path " + first.SocketPath() +
                                                 " is longer than 107 bytes; a second start cannot raise this window");
    }
    ScratchDir dir;
    SingleInstance first("qx", dir.Path());
    ASSERT_EQ(mkdir(first.SocketPath().c_str(), 0700), 0);
    ASSERT_EQ(first.Acquire(), Result::kFirst);
    EXPECT_EQ(first.Warning().Message(), "cannot listen on " + first.SocketPath() +
                                             " (Address already in use); a second start cannot raise this window");
    first.Release();
    rmdir(first.SocketPath().c_str());
    ASSERT_EQ(first.Acquire(), Result::kFirst);
    EXPECT_TRUE(first.Warning().IsOk()) << first.Warning().Message();
}

// SDL draws an X11 message box in a forked child. When the tuner is killed
// with a box open, that child lives on; it must not keep the lock.
TEST(SingleInstance, AForkedChildDoesNotKeepTheLock) {
    ScratchDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t tuner = fork();
    ASSERT_GE(tuner, 0);
    if (tuner == 0) {
        SingleInstance first("qx", dir.Path());
        if (first.Acquire() != Result::kFirst) _exit(1);
        const pid_t box = fork();
        if (box == 0) {
            pause();
            _exit(0);
        }
        (void)!write(fds[1], &box, sizeof box);
        _exit(0);  // killed, as it were: no Release
    }
    pid_t box = 0;
    ASSERT_EQ(read(fds[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
    int status = 0;
    ASSERT_EQ(waitpid(tuner, &status, 0), tuner);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(kill(box, 0), 0) << "the box's process still runs";
    EXPECT_EQ(AcquireInAnotherProcess(dir.Path()), Result::kFirst);
    kill(box, SIGKILL);
    close(fds[0]);
    close(fds[1]);
}

TEST(SingleInstance, TheTempDirectoryNamesCarryTheUserId) {
    const std::string uid = std::to_string(getuid());
    SingleInstance shared("qx", "/some/tmp");
    EXPECT_EQ(shared.LockPath(), "/some/tmp/qx-" + uid + ".lock");
    EXPECT_EQ(shared.SocketPath(), "/some/tmp/qx-" + uid + ".sock");
}

}  // namespace
}  // namespace qx
