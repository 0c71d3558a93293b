// Recordings of a run: what the recorder writes reads back record for record,
// damage is named by record, a cut-short file plays only when asked, the size
// limit stops the recording and leaves a whole file, and no file is
// overwritten unless told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/recording/recorder.h"
#include "host/recording/recording_format.h"
#include "host/recording/replay.h"
#include "tests/support/files.h"

namespace {

std::string temp_dir() {
    char name[] = "/tmp/zr40-recording-XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? dir : "/tmp";
}

Record call(RecordKind kind, uint64_t clock, int32_t x = 0, int32_t y = 0, int32_t value = 0, bool down = false) {
    Record r;
    r.kind = kind;
    r.clock_ms = clock;
    r.x = x;
    r.y = y;
    r.value = value;
    r.down = down;
    return r;
}

// A short recorded run: header, calls of every kind, data of every kind, end.
std::vector<uint8_t> sample_recording() {
    std::vector<uint8_t> b;
    recording_begin(&b);
    record_append_bytes(&b, RecordKind::Version, "1.2.3", 5);
    record_append_bytes(&b, RecordKind::Options, "--headless\0--fast\0", 18);
    record_append_bytes(&b, RecordKind::Stores, nullptr, 0);
    record_append_start(&b, 1000, true, 1798000000);
    Record passes = call(RecordKind::PaintPasses, 1000);
    passes.count = 1;
    record_append_call(&b, passes, 1000);
    record_append_call(&b, call(RecordKind::FrameTick, 1020), 1000);
    const uint8_t gdl90[] = {0x7E, 0x00, 0x81, 0x41, 0x7E};
    record_append_datagram(&b, RecordKind::LinkDatagram, 0x7F000001, 4001, sizeof gdl90, gdl90, sizeof gdl90);
    record_append_bytes(&b, RecordKind::GpsBytes, "$GPRMC,", 7);
    record_append_datagram(&b, RecordKind::FlightDatagram, 0x7F000002, 5000, 3000, gdl90, sizeof gdl90);
    passes.clock_ms = 1020;
    passes.count = 9;
    record_append_call(&b, passes, 1020);
    record_append_call(&b, call(RecordKind::Mouse, 1031, 232, 422, 0, true), 1020);
    record_append_call(&b, call(RecordKind::Wheel, 1032, 232, -5, -3), 1031);
    record_append_call(&b, call(RecordKind::Key, 1033, 0, 0, 4, true), 1032);
    record_append_call(&b, call(RecordKind::Clock, 2033), 1033);
    record_append_call(&b, call(RecordKind::SecondTick, 2040), 2033);
    record_append_call(&b, call(RecordKind::Close, 2041), 2040);
    record_append_end(&b, 2, true, 0x0123456789ABCDEFull);
    return b;
}

}  // namespace

