// The pace of a recorded NMEA log: which time stamps count, when each line is
// due, and which files are refused.
#include "host/gps_sources/nmea_replay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "host/window/status_line.h"

namespace {

TEST(NmeaReplay, TimeStampsOfTheSentencesThatCarryThem) {
    struct Row {
        const char* line;
        NmeaStamp stamp;  // None: no stamp
        uint32_t ms;
    };
    static const Row rows[] = {
        {"$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E*6B", NmeaStamp::Rmc, 82908000},
        {"$GPRMC,205150.00,V,,,,,,,,,,,V*4a", NmeaStamp::Rmc, 75110000},  // lower-case checksum, no fix
        {"$GNRMC,123519.25,A,4807.038,N,01131.000,E,,,230394,,*2A", NmeaStamp::Rmc, 45319250},  // any talker
        {"$GPGGA,184851,4311.1168,N,01208.2004,E,3,0,0.0,335.3,M,0.0,M,,*43", NmeaStamp::Gga, 67731000},
        {"$INGLL,4426.1130,N,07140.5579,W,194102,A*2C", NmeaStamp::Gll, 70862000},
        {"$GPZDA,193913.00,07,09,2018,00,00*63", NmeaStamp::Zda, 70753000},
        {"$GPRMC,230148,A,3348.605,N,11821.127,W,000.0,209.4,261002,013.8,E*6B", NmeaStamp::None, 0},  // bad checksum
        {"$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E", NmeaStamp::None, 0},     // none
        {"$GPRMC,,V,,,,,,,260810,1.0,E,N*34", NmeaStamp::None, 0},              // no time
        {"$GPGGA,,,,,,0,,,,M,,M,,*66", NmeaStamp::None, 0},
        {"$GPRMC,2301,A*0A", NmeaStamp::None, 0},                               // short time
        {"$GPRMC,246000,A*0A", NmeaStamp::None, 0},                             // hour 24
        {"$GPGLL,4916.45,N*3B", NmeaStamp::None, 0},                            // cut short before the time
        {"$GPRMB,A,,,,,,,,,,,,V*71", NmeaStamp::None, 0},
    };
    for (const Row& r : rows) {
        uint32_t ms = 0;
        NmeaStamp stamp = NmeaStamp::None;
        EXPECT_EQ(nmea_time_stamp(r.line, std::strlen(r.line), &stamp, &ms), r.stamp != NmeaStamp::None) << r.line;
        if (r.stamp != NmeaStamp::None) {
            EXPECT_EQ(stamp, r.stamp) << r.line;
            EXPECT_EQ(ms, r.ms) << r.line;
        }
    }
}

TEST(NmeaReplay, LinesAreDueAtTheirEpochsStamp) {
    // GGA before the first stamp goes at once; the RMB after an RMC shares its
    // time; garbage is scheduled like any other line; a CR before the LF is
    // not part of the line; a too-long line is left out.
    const std::string log =
        "$GPGGA,120000,5218.0,N,00445.6,E,1,09,0.9,914.4,M,46.9,M,,*5E\r\n"
        "$GPRMC,120000.00,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*55\r\n"
        "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\n"
        "garbage \x01\x02 line\n" +
        std::string(NMEA_LOG_LINE_MAX + 1, 'x') + "\n" +
        "$GPRMC,120001.50,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*51\n"
        "\n"
        "$GPRMC,120003,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*78\n";
    std::vector<NmeaLogLine> lines;
    NmeaLogSummary sum;
    ASSERT_TRUE(nmea_log_schedule(log, &lines, &sum));
    const uint64_t due[] = {0, 0, 0, 0, 1500, 3000};
    ASSERT_EQ(lines.size(), std::size(due));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].due_ms, due[i]) << "line " << i;
    EXPECT_EQ(log.substr(lines[1].offset, lines[1].length).back(), '5');  // no CR
    EXPECT_EQ(sum.lines, 6u);
    EXPECT_EQ(sum.stamps, 3u);
    EXPECT_EQ(sum.too_long, 1u);
    EXPECT_EQ(sum.sentences, 4u);  // the GGA's checksum is wrong on purpose
    EXPECT_EQ(sum.duration_ms, 3000u);
}

