// zr40sim --headless against the real gpsd: gpsfake (gpsd-clients) starts a
// gpsd on a free loopback port and feeds it a log built from published
// sentences and a recorded-style track; the instrument's navigation store
// gets the log's position. Then the daemon is stopped in the middle of a run
// and started again: one report each way, and the position comes back. And
// recordings of real receivers through gpsd: a receiver of today's talkers
// gives its position and magnetic track, one without a fix gives nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/free_port.h"
#include "tests/support/text_search.h"
#include "tests/support/udp_socket.h"

namespace {

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";
const std::string kSamples = std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/samples.txt";
const std::string kTrack = std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/flight_track.nmea";

bool on_path(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

bool wait_accepting(uint16_t port, double timeout_s) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < end) {
        if (accepts(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct LogPosition {
    double lat, lon;
};

// The log for gpsfake: every sentence of the published samples (some without
// a fix or a position) when asked for, then the track, and the positions of
// all its recommended-minimum sentences.
std::string build_log(bool with_samples, std::vector<LogPosition>* positions) {
    std::string log;
    std::istringstream samples(with_samples ? file_bytes(kSamples) : ""), track(file_bytes(kTrack));
    std::string line;
    while (std::getline(samples, line))
        if (!line.empty() && line[0] == '$') log += line + "\r\n";
    while (std::getline(track, line))
        if (!line.empty() && line[0] == '$') log += line + "\n";
    std::istringstream all(log);
    while (std::getline(all, line)) {
        if (line.compare(3, 4, "RMC,") != 0) continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
        if (f.size() < 7 || f[3].size() < 4 || f[5].size() < 5) continue;
        double lat = std::stod(f[3].substr(0, 2)) + std::stod(f[3].substr(2)) / 60.0;
        double lon = std::stod(f[5].substr(0, 3)) + std::stod(f[5].substr(3)) / 60.0;
        positions->push_back({f[4] == "S" ? -lat : lat, f[6] == "W" ? -lon : lon});
    }
    return log;
}

// "GPS: position 33.81008 N 118.35210 W, ..." -> degrees, signed.
bool reported_position(const std::string& said, LogPosition* p) {
    const size_t at = said.find("GPS: position ");
    if (at == std::string::npos) return false;
    double lat = 0, lon = 0;
    char ns = 0, ew = 0;
    if (std::sscanf(said.c_str() + at, "GPS: position %lf %c %lf %c", &lat, &ns, &lon, &ew) != 4) return false;
    p->lat = ns == 'S' ? -lat : lat;
    p->lon = ew == 'W' ? -lon : lon;
    return true;
}

struct GpsdThroughGpsfake : ::testing::Test {
    std::string log_path;
    std::vector<LogPosition> positions;
    uint16_t port = 0;

    void SetUp() override {
        if (!on_path("gpsfake")) FAIL() << "gpsfake is missing: ./dev test installs gpsd and gpsd-clients";
        // gpsfake starts the gpsd it finds on the path.
        const char* path = std::getenv("PATH");
        setenv("PATH", (std::string("/usr/sbin:/usr/bin:/sbin:/bin:") + (path ? path : "")).c_str(), 1);
        port = free_tcp_port();
    }
    void write_log(bool with_samples) {
        log_path = std::string(ZR_BINARY_DIR) + "/gpsd_e2e_" + std::to_string(getpid()) + ".nmea";
        std::ofstream(log_path) << build_log(with_samples, &positions);
    }
    void TearDown() override {
        if (!log_path.empty()) std::remove(log_path.c_str());  // only the log written
    }

    // gpsd on the loopback port, fed ten sentences a second of a log (the
    // one written, by default), over and over.
    std::unique_ptr<Child> start_gpsfake(const std::string& tag, const std::string& log = "") {
        auto fake = std::make_unique<Child>(
            std::vector<std::string>{"gpsfake", "-q", "-c", "0.1", "-P", std::to_string(port),
                                     log.empty() ? log_path : log},
            tag, true);
        EXPECT_GT(fake->pid, 0);
        EXPECT_TRUE(wait_accepting(port, 15)) << file_bytes(fake->err);
        return fake;
    }

    bool matches_log(const LogPosition& p) const {
        for (const LogPosition& q : positions)
            if (std::fabs(q.lat - p.lat) < 2e-5 && std::fabs(q.lon - p.lon) < 2e-5) return true;
        return false;
    }
};

TEST_F(GpsdThroughGpsfake, SentencesOfTheLogReachTheNavigationStore) {
    write_log(true);
    auto fake = start_gpsfake("gpsd_e2e_fake");
    const uint16_t link = free_udp_port();
    Child sim({kZr40sim, "--headless", "--seconds", "6", "--no-dialogs", "--link-port", std::to_string(link),
               "--gps", "gpsd:127.0.0.1:" + std::to_string(port)},
              "gpsd_e2e_sim");
    ASSERT_EQ(sim.wait(30), 0);
    fake->stop();
    const std::string said = file_bytes(sim.err);
    EXPECT_EQ(count_of(said, "GPS: connected to gpsd at 127.0.0.1:" + std::to_string(port) + " (gpsd 3."), 1u)
        << said;
    LogPosition p{};
    ASSERT_TRUE(reported_position(said, &p)) << said;
    EXPECT_TRUE(matches_log(p)) << "reported " << p.lat << " " << p.lon << " is not in the log\n" << said;
}

TEST_F(GpsdThroughGpsfake, RealReceiversThroughTheDaemon) {
    struct Case {
        const char* file;   // tests/data/nmea/receivers/
        const char* said;   // what the run says
        bool position;      // and whether it reports a position at all
    };
    static const Case cases[] = {
        // SiRFstarV: $GNRMC, 359.11 true made magnetic by the model (15 E).
        {"sirfstarv.nmea", "0 kt, track 344 M", true},
        // Garmin Geko 201 in its demonstration mode: all of it void.
        {"garmin_geko201.nmea", "GPS: data arrives, but the receiver reports no fix yet", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto fake = start_gpsfake(std::string("gpsd_e2e_receiver_") + c.file,
                                  std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/receivers/" + c.file);
        const uint16_t link = free_udp_port();
        Child sim({kZr40sim, "--headless", "--seconds", "9", "--no-dialogs", "--link-port", std::to_string(link),
                   "--gps", "gpsd:127.0.0.1:" + std::to_string(port)},
                  std::string("gpsd_e2e_receiver_sim_") + c.file);
        ASSERT_EQ(sim.wait(30), 0);
        fake->stop();
        const std::string said = file_bytes(sim.err);
        EXPECT_EQ(count_of(said, c.said), 1u) << said;
        EXPECT_EQ(count_of(said, "GPS: position") > 0, c.position) << said;
    }
}

TEST_F(GpsdThroughGpsfake, DaemonStoppedAndStartedAgainIsReconnected) {
    write_log(false);  // positions all the way, so the position is lost only with the daemon
    auto fake = start_gpsfake("gpsd_e2e_fake1");
    const uint16_t link = free_udp_port();
    // Each step waits for what the run has said rather than for a fixed
    // time, so a busy machine makes the test slower, not wrong; the run's
    // length bounds the whole.
    Child sim({kZr40sim, "--headless", "--seconds", "30", "--no-dialogs", "--link-port", std::to_string(link),
               "--gps", "gpsd:127.0.0.1:" + std::to_string(port)},
              "gpsd_e2e_sim2");
    ASSERT_TRUE(wait_for_text(sim.err, "GPS: position ", 20)) << file_bytes(sim.err);
    fake->stop();  // gpsd goes away in the middle of the run
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for_text(sim.err, "GPS: no valid position any more", 20)) << file_bytes(sim.err);
    // Away long enough for at least two of the quiet retries (every 3 s).
    std::this_thread::sleep_until(gone + std::chrono::seconds(7));
    auto again = start_gpsfake("gpsd_e2e_fake2");
    EXPECT_TRUE(wait_for_text(sim.err, "GPS: position again:", 20)) << file_bytes(sim.err);
    ASSERT_EQ(sim.wait(40), 0);
    again->stop();
    const std::string said = file_bytes(sim.err);
    const std::string where = "gpsd at 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(count_of(said, "GPS: connected to " + where + " (gpsd"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: lost " + where), 1u) << said;
    EXPECT_EQ(count_of(said, "cannot reach"), 0u) << said;  // the retries while it is away are quiet
    EXPECT_EQ(count_of(said, "GPS: connected to " + where + " again"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: no valid position any more"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: position again:"), 1u) << said;
}

}  // namespace
