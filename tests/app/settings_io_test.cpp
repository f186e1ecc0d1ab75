// The files beside the settings record: a file that could not be read is
// kept whatever the session chooses, and the move from the earlier layout
// loses nothing.
#include "app/settings_io.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/input_choice.h"
#include "app/preset_file.h"
#include "app/tuning_control.h"
#include "app/view_choice.h"
#include "resources/command_table.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `body` as an ordinary user, whom file modes bind: in a child as
// nobody, with `tree` handed over to it first, when the tests run as root;
// else here. The body's result, or -1 when the child could not be one.
int AsOrdinaryUser(const std::string& tree, const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    if (lchown(tree.c_str(), kNobody, kNobody) != 0) return -1;
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return -1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ChoiceFiles : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        fs::create_directories(root_);
    }
    std::string File(const char* name) const { return root_ + "/" + name; }

    ScratchDir config_;
    const std::string root_ = config_.Path() + "/quillorax";
};

// Each choice file that is there but cannot be read (a FIFO in its place
// binds even root) gives the default, and a choice made afterwards leaves
// the file where it was; that it is not saved is said once per file.
TEST_F(ChoiceFiles, AChoiceNeverReplacesAFileThatCouldNotBeRead) {
    for (const char* name : {kInputChoiceFile, kViewChoiceFile, kTuningChoiceFile}) {
        ASSERT_EQ(mkfifo(File(name).c_str(), 0600), 0);
    }
    Status input, view, tuning;
    LoadInputChoice(&input);
    LoadViewChoice(&view);
    LoadTuningChoice(&tuning);
    EXPECT_NE(input.Code(), 0);
    EXPECT_NE(view.Code(), 0);
    EXPECT_NE(tuning.Code(), 0);

    testing::internal::CaptureStderr();
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(SaveInputChoice(InputChoice{"", GainSetting::Fixed(24.0f)}).Code(), kChoiceKept);
        EXPECT_EQ(SaveViewChoice(ViewMode::Strobe).Code(), kChoiceKept);
        TuningChoice names;
        names.names = NameStyle::Solfege;
        EXPECT_EQ(SaveTuningChoice(names).Code(), kChoiceKept);
        SaveReference(415.0f);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : {kInputChoiceFile, kViewChoiceFile, kTuningChoiceFile}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_fifo(File(name)));
        const std::string line = "quillorax: " + File(name) +
                                 " could not be read at start and is kept as it is; this session's choice is not "
                                 "saved\n";
        const size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said once: " << said;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 3) << "no temporary left";
}

// The presets file takes the same mechanism by the same calls: loaded once
// unreadable, the store saves nothing over it.
TEST_F(ChoiceFiles, ThePresetsFileIsKeptTheSameWay) {
    ASSERT_EQ(mkfifo(File(kPresetsFile).c_str(), 0600), 0);
    NamedPresets presets;
    EXPECT_NE(LoadNamedPresets(presets).Code(), 0);
    EXPECT_EQ(SaveNamedPresets(NamedPresets{}).Code(), kChoiceKept);
    EXPECT_TRUE(fs::is_fifo(File(kPresetsFile)));
}