TEST(Recording, EveryRecordReadsBackAsWritten) {
    const std::vector<uint8_t> b = sample_recording();
    const RecordingScan scan = recording_scan(b.data(), b.size());
    ASSERT_EQ(scan.outcome, RecordingCheck::Ok) << recording_scan_text(scan);
    ASSERT_EQ(scan.records.size(), 17u);
    const std::vector<Record>& r = scan.records;
    EXPECT_EQ(r[3].clock_ms, 1000u);
    EXPECT_TRUE(r[3].flag);
    EXPECT_EQ(r[3].wall_s, 1798000000u);
    EXPECT_EQ(r[5].kind, RecordKind::FrameTick);
    EXPECT_EQ(r[5].clock_ms, 1020u);
    EXPECT_EQ(r[6].address, 0x7F000001u);
    EXPECT_EQ(r[6].port, 4001);
    ASSERT_EQ(r[6].data_size, 5u);
    EXPECT_EQ(b[r[6].data_offset + 2], 0x81);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r[7].data_offset]), r[7].data_size), "$GPRMC,");
    EXPECT_EQ(r[8].length, 3000u);  // a datagram longer than what was kept of it
    EXPECT_EQ(r[9].count, 9u);
    EXPECT_TRUE(r[10].down);
    EXPECT_EQ(r[10].x, 232);
    EXPECT_EQ(r[11].y, -5);
    EXPECT_EQ(r[11].value, -3);
    EXPECT_EQ(r[12].value, 4);
    EXPECT_EQ(r[13].clock_ms, 2033u);
    EXPECT_EQ(r[16].frame_hash, 0x0123456789ABCDEFull);
    EXPECT_EQ(r[16].hashed_frames, 2u);

    // Read a record at a time, as a replay does, the same records.
    RecordCursor cursor;
    Record next;
    for (const Record& kept : r) {
        ASSERT_TRUE(recording_next(b.data(), b.size(), &cursor, &next));
        EXPECT_EQ(next.kind, kept.kind);
        EXPECT_EQ(next.clock_ms, kept.clock_ms);
        EXPECT_EQ(next.data_offset, kept.data_offset);
        EXPECT_EQ(next.data_size, kept.data_size);
        EXPECT_EQ(next.count, kept.count);
    }
    EXPECT_FALSE(recording_next(b.data(), b.size(), &cursor, &next));
    EXPECT_EQ(recording_scan(b.data(), b.size(), false).last.frame_hash, r[16].frame_hash);
}

TEST(Recording, DamageIsRefusedNamingTheRecord) {
    const std::vector<uint8_t> good = sample_recording();
    const RecordingScan whole = recording_scan(good.data(), good.size());
    const size_t gps = whole.records[7].file_offset;  // the GPS bytes record
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        RecordingCheck outcome;
        const char* said;  // part of the message
    };
    std::vector<Case> cases;
    {
        auto b = good;
        b[whole.records[7].data_offset + 1] ^= 0x10;  // one bit of the GPS bytes
        cases.push_back({"a flipped bit", b, RecordingCheck::Damaged, "record 7 (byte"});
    }
    {
        auto b = good;
        b.resize(gps + 3);  // the file ends inside the GPS record
        cases.push_back({"cut inside a record", b, RecordingCheck::CutShort, "cut short at record 7"});
    }
    {
        auto b = good;
        b.resize(gps);  // ends between records, without the end of the run
        cases.push_back({"cut between records", b, RecordingCheck::CutShort, "without the end of the run"});
    }
    {
        auto b = good;
        b[8] = 2;  // a newer format
        cases.push_back({"a newer format", b, RecordingCheck::Newer, "format 2"});
    }
    {
        auto b = good;
        b[0] = 'X';
        cases.push_back({"not a recording", b, RecordingCheck::NotRecording, "not a zr40sim recording"});
    }
    {
        auto b = good;
        record_append_call(&b, call(RecordKind::FrameTick, 3000), 2041);  // after the end
        cases.push_back({"records after the end", b, RecordingCheck::Malformed, "follow the end"});
    }
    {
        std::vector<uint8_t> b;
        recording_begin(&b);
        record_append_bytes(&b, RecordKind::Options, "", 0);  // no version first
        cases.push_back({"the header out of order", b, RecordingCheck::Malformed, "version record belongs here"});
    }
    // Clocks and counts no run makes: the players' waits and the passes they
    // run are worked out from them.
    const auto started_at = [](uint64_t start_ms) {
        std::vector<uint8_t> b;
        recording_begin(&b);
        record_append_bytes(&b, RecordKind::Version, "1.2.3", 5);
        record_append_bytes(&b, RecordKind::Options, "", 0);
        record_append_bytes(&b, RecordKind::Stores, nullptr, 0);
        record_append_start(&b, start_ms, true, 1798000000);
        return b;
    };
    {
        auto b = started_at(1000);
        record_append_call(&b, call(RecordKind::FrameTick, 999), 1000);
        cases.push_back({"a clock before the start", b, RecordingCheck::Malformed, "fit a frame tick record"});
    }
    {
        auto b = started_at(1000);
        record_append_call(&b, call(RecordKind::FrameTick, 1000 + RECORDING_CLOCK_MAX), 1000);
        cases.push_back({"a clock no run reaches", b, RecordingCheck::Malformed, "fit a frame tick record"});
    }
    {
        auto b = started_at(RECORDING_CLOCK_MAX + 1);
        cases.push_back({"a start no run makes", b, RecordingCheck::Malformed, "fit a start record"});
    }
    {
        auto b = started_at(1000);
        Record passes = call(RecordKind::PaintPasses, 1000);
        passes.count = RECORDING_PASSES_MAX + 1;
        record_append_call(&b, passes, 1000);
        cases.push_back({"passes no run makes", b, RecordingCheck::Malformed, "fit a paint passes record"});
    }
    for (const Case& c : cases) {
        const RecordingScan scan = recording_scan(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(scan.outcome, c.outcome) << c.what;
        EXPECT_NE(recording_scan_text(scan).find(c.said), std::string::npos) << c.what << ": " << recording_scan_text(scan);
        std::string error;
        EXPECT_FALSE(replay_load_bytes(c.bytes, false, &error)) << c.what;
        EXPECT_FALSE(replay_active()) << c.what;
    }
    // A recording cut short between records plays up to there when asked.
    auto cut = good;
    cut.resize(gps);
    std::string error;
    ASSERT_TRUE(replay_load_bytes(cut, true, &error)) << error;
    EXPECT_STREQ(replay_ending(), "cut short");
    replay_close();
}

