// The feed's records as JSON lines and OSC messages, and a reader that does not read.
#include "os/feed_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/osc_sender.h"

namespace qx {
namespace {

FeedRecord Reading(double t, float hz = 440.0f) {
    FeedRecord r;
    r.t = t;
    r.hz = hz;
    r.cents = 1.25f;
    r.targetHz = 440.0f;
    r.levelDb = -12.5f;
    std::snprintf(r.note, sizeof r.note, "A4");
    return r;
}

FeedRecord Note() {
    FeedRecord r;
    r.kind = FeedRecord::Kind::kNote;
    r.t = 3.5;
    r.start = 1.0;
    std::snprintf(r.note, sizeof r.note, "Sol#4");
    r.meanCents = -2.5f;
    r.spreadCents = 0.75f;
    r.settleMs = NAN;
    r.vibratoHz = 5.5f;
    r.vibratoCents = 30.0f;
    r.vibratoCentred = true;
    return r;
}

std::string Json(const FeedRecord& r) {
    char line[512];
    const size_t n = FormatFeedJson(line, sizeof line, r);
    return std::string(line, n);
}

TEST(FeedJson, ReadingsAndNotes) {
    EXPECT_EQ(Json(Reading(0.0928798)),
              "{\"t\":0.092880,\"hz\":440.0000,\"note\":\"A4\",\"cents\":1.25,\"target_hz\":440.0000,"
              "\"level_db\":-12.5}\n");
    FeedRecord strobe = Reading(1.0);
    strobe.hasStrobe = true;
    strobe.strobeCents = -0.0125f;
    EXPECT_NE(Json(strobe).find(",\"strobe_cents\":-0.013}"), std::string::npos);
    EXPECT_EQ(Json(Note()),
              "{\"event\":\"note\",\"t\":3.500000,\"start\":1.000000,\"end\":3.500000,\"note\":\"Sol#4\","
              "\"mean_cents\":-2.50,\"spread_cents\":0.75,\"settle_ms\":null,\"vibrato_hz\":5.50,"
              "\"vibrato_cents\":30.0,\"vibrato_centred\":true}\n");
}

TEST(FeedJson, NamesAreEscapedAndASmallBufferGivesNothing) {
    FeedRecord r = Reading(1.0);
    std::snprintf(r.note, sizeof r.note, "a\"b\\c\n");
    EXPECT_NE(Json(r).find("\"note\":\"a\\\"b\\\\c\\u000a\""), std::string::npos);
    char small[40];
    EXPECT_EQ(FormatFeedJson(small, sizeof small, r), 0u);
    EXPECT_STREQ(small, "");
}

TEST(OscAddress, HostAndPort) {
    std::string host, port;
    EXPECT_TRUE(SplitHostPort("127.0.0.1:9000", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, "9000");
    EXPECT_TRUE(SplitHostPort("[::1]:57120", host, port));
    EXPECT_EQ(host, "::1");
    for (const char* bad : {"", "9000", "localhost", ":9000", "localhost:", "localhost:0", "localhost:65536",
                            "localhost:12ab", "localhost:-1", "[]:9000", "a b:9000"}) {
        EXPECT_FALSE(SplitHostPort(bad, host, port)) << bad;
    }
    OscSender sender;
    const Status unknown = sender.Open("no-such-host.invalid:9000");
    EXPECT_EQ(unknown.Code(), 2);
    EXPECT_NE(unknown.Message().find("no-such-host.invalid"), std::string::npos);
    EXPECT_FALSE(sender.IsOpen());
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST(FeedWriter, LinesArriveWholeAndInOrder) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        FeedWriter writer;
        writer.Start(fds[1], nullptr);
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(writer.Push(Reading(i * 0.1)));
        ASSERT_TRUE(writer.Push(Note()));
        writer.Stop(2000);
        EXPECT_EQ(writer.Written(), 101u);
        EXPECT_EQ(writer.Lost(), 0u);
    }
    close(fds[1]);
    const std::string text = ReadAll(fds[0]);
    close(fds[0]);
    size_t at = 0;
    for (int i = 0; i < 100; ++i) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text.substr(at, end + 1 - at), Json(Reading(i * 0.1)));
        at = end + 1;
    }
    EXPECT_EQ(text.substr(at), Json(Note()));
}