// The case of the report: a tuning file of another user, or of mode 000,
// with a temperament, a key, a transposition and a 415 Hz reference in it.
TEST_F(ChoiceFiles, AFileOfMode000KeepsEveryValueInIt) {
    const std::string kept = "temperament=werckmeister3\nkey=Eb\ntranspose=-2\nnames=english\nreference=415.0\n";
    Write(File(kTuningChoiceFile), kept);
    Write(File(kInputChoiceFile), "device=USB Mic\ngain=12\n");
    ASSERT_EQ(chmod(File(kTuningChoiceFile).c_str(), 0), 0);
    ASSERT_EQ(chmod(File(kInputChoiceFile).c_str(), 0), 0);
    const int result = AsOrdinaryUser(config_.Path(), [] {
        Status tuning, input;
        LoadTuningChoice(&tuning);
        LoadInputChoice(&input);
        if (tuning.Code() != EACCES || input.Code() != EACCES) return 2;
        TuningChoice names;
        names.names = NameStyle::Solfege;
        const bool keptTuning = SaveTuningChoice(names).Code() == kChoiceKept;
        const bool keptInput = SaveInputChoice(InputChoice{"", GainSetting::Fixed(24.0f)}).Code() == kChoiceKept;
        return keptTuning && keptInput ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    chmod(File(kTuningChoiceFile).c_str(), 0600);
    chmod(File(kInputChoiceFile).c_str(), 0600);
    EXPECT_EQ(Slurp(File(kTuningChoiceFile)), kept);
    EXPECT_EQ(Slurp(File(kInputChoiceFile)), "device=USB Mic\ngain=12\n");
}

class EarlierLayout : public ChoiceFiles {
protected:
    void SetUp() override {
        ChoiceFiles::SetUp();
        fs::create_directories(earlier_);
    }
    void WriteRecord(float a4) {
        Settings record{};
        record.SetA4(a4);
        record.SetPresetCommand(commands::kCustom1);
        Write(earlier_ + "/257", std::string(reinterpret_cast<const char*>(record.bytes), Settings::kSize));
    }
    float LoadedA4() const {
        Settings record{};
        EXPECT_TRUE(LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk());
        return record.A4();
    }
    const std::string earlier_ = root_ + "/SOFTWARE/Tarvel";
};

// An earlier input device that cannot be read stays where it is, and no
// "device=" of a default takes its place, now or at a later choice.
TEST_F(EarlierLayout, AnUnreadableInputDeviceStaysAndIsNotReplaced) {
    const std::string device = earlier_ + "/InputDevice";
    ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
    char gain[16] = "12";
    std::ofstream(earlier_ + "/InputGain", std::ios::binary).write(gain, sizeof gain);
    const Status tidied = TidySettingsStore();
    EXPECT_EQ(tidied.Message(), device + ": not a regular file");
    EXPECT_TRUE(fs::is_fifo(device));
    EXPECT_TRUE(fs::exists(earlier_ + "/InputGain"));
    EXPECT_FALSE(fs::exists(File(kInputChoiceFile)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveInputChoice(InputChoice{"", GainSetting::Fixed(24.0f)}).Code(), kChoiceKept);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(File(kInputChoiceFile)));
}

// Only a regular file moves into the record's place: a directory or a FIFO
// named 257 would make every later start fail to read the settings.
TEST_F(EarlierLayout, OnlyARegularFileMovesIntoPlace) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
        fs::remove_all(earlier_ + "/257");
        if (fifo) {
            ASSERT_EQ(mkfifo((earlier_ + "/257").c_str(), 0600), 0);
        } else {
            fs::create_directory(earlier_ + "/257");
        }
        EXPECT_EQ(TidySettingsStore().Message(), earlier_ + "/257: not a regular file");
        EXPECT_FALSE(fs::exists(File(kSettingsFile)));
        EXPECT_TRUE(fs::exists(earlier_ + "/257"));
    }
}

// The move fails (the earlier folder cannot be written): the session
// starts from the earlier record, not from defaults, so that when the
// folder is writable again and the newer file wins, A4 445 and the custom
// preset are still there.
TEST_F(EarlierLayout, AFailedMoveStartsFromTheEarlierRecordAndLosesNothing) {
    WriteRecord(445.0f);
    ASSERT_EQ(chmod(earlier_.c_str(), 0555), 0);
    const int result = AsOrdinaryUser(config_.Path(), [] {
        if (TidySettingsStore().IsOk()) return 2;  // the move must fail here
        Settings record{};
        if (!LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk()) return 3;
        // What the session's shut-down saves: what it started from.
        return SaveSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk() ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(chmod(earlier_.c_str(), 0755), 0);
    EXPECT_TRUE(TidySettingsStore().IsOk());
    EXPECT_FALSE(fs::exists(earlier_));
    EXPECT_FLOAT_EQ(LoadedA4(), 445.0f);
    Settings record{};
    LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber);
    EXPECT_EQ(record.PresetCommand(), commands::kCustom1);
}

// An earlier record that cannot be read is neither moved nor replaced: the
// start says so and this session saves no record.
TEST_F(EarlierLayout, AnUnreadableEarlierRecordIsKept) {
    ASSERT_EQ(mkfifo((earlier_ + "/257").c_str(), 0600), 0);
    EXPECT_FALSE(TidySettingsStore().IsOk());
    Settings record{};
    const Status loaded = LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber);
    EXPECT_EQ(loaded.Message(), earlier_ + "/257: not a regular file");
    EXPECT_TRUE(fs::is_fifo(earlier_ + "/257"));
}

}  // namespace
}  // namespace qx
