// AudioFileReader: pass-through, down-mix, rate conversion, bad files and
// files that break off partway.
#include "media/audio_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/damaged_flac.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

std::vector<int16_t> ReadAll(AudioFileReader& reader, int block) {
    std::vector<int16_t> out;
    std::vector<int16_t> buf(static_cast<size_t>(block));
    for (;;) {
        const int got = reader.Read(buf.data(), block);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        if (got < block) break;
    }
    return out;
}

std::string Flac(const std::string& path, int rate, int channels) {
    const std::string bytes = WriteFlac(path, rate, channels, NoisyTone(rate, channels, 1.0));
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

TEST(AudioFileReader, MonoAtTheOutputRateComesOutBitForBit) {
    ScratchDir dir;
    std::vector<int16_t> samples(5000);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    }
    ASSERT_TRUE(WriteWav(dir.File("m.wav"), 11025, 1, samples));
    AudioFileReader reader;
    ASSERT_TRUE(reader.Open(dir.File("m.wav").c_str(), 11025).IsOk()) << reader.Error().Message();
    EXPECT_EQ(reader.ExpectedSamples(), 5000);
    EXPECT_EQ(ReadAll(reader, 333), samples);
    EXPECT_FALSE(reader.Failed());
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(ReadAll(reader, 1024), samples);
    EXPECT_FALSE(reader.Failed());
}

TEST(AudioFileReader, ChannelsAreAveraged) {
    ScratchDir dir;
    std::vector<int16_t> data;
    for (int i = 0; i < 100; ++i) {
        for (int c = 0; c < 6; ++c) data.push_back(static_cast<int16_t>(c == 0 ? 6000 : c == 5 ? -600 : 0));
    }
    ASSERT_TRUE(WriteWav(dir.File("six.wav"), 11025, 6, data));
    AudioFileReader reader;
    ASSERT_TRUE(reader.Open(dir.File("six.wav").c_str(), 11025).IsOk()) << reader.Error().Message();
    EXPECT_EQ(reader.SourceChannels(), 6);
    const std::vector<int16_t> out = ReadAll(reader, 64);
    ASSERT_EQ(out.size(), 100u);
    for (int16_t s : out) EXPECT_EQ(s, 900);
}

// A 440 Hz stereo sine at 44.1 and 192 kHz arrives at 11025 Hz with its
// length, frequency and amplitude kept.
TEST(AudioFileReader, HigherRatesAreConverted) {
    struct Case { int rate; };
    for (const Case c : {Case{44100}, Case{192000}, Case{8000}}) {
        ScratchDir dir;
        const int frames = c.rate;  // one second
        std::vector<int16_t> data;
        for (int i = 0; i < frames; ++i) {
            const int16_t s = static_cast<int16_t>(std::lrint(
                10000.0 * std::sin(2.0 * M_PI * 440.0 * i / c.rate)));
            data.push_back(s);
            data.push_back(s);
        }
        ASSERT_TRUE(WriteWav(dir.File("s.wav"), c.rate, 2, data));
        AudioFileReader reader;
        ASSERT_TRUE(reader.Open(dir.File("s.wav").c_str(), 11025).IsOk()) << reader.Error().Message();
        const std::vector<int16_t> out = ReadAll(reader, 1000);
        EXPECT_NEAR(static_cast<double>(out.size()), 11025.0, 20.0) << c.rate;
        int crossings = 0, peak = 0;
        for (size_t i = 2000; i + 1 < 9000; ++i) {
            if (out[i] < 0 && out[i + 1] >= 0) ++crossings;
            peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        }
        EXPECT_NEAR(crossings, 440.0 * 7000 / 11025, 1.5) << c.rate;
        EXPECT_NEAR(peak, 10000, 300) << c.rate;
        EXPECT_FALSE(reader.Failed()) << c.rate;
    }
}