TEST(NmeaReplay, StampsThatJumpCountAsOneSecondAndMidnightIsCrossed) {
    auto rmc = [](const char* t) {
        const std::string body = std::string("GPRMC,") + t + ",A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E";
        unsigned sum = 0;
        for (char c : body) sum ^= static_cast<unsigned char>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\n", sum);
        return "$" + body + tail;
    };
    const std::string log = rmc("235959") + rmc("000001") +  // over midnight: 2 s
                            rmc("000031") +                  // a 30 s gap in the recording is kept
                            rmc("120000") +                  // another recording joined on: 1 s
                            rmc("115950");                   // backwards: 1 s
    std::vector<NmeaLogLine> lines;
    NmeaLogSummary sum;
    ASSERT_TRUE(nmea_log_schedule(log, &lines, &sum));
    const uint64_t due[] = {0, 2000, 32000, 33000, 34000};
    ASSERT_EQ(lines.size(), std::size(due));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].due_ms, due[i]) << "line " << i;
}

// A receiver that sends no RMC (a Hemisphere: GGA twice a second, VTG, ZDA
// once a second) plays at the pace of its GGA times; a GGA sent before its
// epoch's RMC is due with that RMC, not a second early; a stamp of another
// kind far from the pace (GPS time beside UTC) does not move it.
TEST(NmeaReplay, PaceFromGgaGllOrZdaWhenThereIsNoRmc) {
    struct Case {
        const char* what;
        std::string log;
        NmeaPace pace;
        std::vector<uint64_t> due;
    };
    const Case cases[] = {
        {"GGA without RMC",
         "$GPGGA,194050.00,4221.8237733,N,07101.9411707,W,1,00,3.3,10.835,M,-33.320,M,,*62\n"
         "$GPVTG,330.63,T,345.26,M,0.00,N,0.00,K,A*20\n"
         "$GPZDA,194050.00,07,09,2018,00,00*6A\n"
         "$GPGGA,194050.50,4221.8237941,N,07101.9410746,W,1,00,3.3,10.526,M,-33.320,M,,*67\n"
         "$GPVTG,156.55,T,171.19,M,0.00,N,0.00,K,A*2E\n"
         "$GPGGA,194051.00,4221.8238054,N,07101.9410555,W,1,00,3.3,10.862,M,-33.320,M,,*6C\n"
         "$GPZDA,194051.00,07,09,2018,00,00*6B\n",
         NmeaPace::Others, {0, 0, 0, 500, 500, 1000, 1000}},
        // ZDA through the seconds without a fix, GGA once there is one; a
        // GLL time a hundredth behind the GGA's is the same epoch.
        {"ZDA before the fix",
         "$GPZDA,194047.00,07,09,2018,00,00*6C\n"
         "$GPGGA,,,,,,0,,,,M,,M,,*66\n"
         "$GPZDA,194048.00,07,09,2018,00,00*63\n"
         "$GPGGA,194050.00,4221.8237733,N,07101.9411707,W,1,00,3.3,10.835,M,-33.320,M,,*62\n"
         "$GPGLL,4221.8237,N,07101.9411,W,194049.99,A,A*7B\n"
         "$GPZDA,194050.00,07,09,2018,00,00*6A\n"
         "$GPGGA,194050.50,4221.8237941,N,07101.9410746,W,1,00,3.3,10.526,M,-33.320,M,,*67\n",
         NmeaPace::Others, {0, 0, 1000, 3000, 3000, 3000, 3500}},
        {"ZDA alone",
         "$GPZDA,051134.000,04,07,2012,,*56\n$GPGSA,A,3,12,25,21,29,30,,,,,,,,2.6,1.9,1.8*38\n"
         "$GPZDA,051135.000,04,07,2012,,*57\n",
         NmeaPace::Others, {0, 0, 1000}},
        {"GGA before its RMC",
         "$GPRMC,120000.00,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*55\n"
         "$GPGGA,120001.00,5218.0160,N,00445.5548,E,1,09,0.9,914.4,M,46.9,M,,*6D\n"
         "$GPGSA,A,3,12,25,21,29,30,,,,,,,,2.6,1.9,1.8*38\n"
         "$GPRMC,120001.00,A,5218.0160,N,00445.5548,E,115.0,300.0,180925,2.0,E*59\n"
         "$GPGGA,120019.00,5218.0160,N,00445.5548,E,1,09,0.9,914.4,M,46.9,M,,*64\n"
         "$GPRMC,120002.00,A,5218.0160,N,00445.5548,E,115.0,300.0,180925,2.0,E*5A\n",
         NmeaPace::Rmc, {0, 1000, 1000, 1000, 1000, 2000}},
    };
    for (const Case& c : cases) {
        std::vector<NmeaLogLine> lines;
        NmeaLogSummary sum;
        ASSERT_TRUE(nmea_log_schedule(c.log, &lines, &sum)) << c.what;
        EXPECT_EQ(sum.pace, c.pace) << c.what;
        ASSERT_EQ(lines.size(), c.due.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].due_ms, c.due[i]) << c.what << ", line " << i;
    }
}

