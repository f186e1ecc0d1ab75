// The settings store: where values live, exact-size loads, and saves that
// never tear or lose the previous value.
#include "os/settings_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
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
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize).Code(), SettingsStore::kAbsent);
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/quillorax")) << "a load creates nothing";
    EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0xEE)) << "no value: buffer untouched";

    const auto saved = Pattern(3);
    ASSERT_EQ(store.Save(kKey, kValue, saved.data(), kSize).Code(), 0);
    EXPECT_EQ(store.ValuePath(kKey, kValue), File());
    EXPECT_EQ(FileBytes(File()), saved);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize).Code(), 0);
    EXPECT_EQ(loaded, saved);

    const auto again = Pattern(90);  // a second save replaces the first
    ASSERT_EQ(store.Save(kKey, kValue, again.data(), kSize).Code(), 0);
    EXPECT_EQ(FileBytes(File()), again);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
}

TEST_F(SettingsStoreTest, AValueOfAnyOtherSizeOrKindLeavesTheBufferAlone) {
    std::filesystem::create_directories(Dir());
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
        EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize).Code(), SettingsStore::kAbsent);
        EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0)) << bytes.size() << " bytes";
    }
    // A directory or a FIFO in the value's place neither loads nor hangs,
    // and is told apart from a damaged file: it is not the caller's to replace.
    std::filesystem::remove(File());
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    std::vector<unsigned char> loaded(kSize, 0);
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize).Code(), EINVAL);
    std::filesystem::remove(File());
    std::filesystem::create_directory(File());
    EXPECT_EQ(store.Load(kKey, kValue, loaded.data(), kSize).Code(), EINVAL);
    EXPECT_EQ(loaded, std::vector<unsigned char>(kSize, 0));
}

// A value the user cannot read (here: no read permission, which binds only
// an ordinary user) is reported with its errno, not taken for a missing one.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsToldApartFromAMissingOne) {
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize).Code(), 0);
    ASSERT_EQ(chmod(File().c_str(), 0), 0);
    int result = 0;
    if (geteuid() == 0) {
        // The folders open to all, so that only the file's own mode refuses.
        for (const std::string& d : {scratch.Path(), scratch.Path() + "/quillorax",
                                     scratch.Path() + "/quillorax/SOFTWARE", Dir()}) {
            chmod(d.c_str(), 0755);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
            unsigned char buffer[kSize];
            _exit(store.Load(kKey, kValue, buffer, kSize).Code() == EACCES ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 98;
    } else {
        unsigned char buffer[kSize];
        result = store.Load(kKey, kValue, buffer, kSize).Code() == EACCES ? 0 : 1;
    }
    chmod(File().c_str(), 0600);
    EXPECT_EQ(result, 0);
}

// The earlier layout's value moves once to its new place; the folders it
// leaves empty go, and a second move (or one onto a newer value) changes
// nothing that is there.
TEST_F(SettingsStoreTest, AValueMovesOnceAndItsEmptyFoldersGo) {
    const std::string root = scratch.Path() + "/quillorax";
    struct Case {
        const char* name;
        bool old;    // a value at the earlier place
        bool fresh;  // a value at the new place already
        unsigned char expected;  // seed of the bytes at the new place, 0: none
    };
    for (const Case c : {Case{"first start: nothing anywhere", false, false, 0},
                         Case{"an earlier version's value", true, false, 1},
                         Case{"both: the new place wins", true, true, 2},
                         Case{"already moved", false, true, 2}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        const auto old = Pattern(1), fresh = Pattern(2);
        if (c.old) {
            ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize).Code(), 0);
        }
        if (c.fresh) {
            ASSERT_EQ(store.Save("", "settings", fresh.data(), kSize).Code(), 0);
        }
        EXPECT_EQ(store.Move(kKey, kValue, "", "settings").Code(), 0);
        EXPECT_FALSE(std::filesystem::exists(root + "/SOFTWARE"));
        if (c.expected == 0) {
            EXPECT_FALSE(std::filesystem::exists(root + "/settings"));
        } else {
            EXPECT_EQ(FileBytes(root + "/settings"), Pattern(c.expected));
        }
    }
    // A folder that still holds something else stays.
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize).Code(), 0);
    ASSERT_EQ(store.Save("SOFTWARE\\Other", "x", old.data(), 1).Code(), 0);
    std::filesystem::remove(root + "/settings");
    EXPECT_EQ(store.Move(kKey, kValue, "", "settings").Code(), 0);
    EXPECT_FALSE(std::filesystem::exists(Dir()));
    EXPECT_TRUE(std::filesystem::exists(root + "/SOFTWARE/Other/x"));
}