// A slow ramp (20000 per second) tells where in the file a read is, through
// every path: samples as stored, down-mixed at the same rate, and converted.
TEST(AudioFileReader, SkipSeeksPastSamplesAndThenPastTheEnd) {
    struct Case {
        int rate, channels;
        double tolerance;  // the converter starts afresh behind the seek
    };
    for (const Case c : {Case{11025, 1, 0.0}, Case{11025, 2, 1.0}, Case{44100, 2, 40.0}}) {
        ScratchDir dir;
        std::vector<int16_t> data;
        for (int i = 0; i < c.rate; ++i) {
            for (int ch = 0; ch < c.channels; ++ch) data.push_back(static_cast<int16_t>(20000LL * i / c.rate));
        }
        ASSERT_TRUE(WriteWav(dir.File("ramp.wav"), c.rate, c.channels, data));
        AudioFileReader reader;
        ASSERT_TRUE(reader.Open(dir.File("ramp.wav").c_str(), 11025).IsOk()) << reader.Error().Message();
        std::vector<int16_t> out(1000);
        ASSERT_EQ(reader.Read(out.data(), 1000), 1000);
        ASSERT_TRUE(reader.Skip(5000)) << c.rate;
        ASSERT_EQ(reader.Read(out.data(), 1000), 1000);
        // Output sample 6000 + 500 is at 6500 / 11025 s.
        EXPECT_NEAR(out[500], 20000.0 * 6500 / 11025, c.tolerance + 1.0) << c.rate << " Hz";
        if (c.tolerance == 0.0) {
            EXPECT_EQ(out[0], data[6000]) << "as stored: exactly the sample after the skip";
        }

        EXPECT_TRUE(reader.Skip(100000)) << "past the end is the end";
        EXPECT_EQ(reader.Read(out.data(), 1000), 0);
        EXPECT_FALSE(reader.Failed());
    }
    ScratchDir dir;
    ASSERT_TRUE(WriteWav(dir.File("ahead.wav"), 44100, 2, std::vector<int16_t>(8000, 1)));
    AudioFileReader ahead;
    ASSERT_TRUE(ahead.Open(dir.File("ahead.wav").c_str(), 11025, /*decodeAhead=*/true).IsOk());
    EXPECT_FALSE(ahead.Skip(100)) << "decoding ahead reads instead";
}

TEST(AudioFileReader, HeaderOnlyFileHasNoSamples) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWav(dir.File("empty.wav"), 44100, 1, std::vector<int16_t>{}));
    AudioFileReader reader;
    ASSERT_TRUE(reader.Open(dir.File("empty.wav").c_str(), 11025).IsOk()) << reader.Error().Message();
    int16_t buf[16];
    EXPECT_EQ(reader.Read(buf, 16), 0);
}

TEST(AudioFileReader, BadFilesGiveOneLineReasons) {
    ScratchDir dir;
    const std::string text = dir.File("notes.txt");
    const std::string empty = dir.File("zero.wav");
    std::FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("this is not audio\nat all\n", f);
    std::fclose(f);
    std::fclose(std::fopen(empty.c_str(), "w"));
    // Files libsndfile takes for MPEG: a frame sync of FF FF, and a WAV
    // whose format tag says MPEG layer 3.
    const std::string mpeg = dir.File("sync.mp3");
    WriteBytes(mpeg, std::string("\xff\xff", 2) + std::string(4000, '\0'));
    const std::string tagged = dir.File("tagged.wav");
    ASSERT_TRUE(WriteWav(tagged, 11025, 1, std::vector<int16_t>(4000, 100)));
    std::string wav = ReadBytes(tagged);
    wav[20] = 0x55;  // WAVE_FORMAT_MPEGLAYER3
    WriteBytes(tagged, wav);
    struct Case { std::string path, shown; const char* reason; };
    const Case cases[] = {
        {dir.File("missing.wav"), dir.File("missing.wav"), "No such file"},
        {dir.File(""), dir.File(""), "is a directory"},
        {text, text, "not an audio file"},
        {empty, empty, "not an audio file"},
        {mpeg, mpeg, "not an audio file (no decodable audio data)"},
        {tagged, tagged, "not an audio file"},
        {dir.File("new\nline\t\x1b[2J.wav"), dir.File("new\\nline\\t\\x1b[2J.wav"), "No such file"},
    };
    for (const Case& c : cases) {
        AudioFileReader reader;
        const Status opened = reader.Open(c.path.c_str(), 11025);
        EXPECT_EQ(opened.Code(), kExitFile) << c.path;
        EXPECT_FALSE(reader.IsOpen());
        const std::string& e = opened.Message();
        EXPECT_EQ(e, reader.Error().Message()) << "kept for the caller";
        EXPECT_EQ(e.rfind(c.shown + ": ", 0), 0u) << e;
        EXPECT_EQ(e.find("regular file"), std::string::npos) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos);
    }
}