TEST(NmeaReplay, LogWithoutStampsPlaysOneLineASecond) {
    std::vector<NmeaLogLine> lines;
    NmeaLogSummary sum;
    ASSERT_TRUE(nmea_log_schedule("$GPRMB,A,,,,,,,,,,,,V*71\n$GPRMB,A,,,,,,,,,,,,V*71\nthird", &lines, &sum));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].due_ms, 2000u);
    EXPECT_EQ(sum.stamps, 0u);
}

TEST(NmeaReplay, FeedsWholeLinesWhenDueAndWaitsWhenThereIsNoRoom) {
    const std::string path = std::string(ZR_BINARY_DIR) + "/nmea_replay_test.nmea";
    {
        std::ofstream f(path, std::ios::binary);
        f << "$GPRMC,120000.00,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*55\n"
             "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\n"
             "$GPRMC,120001.50,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*51\n";
    }
    std::string error;
    ASSERT_TRUE(nmea_replay_load(path.c_str(), &error)) << error;
    status_line_init();
    nmea_replay_start(10000);
    uint8_t buf[256];
    GpsByteSink small{buf, 80};  // room for one sentence, not two
    nmea_replay_poll(10000, small);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), small.used),
              "$GPRMC,120000.00,A,5218.0000,N,00445.6000,E,115.0,300.0,180925,2.0,E*55\r\n");
    GpsByteSink big{buf, sizeof buf};
    nmea_replay_poll(11499, big);
    EXPECT_EQ(nmea_replay_lines_fed(), 2u);  // the RMB waited for room; the next RMC is not due
    nmea_replay_poll(11500, big);
    EXPECT_EQ(nmea_replay_lines_fed(), 3u);
    EXPECT_STREQ(status_line_text(11500), "GPS: end of the log nmea_replay_test.nmea after 2 s");
    nmea_replay_stop();
}

TEST(NmeaReplay, RefusesWhatIsNotALogFile) {
    const std::string empty = std::string(ZR_BINARY_DIR) + "/nmea_replay_empty.nmea";
    std::ofstream(empty).close();
    struct Row {
        std::string path;
        const char* reason;
    };
    const Row rows[] = {
        {"/nonexistent/log.nmea", "No such file"},
        {ZR_BINARY_DIR, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {empty, "no lines"},
        {"/proc/self/mem", "read failed"},  // a read error, not an empty log
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(nmea_replay_load(r.path.c_str(), &error)) << r.path;
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        EXPECT_NE(error.find(r.path), std::string::npos) << error;
    }
}

}  // namespace
