// The instrument flown by a real FlightGear: the lines it sent in a flight of
// its Cessna 172P (tests/data/flightgear), replayed through the host over
// loopback at the times they arrived. Every line's values reach the sensors
// as FlightGear had them, the sensors stay up at FlightGear's own rate (about
// 13 lines a second), the altimeter setting follows FlightGear's, and in the
// skids the drawn ball sits on the side of FlightGear's own ball, as far
// along the tube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/flight_input.h"
#include "device/sim_devices.h"
#include "host/flight_sources/fgfs_generic.h"
#include "tests/support/drawn_slip_ball.h"
#include "tests/support/udp_socket.h"
#include "tests/support/virtual_clock_host.h"

namespace {

const std::string kRecording = std::string(ZR_SOURCE_DIR) + "/tests/data/flightgear/c172p_manoeuvres.txt";

// FlightGear's Cessna's ball reaches the end of its tube at 1.623 (9.3
// degrees at 5.729 a unit), positive with the ball to the left.
constexpr double kFgfsBallStop = 9.3 / 5.729;

enum Column { ROLL = 0, PITCH = 1, HEADING_MAG = 3, IAS = 4, PRESSURE_ALT = 6, VS = 7, BALL = 8, G = 9, AOA = 10,
              BARO = 16 };

struct RecordedLine {
    double t = 0;      // seconds, as it arrived
    std::string text;  // the datagram
    std::vector<double> v;
};
struct Excerpt {
    std::string name;
    std::vector<RecordedLine> lines;
};

// Read with the standard library, not the instrument's parser.
std::vector<Excerpt> load_recording() {
    std::vector<Excerpt> out;
    std::ifstream in(kRecording);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            out.push_back({line.substr(2), {}});
            continue;
        }
        if (line.empty() || out.empty()) continue;
        RecordedLine r;
        const size_t space = line.find(' ');
        r.t = std::strtod(line.c_str(), nullptr);
        r.text = line.substr(space + 1) + "\n";
        std::istringstream fields(line.substr(space + 1));
        std::string f;
        while (std::getline(fields, f, ',')) r.v.push_back(std::strtod(f.c_str(), nullptr));
        out.back().lines.push_back(r);
    }
    return out;
}

double wrap180(double d) { return std::remainder(d, 360.0); }

struct FlightGearRecording : ::testing::Test, VirtualClockHost {};

TEST_F(FlightGearRecording, InstrumentFollowsEveryLineAndTheBallFollowsFlightGearsBall) {
    const std::vector<Excerpt> excerpts = load_recording();
    ASSERT_EQ(excerpts.size(), 8u) << kRecording;
    TestUdpSocket sender;
    HostOptions options;
    options.link.local_port = 0;
    options.flight_data.kind = FlightDataKind::FlightGear;
    options.flight_data.port = free_udp_port();
    start(options);
    run_to(10000);  // past the start-up screen

    for (const Excerpt& e : excerpts) {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(e.lines.empty());
        // Each excerpt is cut from steady flight: its first line held for
        // 3 s, as the flight held it before the cut, lets the ball settle.
        const RecordedLine& first = e.lines.front();
        for (uint64_t end = now_ms() + 3000; now_ms() < end;) {
            sender.send_to(options.flight_data.port, std::vector<uint8_t>(first.text.begin(), first.text.end()));
            run_to(now_ms() + 80);
        }
        const uint64_t start_ms = now_ms();
        double ball_sum = 0;
        int ball_lines = 0;
        for (const RecordedLine& r : e.lines) {
            ASSERT_EQ(r.v.size(), static_cast<size_t>(FGFS_FIELD_COUNT)) << r.text;
            const uint64_t due = start_ms + static_cast<uint64_t>(std::lround((r.t - first.t) * 1000.0));
            run_to(std::max(due, now_ms()));
            sender.send_to(options.flight_data.port, std::vector<uint8_t>(r.text.begin(), r.text.end()));
            run_to(now_ms() + 20);  // the next frame tick takes it
            EXPECT_NEAR(dev_roll(), r.v[ROLL], 5e-4) << r.text;
            EXPECT_NEAR(dev_pitch(), r.v[PITCH], 5e-4) << r.text;
            EXPECT_NEAR(wrap180(dev_heading() - r.v[HEADING_MAG]), 0.0, 5e-4) << r.text;
            EXPECT_NEAR(dev_ias(), r.v[IAS], 5e-3) << r.text;
            EXPECT_NEAR(dev_pressure_alt(), r.v[PRESSURE_ALT], 0.05) << r.text;
            EXPECT_NEAR(dev_vs(), r.v[VS], 0.05) << r.text;
            EXPECT_NEAR(dev_load_factor(), r.v[G], 5e-4) << r.text;
            EXPECT_NEAR(dev_aoa(), r.v[AOA], 5e-3) << r.text;
            // FlightGear's ball left (positive) is the instrument's left
            // (negative), the same share of the way to the stop.
            EXPECT_NEAR(dev_slip() / FLIGHT_SLIP_AT_STOP, -r.v[BALL] / kFgfsBallStop, 1e-3) << r.text;
            EXPECT_EQ(dev_attitude_valid(), 1) << r.text;
            EXPECT_TRUE(dev_air_data_valid()) << r.text;
            if (now_ms() - start_ms >= 1000) {
                ball_sum += std::clamp(-r.v[BALL] / kFgfsBallStop, -1.0, 1.0) * 42.0;
                ++ball_lines;
            }
        }
        EXPECT_NEAR(dev_baro_setting(), first.v[BARO], 0.005) << "the altimeter setting follows FlightGear's";
        // The ball of the last second, against the drawn one (the display
        // filter smooths it over about a second and a half).
        if (e.name.rfind("skid", 0) == 0 || e.name.rfind("bank", 0) == 0 || e.name == "level") {
            ASSERT_GT(ball_lines, 0);
            EXPECT_NEAR(drawn_slip_ball_offset(), ball_sum / ball_lines, 3.0);
        }
        if (e.name == "skid-right-rudder") {
            EXPECT_LT(drawn_slip_ball_offset(), -15.0) << "well left, as FlightGear's";
        }
        if (e.name == "skid-left-rudder") {
            EXPECT_GT(drawn_slip_ball_offset(), 15.0) << "well right, as FlightGear's";
        }
    }
    finish();
    EXPECT_EQ(said.find("no data from FlightGear"), std::string::npos) << said;
}

}  // namespace