TEST(FeedWriter, AReaderThatDoesNotReadLosesLinesAndNeverHoldsThePusher) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    FeedWriter writer;
    writer.Start(fds[1], nullptr);
    // Far more than the pipe and the ring hold: every push returns, the
    // ones that find the ring full are lost.
    int refused = 0;
    for (int i = 0; i < 20 * kFeedRingRecords; ++i) refused += writer.Push(Reading(i)) ? 0 : 1;
    EXPECT_GT(refused, 0);
    EXPECT_EQ(writer.Lost(), static_cast<uint64_t>(refused));
    writer.Stop(100);  // the writer still waits on the full pipe: what it holds is lost too
    EXPECT_EQ(writer.Lost() + writer.Written(), static_cast<uint64_t>(20 * kFeedRingRecords));
    // What reached the pipe is whole lines.
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const std::string text = ReadAll(fds[0]);
    close(fds[0]);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.rfind("{\"t\":0.000000,", 0), 0u);
}

TEST(FeedWriter, AReaderThatGoesAwayEndsTheLinesNotTheProgram) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    FeedWriter writer;
    writer.Start(fds[1], nullptr);
    for (int i = 0; i < 10; ++i) writer.Push(Reading(i));
    writer.Stop(1000);
    EXPECT_EQ(writer.Lost(), 10u);
    close(fds[1]);
}

// A liblo server on 127.0.0.1 that keeps what it receives.
struct Received {
    std::mutex mutex;
    std::vector<std::string> paths, types;
    std::vector<double> first;
    std::vector<std::string> notes;
    std::vector<float> lastFloat;
};

// liblo's arguments point into the message, at 4-byte alignment only: they
// are copied out, not read through the union.
template <typename T>
T Arg(const lo_arg* a) {
    T v;
    std::memcpy(&v, reinterpret_cast<const char*>(a), sizeof v);
    return v;
}

int Keep(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* data) {
    Received& r = *static_cast<Received*>(data);
    std::lock_guard<std::mutex> lock(r.mutex);
    r.paths.emplace_back(path);
    r.types.emplace_back(types);
    r.first.push_back(types[0] == 'd' ? Arg<double>(argv[0]) : NAN);
    r.notes.emplace_back(argc > 2 && types[2] == 's' ? reinterpret_cast<const char*>(argv[2]) : "");
    r.lastFloat.push_back(types[argc - 1] == 'f' ? Arg<float>(argv[argc - 1])
                                                 : static_cast<float>(Arg<int32_t>(argv[argc - 1])));
    return 0;
}

TEST(FeedWriter, OscMessagesReachALibloServer) {
    Received got;
    lo_server_thread server = lo_server_thread_new_with_proto(nullptr, LO_UDP, nullptr);
    ASSERT_NE(server, nullptr);
    lo_server_thread_add_method(server, nullptr, nullptr, Keep, &got);
    ASSERT_EQ(lo_server_thread_start(server), 0);
    const std::string address = "127.0.0.1:" + std::to_string(lo_server_thread_get_port(server));
    {
        OscSender sender;
        ASSERT_TRUE(sender.Open(address.c_str()).IsOk());
        FeedWriter writer;
        writer.Start(-1, &sender);
        FeedRecord strobe = Reading(2.0, 441.0f);
        strobe.hasStrobe = true;
        strobe.strobeCents = 0.5f;
        writer.Push(Reading(1.0));
        writer.Push(strobe);
        writer.Push(Note());
        // Time enough for the writer's thread on a loaded machine under a
        // sanitizer: what this test asks is that the messages arrive.
        writer.Stop(10000);
        EXPECT_EQ(writer.Written(), 3u);
    }
    const bool all = [&] {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> lock(got.mutex);
                if (got.paths.size() >= 3) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }();
    lo_server_thread_stop(server);
    lo_server_thread_free(server);
    ASSERT_TRUE(all);
    EXPECT_EQ(got.paths[0], kOscReadingPath);
    EXPECT_EQ(got.types[0], "dfsfff");
    EXPECT_EQ(got.first[0], 1.0);
    EXPECT_EQ(got.notes[0], "A4");
    EXPECT_FLOAT_EQ(got.lastFloat[0], -12.5f);  // level_db
    EXPECT_EQ(got.types[1], "dfsffff");
    EXPECT_FLOAT_EQ(got.lastFloat[1], 0.5f);  // strobe_cents
    EXPECT_EQ(got.paths[2], kOscNotePath);
    EXPECT_EQ(got.types[2], "ddsfffffi");
    EXPECT_EQ(got.first[2], 1.0);  // start
    EXPECT_EQ(got.notes[2], "Sol#4");
    EXPECT_EQ(got.lastFloat[2], 1.0f);  // centred
}

}  // namespace
}  // namespace qx