TEST(Recording, ReplayHandsOutDataWhereItWasTakenAndNoticesWhatIsLeft) {
    std::string error;
    ASSERT_TRUE(replay_load_bytes(sample_recording(), false, &error)) << error;
    EXPECT_EQ(replay_program_version(), "1.2.3");
    ASSERT_EQ(replay_arguments().size(), 2u);
    EXPECT_EQ(replay_arguments()[1], "--fast");
    EXPECT_TRUE(replay_stores().empty());
    EXPECT_TRUE(replay_link_was_open());
    Record c;
    ASSERT_TRUE(replay_next_call(&c));
    EXPECT_EQ(c.kind, RecordKind::PaintPasses);
    ASSERT_TRUE(replay_next_call(&c));
    EXPECT_EQ(c.kind, RecordKind::FrameTick);
    EXPECT_EQ(replay_clock_ms(), 1020u);
    // Data is given only to the source whose record comes next.
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t address = 0, length = 0;
    uint16_t port = 0;
    EXPECT_FALSE(replay_take_gps(&data, &size));
    ASSERT_TRUE(replay_take_link(&data, &size, &address, &port));
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(replay_take_link(&data, &size, &address, &port));
    ASSERT_TRUE(replay_take_gps(&data, &size));
    // The flight datagram is left untaken: the replay stops and says where.
    EXPECT_FALSE(replay_next_call(&c));
    EXPECT_NE(replay_fault().find("record 8 (flight datagram at 0.020 s) was not taken"), std::string::npos)
        << replay_fault();
    replay_close();

    // Played to the end, the pause inside a call moves the clock on.
    ASSERT_TRUE(replay_load_bytes(sample_recording(), false, &error));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(replay_next_call(&c));
    ASSERT_TRUE(replay_take_link(&data, &size, &address, &port));
    ASSERT_TRUE(replay_take_gps(&data, &size));
    ASSERT_TRUE(replay_take_flight(&data, &size, &length, &address, &port));
    EXPECT_EQ(length, 3000u);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(replay_next_call(&c));
    EXPECT_EQ(c.kind, RecordKind::Key);
    replay_pause();
    EXPECT_EQ(replay_clock_ms(), 2033u);
    ASSERT_TRUE(replay_next_call(&c));
    ASSERT_TRUE(replay_next_call(&c));
    EXPECT_EQ(c.kind, RecordKind::Close);
    EXPECT_FALSE(replay_next_call(&c));
    EXPECT_TRUE(replay_fault().empty());
    uint64_t frames = 0, hash = 0;
    EXPECT_TRUE(replay_recorded_hash(&frames, &hash));
    EXPECT_EQ(hash, 0x0123456789ABCDEFull);
    replay_close();
}