// Temporary files of interrupted saves are ours only by their name's shape
// and their owner; anything else in the folder stays.
TEST_F(SettingsStoreTest, StaleTemporariesOfOursAreRemoved) {
    const std::string root = scratch.Path() + "/quillorax";
    const auto bytes = Pattern(4);
    ASSERT_EQ(store.Save("", "settings", bytes.data(), kSize).Code(), 0);
    for (const char* name : {".settings.a1B2c3", ".input.XXXXXX", ".settings.short", ".other.abcdef",
                             "settings.abcdef", ".settings.abcdef.bak"}) {
        WriteFile(root + "/" + name, bytes);
    }
    EXPECT_EQ(store.RemoveStaleTemporaries("", {"settings", "input"}), 2);
    std::vector<std::string> left = DirectoryEntries(root);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.abcdef", ".settings.abcdef.bak", ".settings.short",
                                              "settings", "settings.abcdef"}));
}

// A disk that fills up in the middle of the write (here: a file size limit,
// which binds even the superuser) fails the save and keeps the old value.
TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldValueAndLeavesNoTemporaryFile) {
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize).Code(), 0);
    FileSizeLimit limit(10);
    ASSERT_TRUE(limit.IsSet());
    const auto fresh = Pattern(2);
    const int result = store.Save(kKey, kValue, fresh.data(), kSize).Code();
    limit.Lift();
    EXPECT_NE(result, 0);
    EXPECT_EQ(FileBytes(File()), old);
    EXPECT_EQ(DirectoryEntries(Dir()), std::vector<std::string>{"257"});
}

// The key's directory can be read but not written. The superuser writes
// any directory, so as root the save runs in a child that has become an
// ordinary user.
TEST_F(SettingsStoreTest, ADirectoryThatCannotBeWrittenKeepsTheOldValue) {
    const auto old = Pattern(1);
    ASSERT_EQ(store.Save(kKey, kValue, old.data(), kSize).Code(), 0);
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
            _exit(dropped ? (store.Save(kKey, kValue, fresh.data(), kSize).Code() != 0 ? 1 : 0) : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become an ordinary user";
        result = WEXITSTATUS(status);
    } else {
        result = store.Save(kKey, kValue, fresh.data(), kSize).Code();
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
    for (const char* key : {"..\\x", "SOFTWARE\\..\\..", "SOFTWARE\\\\Tarvel", "a\\.\\b"}) {
        EXPECT_EQ(store.Load(key, kValue, &byte, 1).Code(), SettingsStore::kAbsent) << key;
        EXPECT_NE(store.Save(key, kValue, &byte, 1).Code(), 0) << key;
    }
    for (const char* value : {"", "..", "a/b"}) {
        EXPECT_NE(store.Save(kKey, value, &byte, 1).Code(), 0) << value;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/x"));
}

TEST(SettingsStoreRoot, FollowsXdgConfigHomeElseHomeElseTheAccount) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string keepConfig = config ? config : "";
    const char* home = std::getenv("HOME");
    const std::string keepHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsStore::DefaultRoot(), "/cfg/quillorax");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(SettingsStore::DefaultRoot(), "/home/u/.config/quillorax");
    // No HOME (a service, a cleared environment): the password database's.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    for (const char* noHome : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (noHome) setenv("HOME", noHome, 1); else unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(SettingsStore::DefaultRoot(), std::string(account->pw_dir) + "/.config/quillorax")
            << (noHome ? noHome : "unset");
    }
    if (config) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (home) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace qx