// Interleaved samples at full 32-bit scale, stored in `format` (its low
// bits beyond the format's width must be zero, so that nothing rounds).
bool WriteInts(const std::string& path, int format, int rate, int channels, const std::vector<int32_t>& data) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t frames = static_cast<sf_count_t>(data.size()) / channels;
    const bool written = sf_writef_int(file, data.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// FLAC files are decoded by libFLAC, other files by libsndfile: a FLAC file
// gives exactly the samples of the WAV file of the same audio, through each
// path (as stored, down-mixed, converted), at each bit depth, decoded ahead
// or not, and after a skip.
TEST(AudioFileReader, FlacGivesTheSamplesOfTheSameAudioAsWav) {
    struct Case { int bits, rate, channels; };
    const Case cases[] = {
        {16, 11025, 1}, {8, 11025, 1}, {24, 11025, 2}, {16, 44100, 2}, {24, 48000, 3}, {8, 22050, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.rate) + " Hz, " +
                     std::to_string(c.channels) + " channels");
        ScratchDir dir;
        const std::vector<int16_t> tone = NoisyTone(c.rate, c.channels, 1.5);
        std::vector<int32_t> data;
        for (size_t i = 0; i < tone.size(); ++i) {
            // Every bit of the depth in use: the tone, a little more in the
            // low bits, full scale now and then.
            const int32_t wide = (tone[i] * 3 + static_cast<int32_t>(i % 7 == 0 ? 32767 : 0)) * 256 +
                                 static_cast<int32_t>((i * 37) % 256) - 128;
            const int32_t clipped = std::clamp(wide, -(1 << 23), (1 << 23) - 1);
            data.push_back(static_cast<int32_t>(static_cast<uint32_t>(clipped >> (24 - c.bits)) << (32 - c.bits)));
        }
        const int sub = c.bits == 8 ? SF_FORMAT_PCM_S8 : c.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24;
        const std::string flac = dir.File("a.flac");
        const std::string wav = dir.File("a.wav");
        ASSERT_TRUE(WriteInts(flac, SF_FORMAT_FLAC | sub, c.rate, c.channels, data));
        ASSERT_TRUE(WriteInts(wav, SF_FORMAT_WAV | (c.bits == 8 ? SF_FORMAT_PCM_U8 : sub), c.rate, c.channels, data));

        AudioFileReader fromWav;
        ASSERT_TRUE(fromWav.Open(wav.c_str(), 11025).IsOk()) << fromWav.Error().Message();
        const std::vector<int16_t> expected = ReadAll(fromWav, 1000);
        ASSERT_GT(expected.size(), 16000u);
        for (const bool ahead : {false, true}) {
            AudioFileReader fromFlac;
            ASSERT_TRUE(fromFlac.Open(flac.c_str(), 11025, ahead).IsOk()) << fromFlac.Error().Message();
            EXPECT_EQ(ReadAll(fromFlac, 777), expected) << (ahead ? "decoded ahead" : "inline");
            EXPECT_FALSE(fromFlac.Failed()) << fromFlac.Error().Message();
        }
        AudioFileReader skipWav, skipFlac;
        ASSERT_TRUE(skipWav.Open(wav.c_str(), 11025).IsOk());
        ASSERT_TRUE(skipFlac.Open(flac.c_str(), 11025).IsOk());
        std::vector<int16_t> a(3000), b(3000);
        ASSERT_EQ(skipWav.Read(a.data(), 100), 100);
        ASSERT_EQ(skipFlac.Read(b.data(), 100), 100);
        ASSERT_TRUE(skipWav.Skip(7000));
        ASSERT_TRUE(skipFlac.Skip(7000));
        ASSERT_EQ(skipWav.Read(a.data(), 3000), 3000);
        ASSERT_EQ(skipFlac.Read(b.data(), 3000), 3000);
        EXPECT_EQ(b, a) << "after a skip";
    }
}

