// The run's GPS through the host: the option values, the settings that decide
// whether the GPS is read, a recorded log replayed at its own pace into the
// instrument's navigation store, and a receiver on a pseudo-terminal that
// delivers and then goes away.
#include "host/gps_sources/gps_source.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "device/param_store.h"
#include "device/run_sources.h"
#include "gps/gps_nav_store.h"
#include "host/app_init.h"
#include "host/host_app.h"
#include "host/window/status_line.h"
#include "tests/support/text_search.h"
#include "tests/support/virtual_clock_host.h"

namespace {

const std::string kTrack = std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/flight_track.nmea";

TEST(GpsSourceOptions, ValuesOfGpsAndGpsFile) {
    struct Row {
        const char* gps;
        const char* file;
        bool ok;
        GpsSourceKind kind;
        uint32_t addr;
        uint16_t port;
        const char* path;
        uint32_t baud;
        const char* error;  // part of the reason
    };
    static const Row rows[] = {
        {nullptr, nullptr, true, GpsSourceKind::None, 0x7F000001, 2947, "", 0, ""},
        {"gpsd", nullptr, true, GpsSourceKind::Gpsd, 0x7F000001, 2947, "", 0, ""},
        {"gpsd:localhost", nullptr, true, GpsSourceKind::Gpsd, 0x7F000001, 2947, "", 0, ""},
        {"gpsd:127.0.0.2:3000", nullptr, true, GpsSourceKind::Gpsd, 0x7F000002, 3000, "", 0, ""},
        {"gpsd:gps.example:2947", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "dotted IPv4"},
        {"gpsd:127.0.0.1:0", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "1 to 65535"},
        {"gpsd:127.0.0.1:0x10", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "1 to 65535"},
        {"gpsd:127.0.0.1: 80", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "1 to 65535"},
        {"/dev/ttyUSB0", nullptr, true, GpsSourceKind::Serial, 0x7F000001, 2947, "/dev/ttyUSB0", 0, ""},
        {"/dev/ttyACM1:9600", nullptr, true, GpsSourceKind::Serial, 0x7F000001, 2947, "/dev/ttyACM1", 9600, ""},
        {"/dev/ttyUSB0:9601", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "one of 1200"},
        {"/dev/ttyUSB0:", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "one of 1200"},
        {":4800", nullptr, false, GpsSourceKind::None, 0, 0, "", 0, "serial device"},
        // A stable device name with colons of its own, with and without a rate.
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", nullptr, true, GpsSourceKind::Serial,
         0x7F000001, 2947, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", 0, ""},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:38400", nullptr, true, GpsSourceKind::Serial,
         0x7F000001, 2947, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", 38400, ""},
        {nullptr, "flight.nmea", true, GpsSourceKind::File, 0x7F000001, 2947, "flight.nmea", 0, ""},
        {nullptr, "", false, GpsSourceKind::None, 0, 0, "", 0, "file name"},
        {"gpsd", "flight.nmea", false, GpsSourceKind::None, 0, 0, "", 0, "give one"},
    };
    for (const Row& r : rows) {
        GpsSourceSettings s;
        std::string error;
        const std::string label = std::string(r.gps ? r.gps : "-") + " / " + (r.file ? r.file : "-");
        ASSERT_EQ(gps_source_parse(r.gps, r.file, &s, &error), r.ok) << label << ": " << error;
        if (!r.ok) {
            EXPECT_NE(error.find(r.error), std::string::npos) << label << ": " << error;
            continue;
        }
        EXPECT_EQ(s.kind, r.kind) << label;
        EXPECT_EQ(s.gpsd_addr, r.addr) << label;
        EXPECT_EQ(s.gpsd_port, r.port) << label;
        EXPECT_EQ(s.path, r.path) << label;
        EXPECT_EQ(s.baud, r.baud) << label;
    }
}

// The instrument's settings decide whether the GPS reaches it.
TEST(GpsSourceSettingsRule, NavSourceNoneReadsSerial1AndOtherSettingsSayWhatToChange) {
    struct Row {
        int32_t nav, serial_1;
        int32_t mode;         // the input mode for the run
        const char* message;  // part of the one report ("": no report)
    };
    static const Row rows[] = {
        {0, 2, GPS_INPUT_NMEA_4800, "\"GPS NAV SRC\" is \"NONE\"; this run reads the GPS on \"SERIAL 1\" (\"NMEA 4800\")"},
        {0, 1, GPS_INPUT_AVIATION, "(\"AV 9600\"), without storing it"},
        {1, 3, GPS_INPUT_NMEA_9600, ""},
        {0, 0, GPS_INPUT_NONE, "\"SERIAL 1\" is \"NONE\": set it to \"NMEA 4800\""},
        {1, 4, GPS_INPUT_XPDR, "\"SERIAL 1\" is \"TMBR GPS\": set it to"},
        {2, 2, GPS_INPUT_XPDR, "\"GPS NAV SRC\" is \"SERIAL 2\": set it to \"SERIAL 1\""},  // SERIAL 2: TAMBER
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(app_init_all());
        status_line_init();
        param_set(PARAM_GPS_NAV_SRC, r.nav);
        param_set(PARAM_SERIAL_1, r.serial_1);
        GpsSourceSettings s;
        s.kind = GpsSourceKind::File;
        s.path = kTrack;
        testing::internal::CaptureStderr();
        std::string error;
        ASSERT_TRUE(gps_source_open(s, 0, &error)) << error;
        // Ten seconds of the log's bytes, offered to the serial task.
        for (uint64_t t = 0; t <= 10000; t += 20) {
            gps_source_poll(t);
            gps_nav_task();
            if (t % 1000 == 0) gps_nav_tick();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string label = "nav " + std::to_string(r.nav) + " serial 1 " + std::to_string(r.serial_1);
        EXPECT_EQ(gps_nav_input_mode(), r.mode) << label;
        EXPECT_EQ(param_get(PARAM_GPS_NAV_SRC), r.nav) << label << ": the rule is for the run, not stored";
        if (r.message[0] == '\0') {
            // Settings that let the GPS through: nothing to tell.
            EXPECT_EQ(said.find("GPS NAV SRC"), std::string::npos) << label << ": " << said;
            EXPECT_EQ(said.find("set it to"), std::string::npos) << label << ": " << said;
        } else {
            EXPECT_NE(said.find(r.message), std::string::npos) << label << ": " << said;
        }
        const bool read = r.mode == GPS_INPUT_NMEA_4800 || r.mode == GPS_INPUT_NMEA_9600;
        EXPECT_EQ(gps_nav_position_valid(), read) << label;
        if (r.mode == GPS_INPUT_NONE || r.mode == GPS_INPUT_XPDR) {
            EXPECT_EQ(gps_source_bytes_fed(), 0u) << label << ": nothing is fed";
        }
        gps_source_close();
    }
}

// The host on a virtual clock with a GPS source, as the backends run it.
struct GpsThroughHost : ::testing::Test, VirtualClockHost {
    void start(const GpsSourceSettings& gps) {
        HostOptions options;
        options.gps = gps;
        VirtualClockHost::start(options);
    }
};

// The latitude and longitude of the log's $GPRMC at hhmmss, in degrees.
void rmc_position(const std::string& hhmmss, double* lat, double* lon) {
    std::ifstream f(kTrack);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("$GPRMC," + hhmmss, 0) != 0) continue;
        std::stringstream fields(line);
        std::string field[7];
        for (auto& x : field) std::getline(fields, x, ',');
        *lat = std::stod(field[3].substr(0, 2)) + std::stod(field[3].substr(2)) / 60.0;
        *lon = std::stod(field[5].substr(0, 3)) + std::stod(field[5].substr(3)) / 60.0;
        return;
    }
    FAIL() << "no RMC at " << hhmmss;
}

