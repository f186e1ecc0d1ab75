// The settings store: where values live, exact-size loads, and saves that
// never tear or lose the previous value.
#include "os/settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr char kKey[] = "SOFTWARE\\Tarvel";
constexpr char kValue[] = "257";
constexpr size_t kSize = 104;

std::vector<unsigned char> Pattern(unsigned char seed) {
    std::vector<unsigned char> v(kSize);
    for (size_t i = 0; i < kSize; ++i) v[i] = static_cast<unsigned char>(seed + i * 7);
    return v;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Only the value itself may be in the key's directory: no temporary files.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

class SettingsStoreTest : public testing::Test {
protected:
    ScratchDir scratch;
    SettingsStore store{scratch.Path() + "/quillorax"};
    std::string Dir() const { return scratch.Path() + "/quillorax/SOFTWARE/Tarvel"; }
    std::string File() const { return Dir() + "/257"; }
};

TEST_F(SettingsStoreTest, SavedBytesComeBackFromTheFileTheKeyNames) {
    std::vector<unsigned char> loaded(kSize, 0xEE);
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize), 0) << "the key is created";
    EXPECT_TRUE(std::filesystem::is_directory(Dir()));
    EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0xEE)) << "no value: buffer untouched";

    const auto saved = Pattern(3);
    ASSERT_EQ(store.Save(kKey, kValue, saved.data(), kSize), 0);
    EXPECT_EQ(store.ValuePath(kKey, kValue), File());
    EXPECT_EQ(FileBytes(File()), saved);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize), 0);
    EXPECT_EQ(loaded, saved);

    const auto again = Pattern(90);  // a second save replaces the first
    ASSERT_EQ(store.Save(kKey, kValue, again.data(), kSize), 0);
    EXPECT_EQ(FileBytes(File()), again);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
}

TEST_F(SettingsStoreTest, AValueOfAnyOtherSizeOrKindLeavesTheBufferAlone) {
    ASSERT_EQ(store.Load(kKey, kValue, nullptr, 0), 0);  // creates the key
    const std::vector<std::vector<unsigned char>> files = {
        {},                                         // empty
        std::vector<unsigned char>(50, 0x41),       // truncated
        std::vector<unsigned char>(kSize - 1, 0x42),
        std::vector<unsigned char>(kSize + 1, 0x43),  // oversized
        std::vector<unsigned char>(4096, 0x44),
    };
    for (const auto& bytes : files) {
        WriteFile(File(), bytes);
        std::vector<unsigned char> loaded(kSize, 0);
        EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize), 0);
        EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0)) << bytes.size() << " bytes";
    }
    // A directory or a FIFO in the value's place neither loads nor hangs.
    std::filesystem::remove(File());
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    std::vector<unsigned char> loaded(kSize, 0);
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize), 0);
    std::filesystem::remove(File());
    std::filesystem::create_directory(File());
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize), 0);
    EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0));
}

// A disk that fills up in the middle of the write (here: a file size limit,
// which binds even the superuser) fails the save and keeps the old value.
TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldValueAndLeavesNoTemporaryFile) {
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto fresh = Pattern(2);
    const int result = store.Save(kKey, kValue, fresh.data(), kSize);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(result, 0);
    EXPECT_EQ(FileBytes(File()), old);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
}

// The key's directory can be read but not written. The superuser writes
// any directory, so as root the save runs in a child that has become an
// ordinary user.
TEST_F(SettingsStoreTest, ADirectoryThatCannotBeWrittenKeepsTheOldValue) {
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize), 0);
    for (const std::string& dir : {scratch.Path(), scratch.Path() + "/quillorax",
                                   scratch.Path() + "/quillorax/SOFTWARE", Dir()}) {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    const auto fresh = Pattern(2);
    int result = 0;
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            _exit(dropped ? (store.Save(kKey, kValue, fresh.data(), kSize) != 0 ? 1 : 0) : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become an ordinary user";
        result = WEXITSTATUS(status);
    } else {
        result = store.Save(kKey, kValue, fresh.data(), kSize);
    }
    for (const std::string& dir : {scratch.Path(), scratch.Path() + "/quillorax",
                                   scratch.Path() + "/quillorax/SOFTWARE", Dir()}) {
        chmod(dir.c_str(), 0700);
    }
    EXPECT_NE(result, 0) << "the save must fail";
    EXPECT_EQ(FileBytes(File()), old);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
}

TEST_F(SettingsStoreTest, KeyPathsThatLeaveTheStoreAreRefused) {
    unsigned char byte = 0;
    for (const char* key : {"..\\x", "SOFTWARE\\..\\..", "SOFTWARE\\\\Tarvel", "", "a\\.\\b"}) {
        EXPECT_EQ(store.Load(key, kValue, &byte, 1), 1) << key;
        EXPECT_NE(store.Save(key, kValue, &byte, 1), 0) << key;
    }
    for (const char* value : {"", "..", "a/b"}) {
        EXPECT_NE(store.Save(kKey, value, &byte, 1), 0) << value;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/x"));
}

TEST(SettingsStoreRoot, FollowsXdgConfigHomeElseHome) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string keepConfig = config ? config : "";
    const char* home = std::getenv("HOME");
    const std::string keepHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsStore::DefaultRoot(), "/cfg/quillorax");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(SettingsStore::DefaultRoot(), "/home/u/.config/quillorax");
    if (config) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (home) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace qx