// Damage that leaves the frames before it whole (a file cut inside a frame,
// bytes slipped in between two frames): every sample before it comes out
// as from the undamaged file, then the failure. The slipped-in bytes are a
// fault though the frames after them would decode.
TEST(AudioFileReader, DamagedFlacGivesEverySampleBeforeTheFault) {
    for (const int channels : {1, 2}) {  // samples as stored; down-mixed
        SCOPED_TRACE(std::to_string(channels) + " channels");
        ScratchDir dir;
        const std::string clean = dir.File("clean.flac");
        const std::string bytes = Flac(clean, 11025, channels);
        // A frame that starts past the middle: its sync code and the
        // header's fixed-block-size bit.
        const size_t frame = bytes.find("\xff\xf8", bytes.size() / 2);
        ASSERT_NE(frame, std::string::npos);
        const std::string cut = dir.File("cut.flac");
        WriteBytes(cut, bytes.substr(0, frame + 40));
        const std::string slipped = dir.File("slipped.flac");
        WriteBytes(slipped, bytes.substr(0, frame) + "\x12\x34\x56\x78\x9a" + bytes.substr(frame));

        AudioFileReader reference;
        ASSERT_TRUE(reference.Open(clean.c_str(), 11025).IsOk());
        const std::vector<int16_t> whole = ReadAll(reference, 1000);
        struct Case { std::string path; const char* reason; };
        const Case cases[] = {
            {cut, "(flac decoder lost sync)"},  // as libFLAC finds the last frame cut short
            {slipped, "(flac decoder lost sync)"},
        };
        for (const Case& c : cases) {
            for (const bool ahead : {false, true}) {
                SCOPED_TRACE(c.path + (ahead ? " decoded ahead" : ""));
                AudioFileReader reader;
                ASSERT_TRUE(reader.Open(c.path.c_str(), 11025, ahead).IsOk()) << reader.Error().Message();
                const std::vector<int16_t> out = ReadAll(reader, 1000);
                EXPECT_TRUE(reader.Failed());
                EXPECT_GT(out.size(), whole.size() / 3);
                ASSERT_LT(out.size(), whole.size());
                EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin()));
                const std::string& e = reader.Error().Message();
                EXPECT_EQ(e.rfind(c.path + ": cannot decode past ", 0), 0u) << e;
                EXPECT_NEAR(std::atof(e.c_str() + c.path.size() + 21), out.size() / 11025.0, 0.001) << e;
                EXPECT_NE(e.find(c.reason), std::string::npos) << e;
            }
        }
    }
}

// A FLAC file that loses sync or changes its channel count partway gives
// every sample before the fault, then fails with the time it reached;
// whether or not it is resampled on the way.
TEST(AudioFileReader, DecodeErrorPartwayIsAFailureNotTheEnd) {
    ScratchDir dir;
    const std::string sync = dir.File("sync.flac");
    const std::string clean = Flac(sync, 11025, 1);
    ASSERT_TRUE(BreakFlacSync(sync));
    const std::string fast = dir.File("fast.flac");
    Flac(fast, 44100, 1);
    ASSERT_TRUE(BreakFlacSync(fast));
    // A mono stream followed by a stereo stream's audio frames.
    const std::string mixed = dir.File("mixed.flac");
    const std::string stereo = Flac(mixed, 11025, 2);
    WriteBytes(mixed, clean + stereo.substr(FlacAudioStart(stereo)));

    struct Case { std::string path; double minSeconds, maxSeconds; const char* reason; };
    const Case cases[] = {
        {sync, 0.2, 0.8, "(flac decoder lost sync)"},
        {fast, 0.2, 0.8, "(flac decoder lost sync)"},
        {mixed, 0.99, 1.01, "(flac channel changed mid stream)"},
    };
    for (const Case& c : cases) {
        AudioFileReader reader;
        ASSERT_TRUE(reader.Open(c.path.c_str(), 11025).IsOk()) << reader.Error().Message();
        const std::vector<int16_t> out = ReadAll(reader, 1000);
        EXPECT_TRUE(reader.Failed()) << c.path;
        const double seconds = static_cast<double>(out.size()) / 11025.0;
        EXPECT_GE(seconds, c.minSeconds - 0.01) << c.path;
        EXPECT_LE(seconds, c.maxSeconds + 0.01) << c.path;
        const std::string& e = reader.Error().Message();
        EXPECT_EQ(e.rfind(c.path + ": cannot decode past ", 0), 0u) << e;
        const double named = std::atof(e.c_str() + c.path.size() + 21);
        EXPECT_NEAR(named, seconds, 0.005) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
        int16_t more[16];
        EXPECT_EQ(reader.Read(more, 16), 0) << "a failed file stays at its end";
        EXPECT_FALSE(reader.Rewind());
    }
}