TEST_F(GpsThroughHost, RecordedLogReachesTheStoreAtThePaceOfItsTimeStamps) {
    GpsSourceSettings gps;
    std::string error;
    ASSERT_TRUE(gps_source_parse(nullptr, kTrack.c_str(), &gps, &error)) << error;
    start(gps);
    EXPECT_TRUE(run_gps_source_given());

    // The second tick at 30 s has seen the 12:00:29 fix, not the 12:00:30
    // one, which is due at 30.000 s and is fed on the frame tick after it.
    double lat = 0, lon = 0;
    for (const char* t : {"120029", "120030"}) {
        run_to(t[5] == '9' ? 29990 : 30990);
        rmc_position(t, &lat, &lon);
        EXPECT_NEAR(gps_nav_latitude_deg(), lat, 1e-5) << t;
        EXPECT_NEAR(gps_nav_longitude_deg(), lon, 1e-5) << t;
    }
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_EQ(gps_nav_ground_speed_kt(), 115);
    EXPECT_TRUE(gps_nav_track_valid());
    EXPECT_STREQ(gps_nav_waypoint_id(), "SPY");
    EXPECT_TRUE(gps_nav_distance_valid());

    // The whole log, then its values run out.
    run_to(186000);
    finish();
    EXPECT_EQ(count_of(said, "GPS: replaying flight_track.nmea: 540 sentences over 2 min 59 s"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: flight_track.nmea has 1 line that is not a valid sentence (fed as is)"), 1u) << said;  // the header comment
    EXPECT_EQ(count_of(said, "GPS: position 52.30027 N 4.75925 E, 115 kt, track 298 M"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: end of the log flight_track.nmea after 2 min 59 s"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: no valid position any more"), 1u) << said;
    EXPECT_FALSE(gps_nav_position_valid());
}

// A pseudo-terminal pair: the test writes as the receiver on the master.
// The test holds the slave open as well, for two reasons. The kernel hands a
// written byte to the slave side a moment later, from a worker of its own,
// and under load that moment can be longer than a run of many simulated
// seconds: `deliver` waits until the bytes are there to be read. And a
// pseudo-terminal's number is free for the next one as soon as both sides
// are closed: with the slave held, the number of an unplugged receiver stays
// taken until the test ends, so the host's retries on its path cannot open a
// pseudo-terminal another test (or program) made meanwhile.
struct Pty {
    int master = -1;
    int slave_fd = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave_fd = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave_fd >= 0) slave = ptsname(master);
    }
    ~Pty() {
        close_master();
        if (slave_fd >= 0) close(slave_fd);
    }
    // Writes as the receiver and waits (up to 10 s) until the bytes can be read
    // on the slave side. Only call it with the earlier bytes already read.
    void deliver(const std::string& text) const {
        ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 0;
        while (ioctl(slave_fd, FIONREAD, &waiting) == 0 && static_cast<size_t>(waiting) < text.size() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(static_cast<size_t>(waiting), text.size()) << "the bytes never reached the slave side";
    }
    void close_master() {
        if (master >= 0) close(master);
        master = -1;
    }
};

TEST_F(GpsThroughHost, SerialReceiverDeliversThenGoesAwayAndTheRunGoesOn) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    GpsSourceSettings gps;
    std::string error;
    ASSERT_TRUE(gps_source_parse(pty.slave.c_str(), nullptr, &gps, &error)) << error;
    start(gps);
    run_to(100);
    // The port was set to raw 8N1 at 4800 baud, the rate of "NMEA 4800".
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.master, &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B4800));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

    // A sentence split across writes, as a slow line delivers it.
    pty.deliver("$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F\r\n$GPRMB,A,0.66,L,003,004,");
    run_to(500);
    pty.deliver("4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\r\n");
    run_to(1000);
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_NEAR(gps_nav_latitude_deg(), 52.850155, 1e-5);
    EXPECT_EQ(gps_nav_track_deg(), 230.0f);  // 230.5 true less the variation, 1.4 east, as a whole 1
    EXPECT_STREQ(gps_nav_waypoint_id(), "004");

    pty.close_master();  // unplugged
    run_to(12000);       // retries every 3 s, quietly
    finish();
    EXPECT_EQ(count_of(said, "GPS: reading " + pty.slave + " at 4800 baud, 8N1"), 1u) << said;
    EXPECT_EQ(count_of(said, "went away"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: no valid position any more"), 1u) << said;
    EXPECT_GT(host_presentations(), 500u);  // the frames went on
}

// Data without a position: the hint says what is wrong, once. A receiver
// of today's talkers gives its position without one.
TEST_F(GpsThroughHost, DataWithoutAPositionIsExplained) {
    struct Case {
        const char* sentences;  // sent once a second
        const char* said;       // the hint; nullptr: a position and no hint
    };
    static const Case cases[] = {
        // A depth sounder's chart position and a receiver's GNS sentences.
        {"$ECGLL,4426.1130,N,07140.5579,W,194102,A\r\n$GPGNS,003956.00,4552.65403,S,17030.00668,E,AAAN,12,0.64,14.2,1.8,,,V\r\n",
         "GPS: data arrives, but as $ECGLL, $GPGNS, which the instrument does not read"},
        // A receiver without a fix (the TN-200 of the fixtures).
        {"$GPGGA,000416.984,0000.0000,N,00000.0000,E,0,00,50.0,0.0,M,0.0,M,0.0,0000*70\r\n"
         "$GPRMC,000416.984,V,36000.0000,N,72000.0000,E,0.000000,,260120,,*3B\r\n",
         "GPS: data arrives, but the receiver reports no fix yet"},
        // Sentences mangled on the way (the rate of another receiver).
        {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,,,230394,,,S*4C\r\n",
         "GPS: data arrives, but every sentence is damaged"},
        // Satellites only.
        {"$GPGSA,A,1,,,,,,,,,,,,,50.0,50.0,50.0*05\r\n", "GPS: data arrives, but no position yet"},
        // Several constellations: read as any other receiver.
        {"$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07\r\n", nullptr},
    };
    for (const Case& c : cases) {
        Pty pty;
        ASSERT_FALSE(pty.slave.empty());
        GpsSourceSettings gps;
        std::string error;
        ASSERT_TRUE(gps_source_parse((pty.slave + ":9600").c_str(), nullptr, &gps, &error)) << error;
        start(gps);
        for (int s = 0; s < 8; ++s) {
            pty.deliver(c.sentences);
            run_to(static_cast<uint64_t>(s + 1) * 1000);
        }
        termios tio{};
        ASSERT_EQ(tcgetattr(pty.master, &tio), 0);
        EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B9600));  // the rate given wins
        finish();
        if (c.said == nullptr) {
            EXPECT_TRUE(gps_nav_position_valid()) << said;
            EXPECT_EQ(count_of(said, "data arrives, but"), 0u) << said;
        } else {
            EXPECT_FALSE(gps_nav_position_valid()) << c.said;
            EXPECT_EQ(count_of(said, c.said), 1u) << said;
        }
        said.clear();
    }
}

TEST_F(GpsThroughHost, NotASerialPortIsSaidOnceAndTheRunGoesOn) {
    GpsSourceSettings gps;
    std::string error;
    ASSERT_TRUE(gps_source_parse(kTrack.c_str(), nullptr, &gps, &error)) << error;
    start(gps);
    run_to(10000);
    finish();
    EXPECT_EQ(count_of(said, "is not a serial port"), 1u) << said;
    EXPECT_NE(said.find("use --gps-file"), std::string::npos) << said;
}

}  // namespace