TEST(Recorder, WritesAWholeRecordingAndStopsAtItsLimit) {
    const std::string dir = temp_dir();
    RecordSettings s;
    s.path = dir + "/run.rec";
    s.limit_bytes = RECORDING_LIMIT_MIN;
    s.arguments = {"--headless"};
    s.program_version = "test";
    std::string error;
    ASSERT_TRUE(recorder_open(s, &error)) << error;
    recorder_stores(nullptr);
    recorder_start(0, true, 0);
    // Consecutive paint passes on one clock make one record.
    for (int i = 0; i < 3; ++i) recorder_call(call(RecordKind::PaintPasses, 0));
    std::vector<uint8_t> datagram(1000, 0x55);
    uint64_t t = 0;
    while (!recorder_limit_reached() && t < 100000) {
        t += 20;
        recorder_call(call(RecordKind::FrameTick, t));
        recorder_link_datagram(0x7F000001, 4001, datagram.data(), datagram.size());
        if (t % 1000 == 0) recorder_flush();
    }
    ASSERT_TRUE(recorder_limit_reached());
    EXPECT_FALSE(recorder_active());
    recorder_finish(0, false, 0);  // after the limit: nothing more

    const std::string bytes = file_bytes(s.path);
    EXPECT_LE(bytes.size(), RECORDING_LIMIT_MIN);
    EXPECT_GT(bytes.size(), RECORDING_LIMIT_MIN - 2 * datagram.size());
    const RecordingScan scan = recording_scan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(scan.outcome, RecordingCheck::Ok) << recording_scan_text(scan);
    EXPECT_EQ(scan.records.back().kind, RecordKind::Limit);
    EXPECT_EQ(scan.records[4].kind, RecordKind::PaintPasses);
    EXPECT_EQ(scan.records[4].count, 3u);
    ASSERT_TRUE(replay_load_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), false, &error)) << error;
    EXPECT_STREQ(replay_ending(), "size limit");
    replay_close();
    std::remove(s.path.c_str());
    rmdir(dir.c_str());
}

TEST(Recorder, NeverOverwritesUnlessToldAndThenOnlyOnceRecording) {
    const std::string dir = temp_dir();
    RecordSettings s;
    s.path = dir + "/old.rec";
    FILE* f = std::fopen(s.path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep", f);
    std::fclose(f);
    std::string error;
    EXPECT_FALSE(recorder_check(s, &error));
    EXPECT_NE(error.find("--record-replace"), std::string::npos) << error;
    EXPECT_FALSE(recorder_open(s, &error));
    EXPECT_EQ(file_bytes(s.path), "keep");

    // Replacing: the old file stays until the recording has its start written.
    s.replace = true;
    ASSERT_TRUE(recorder_open(s, &error)) << error;
    EXPECT_EQ(file_bytes(s.path), "keep");
    recorder_stores(nullptr);
    recorder_start(0, false, 0);
    recorder_finish(0, false, 0);
    const std::string bytes = file_bytes(s.path);
    EXPECT_EQ(recording_scan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).outcome,
              RecordingCheck::Ok);

    // A command line too long to record: refused before any file is made,
    // so the same path can be given again.
    RecordSettings long_line;
    long_line.path = dir + "/new.rec";
    long_line.arguments = {std::string(RECORD_PAYLOAD_MAX, 'x')};
    EXPECT_FALSE(recorder_open(long_line, &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    EXPECT_NE(access(long_line.path.c_str(), F_OK), 0);

    // Not a regular file: refused even with replace.
    s.path = dir;
    EXPECT_FALSE(recorder_check(s, &error));
    std::remove((dir + "/old.rec").c_str());
    rmdir(dir.c_str());
}