// A file shorter than its header says is damaged, not short: every sample
// that is there, then a failure naming where the data stopped and the
// length the header promised. libsndfile alone reports a cut WAV as complete.
TEST(AudioFileReader, DataEndingBeforeTheDeclaredLengthIsAFailure) {
    ScratchDir dir;
    const std::string wav = dir.File("cut.wav");
    std::vector<int16_t> tone = NoisyTone(11025, 1, 1.0);
    ASSERT_TRUE(WriteWav(wav, 11025, 1, tone));
    const std::string whole = ReadBytes(wav);
    ASSERT_TRUE(WriteBytes(wav, whole.substr(0, whole.size() / 2 + 1)));  // mid-sample too
    const std::string flac = dir.File("short.flac");
    Flac(flac, 44100, 1);
    ASSERT_TRUE(PromiseMoreFlac(flac, 44100));

    struct Case { std::string path; double seconds; const char* declared; };
    const Case cases[] = {
        {wav, 0.5, "1.000 s"},
        {flac, 1.0, "2.000 s"},
    };
    for (const bool ahead : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + (ahead ? " decoded ahead" : ""));
            AudioFileReader reader;
            ASSERT_TRUE(reader.Open(c.path.c_str(), 11025, ahead).IsOk()) << reader.Error().Message();
            const std::vector<int16_t> out = ReadAll(reader, 1000);
            EXPECT_NEAR(static_cast<double>(out.size()) / 11025.0, c.seconds, 0.01);
            EXPECT_TRUE(reader.Failed());
            const std::string& e = reader.Error().Message();
            EXPECT_EQ(e.rfind(c.path + ": cannot decode past ", 0), 0u) << e;
            EXPECT_NEAR(std::atof(e.c_str() + c.path.size() + 21), c.seconds, 0.01) << e;
            EXPECT_NE(e.find(std::string("(the file ends before its declared length of ") + c.declared + ")"),
                      std::string::npos) << e;
        }
    }
    // A whole file read to its end is no failure.
    ASSERT_TRUE(WriteWav(wav, 11025, 1, tone));
    AudioFileReader reader;
    ASSERT_TRUE(reader.Open(wav.c_str(), 11025).IsOk()) << reader.Error().Message();
    EXPECT_EQ(ReadAll(reader, 1000).size(), tone.size());
    EXPECT_FALSE(reader.Failed()) << reader.Error().Message();
}

// Decoding ahead on a thread changes nothing in what comes out: the same
// samples, the same end, the same failure, and a rewind starts again.
TEST(ThreadedAudioFileReader, DecodingAheadGivesTheSameSamplesAndFailures) {
    ScratchDir dir;
    // Long enough for the decoder to go round its blocks twice.
    const std::string stereo = dir.File("stereo.flac");
    ASSERT_FALSE(WriteFlac(stereo, 44100, 2, NoisyTone(44100, 2, 4.0)).empty());
    const std::string six = dir.File("six.wav");
    std::vector<int16_t> data;
    for (int i = 0; i < 30000; ++i) {
        for (int c = 0; c < 6; ++c) data.push_back(static_cast<int16_t>((i * (c + 3) * 977) % 20000 - 10000));
    }
    ASSERT_TRUE(WriteWav(six, 11025, 6, data));
    const std::string broken = dir.File("broken.flac");
    Flac(broken, 48000, 1);
    ASSERT_TRUE(BreakFlacSync(broken));
    // Long FLAC files are decoded by two threads taking turns every 2^20
    // frames: 2.3 million frames make three turns, and the damage in the
    // middle of the second copy falls in the second thread's turn.
    const std::string turns = dir.File("turns.flac");
    const std::string broken_turns = dir.File("broken_turns.flac");
    const std::vector<int16_t> tone = NoisyTone(192000, 1, 12.0);
    ASSERT_FALSE(WriteFlac(turns, 192000, 1, tone).empty());
    ASSERT_FALSE(WriteFlac(broken_turns, 192000, 1, tone).empty());
    ASSERT_TRUE(BreakFlacSync(broken_turns));
    for (const std::string& path : {stereo, six, broken, turns, broken_turns}) {
        AudioFileReader inline_, ahead;
        ASSERT_TRUE(inline_.Open(path.c_str(), 11025).IsOk()) << inline_.Error().Message();
        ASSERT_TRUE(ahead.Open(path.c_str(), 11025, true).IsOk()) << ahead.Error().Message();
        const std::vector<int16_t> expected = ReadAll(inline_, 1000);
        ASSERT_GT(expected.size(), 4000u) << path;
        EXPECT_EQ(ReadAll(ahead, 333), expected) << path;
        EXPECT_EQ(ahead.Failed(), inline_.Failed()) << path;
        EXPECT_EQ(ahead.Error().Message(), inline_.Error().Message()) << path;
        if (!ahead.Failed()) {
            ASSERT_TRUE(ahead.Rewind());
            EXPECT_EQ(ReadAll(ahead, 4096), expected) << path;
        }
    }
    // Closed while the decoder is still ahead: it stops and is joined.
    AudioFileReader early;
    ASSERT_TRUE(early.Open(stereo.c_str(), 11025, true).IsOk());
    int16_t few[10];
    EXPECT_EQ(early.Read(few, 10), 10);
    early.Close();
    EXPECT_FALSE(early.IsOpen());
}

}  // namespace
}  // namespace qx
