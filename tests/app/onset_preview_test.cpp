// The live tuner's preview of a new note between frames: on recorded instruments it names the note, never an octave off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/frame_analyzer.h"
#include "analysis/pitch_estimator.h"
#include "audio/gain_stage.h"
#include "audio/sndin.h"
#include "fixed/fixed_point.h"
#include "media/audio_file_reader.h"

namespace qx {
namespace {

struct Fixture {
    std::string file;
    double hz;  // the held note's true frequency
};

// The instrument excerpts and their true frequencies, from the table in
// their README (the last column).
std::vector<Fixture> Fixtures() {
    std::ifstream readme(std::string(QX_TEST_DATA_DIR) + "/instruments/README");
    std::vector<Fixture> out;
    std::string line;
    while (std::getline(readme, line)) {
        std::istringstream fields(line);
        std::string file, last, field;
        fields >> file;
        if (file.size() < 6 || file.compare(file.size() - 5, 5, ".flac") != 0) continue;
        int count = 1;
        while (fields >> field) {
            last = field;
            ++count;
        }
        char* end = nullptr;
        const double hz = std::strtod(last.c_str(), &end);
        if (count >= 6 && end != last.c_str() && *end == '\0') out.push_back({file, hz});  // a row of the table
    }
    return out;
}

struct Previewed {
    int previews = 0;     // readings shown between frames
    double worst = 0.0;   // cents, the farthest from the note
};

// The file as the live tuner hears it, after `lead` samples of silence:
// through the automatic gain, in capture buffers; between two whole
// frames, a preview after every buffer.
Previewed Play(const Fixture& f, int lead) {
    AudioFileReader reader;
    EXPECT_TRUE(reader.Open((std::string(QX_TEST_DATA_DIR) + "/instruments/" + f.file).c_str(), kSampleRate).IsOk());
    std::vector<int16_t> all(static_cast<size_t>(lead), 0);
    int16_t block[4096];
    for (int got; (got = reader.Read(block, 4096)) > 0;) all.insert(all.end(), block, block + got);
    GainStage gain(kSampleRate);
    gain.Process(all.data(), static_cast<int>(all.size()));

    BuildTables();
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    analyzer.EnableHarmonicCheck(true);
    Previewed result;
    size_t frameStart = 0;
    for (size_t heard = Sndin::kBufferSamples; heard <= all.size(); heard += Sndin::kBufferSamples) {
        while (heard - frameStart >= static_cast<size_t>(kFrameLen)) {
            analyzer.Analyze(all.data() + frameStart, false, nullptr);
            frameStart += kFrameLen;
        }
        const int since = static_cast<int>(heard - frameStart);
        const float hz = analyzer.Preview(all.data() + frameStart, since);
        if (hz > 0.0f) {
            result.previews += 1;
            const double cents = 1200.0 * std::log2(hz / f.hz);
            if (std::fabs(cents) > std::fabs(result.worst)) result.worst = cents;
        }
    }
    return result;
}

// Every excerpt (basses, brass, reeds, voices, organ, strings, quiet and
// noisy copies), its onset at eight places in the frame: a preview, where
// one is shown, names the note within a semitone (an attack may still be
// arriving), never a neighbour's octave; and previews are shown, so the
// test is not passed by silence.
TEST(OnsetPreview, NamesTheNoteOnRecordedInstruments) {
    const std::vector<Fixture> fixtures = Fixtures();
    ASSERT_GE(fixtures.size(), 20u);
    int shown = 0;
    for (const Fixture& f : fixtures) {
        for (int lead = 0; lead < kFrameLen; lead += kFrameLen / 8) {
            const Previewed p = Play(f, lead);
            shown += p.previews > 0;
            EXPECT_LT(std::fabs(p.worst), 100.0) << f.file << " after " << lead << ": " << p.worst << " cents";
        }
    }
    EXPECT_GE(shown, 4);
}

// The classic chain shows nothing between frames.
TEST(OnsetPreview, TheClassicChainNeverPreviews) {
    std::vector<int16_t> note(kFrameLen, 0);
    for (int i = kFrameLen / 2; i < kFrameLen; ++i) {
        note[static_cast<size_t>(i)] = static_cast<int16_t>(8000.0 * std::sin(6.283185307179586 * 220.0 * i / kSampleRate));
    }
    BuildTables();
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    analyzer.Analyze(std::vector<int16_t>(kFrameLen, 0).data(), false, nullptr);
    EXPECT_EQ(analyzer.Preview(note.data() + kHalfFrame, kHalfFrame - 100), 0.0f);
    analyzer.EnableHarmonicCheck(true);
    EXPECT_NEAR(analyzer.Preview(note.data() + kHalfFrame, kHalfFrame - 100), 220.0f, 1.0f);
}

}  // namespace
}  // namespace qx
