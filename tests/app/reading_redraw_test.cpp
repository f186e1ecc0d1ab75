// The reading follows a change of the reference, the tuning or the preset:
// the readout and needle a tuner shows after the change are the ones a
// tuner started with the new choice shows for the same pitch (an E4 three
// cents flat at 440 Hz reads -10.9 cents at 442 Hz), and a pitch the new
// preset's range does not show leaves no readout behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/notes.h"
#include "app/screenshot.h"
#include "fixed/fixed_point.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"

namespace qx {
namespace {

constexpr int kReadoutTop = 232;  // the readout strip's rows run from here to the bottom
constexpr int kMeterLeft = 218;

// The overlay's readout strip.
std::vector<uint16_t> Readout(const Screenshot& shot) {
    std::vector<uint16_t> out;
    for (int y = kReadoutTop; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) out.push_back(shot.View().overlay.getPixel(x, y));
    }
    return out;
}

// True when every needle pixel `fresh` has beside the cent scale is lit in
// `changed` too.
bool HasNeedleOf(const Screenshot& changed, const Screenshot& fresh) {
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = kMeterLeft - 6; x < kPictureWidth; ++x) {
            if (fresh.View().background.getPixel(x, y) != 0 && changed.View().background.getPixel(x, y) == 0) {
                return false;
            }
        }
    }
    return true;
}

void Report(Screenshot& shot, float hz) {
    const std::vector<int16_t> silence(kFrameLen, 0);
    shot.BeginFrame(silence.data());
    shot.OnPitch(hz, SpectrumSlot::A);
    shot.EndFrame();
}

class ReadingRedraw : public ::testing::Test {
protected:
    void SetUp() override { BuildTables(); }
    // E4, three cents flat against 440 Hz.
    const float e4Flat = static_cast<float>(FrequencyFromNote(64.0f, 440.0f) * std::pow(2.0, -3.0 / 1200.0));
};

TEST_F(ReadingRedraw, TheReferenceAndTheTuningRemeasureTheLastPitch) {
    Screenshot at442(commands::kGuitar, 442.0f);
    Report(at442, e4Flat);
    Screenshot moved(commands::kGuitar, 440.0f);
    Report(moved, e4Flat);
    const std::vector<uint16_t> at440 = Readout(moved);
    moved.View().SetReference(442.0f);
    EXPECT_NE(Readout(moved), at440);
    EXPECT_EQ(Readout(moved), Readout(at442)) << "-10.9 cent, as a tuner started at 442 Hz reads it";
    EXPECT_TRUE(HasNeedleOf(moved, at442));

    TuningChoice werckmeister;
    werckmeister.temperament = Temperament::Werckmeister3;
    Screenshot tempered(commands::kGuitar, 440.0f, werckmeister);
    Report(tempered, e4Flat);
    Screenshot retuned(commands::kGuitar, 440.0f);
    Report(retuned, e4Flat);
    retuned.View().ApplyTuning(werckmeister);
    EXPECT_EQ(Readout(retuned), Readout(tempered));
    EXPECT_TRUE(HasNeedleOf(retuned, tempered));
}

TEST_F(ReadingRedraw, APresetWhoseRangeLeavesThePitchOutClearsTheReadout) {
    const float g5 = FrequencyFromNote(79.0f, 440.0f);  // above the guitar's three octaves
    Screenshot guitar(commands::kGuitar, 440.0f);
    Report(guitar, g5);  // no readout: the spiral does not show the pitch
    Screenshot general(commands::kGeneral, 440.0f);
    Report(general, g5);
    const std::vector<uint16_t> shown = Readout(general);
    general.View().SwitchPreset(commands::kGuitar);
    EXPECT_EQ(Readout(general), Readout(guitar));

    // Back in range: the reading is drawn again at once.
    general.View().SwitchPreset(commands::kGeneral);
    EXPECT_EQ(Readout(general), shown);
}

}  // namespace
}  // namespace qx
