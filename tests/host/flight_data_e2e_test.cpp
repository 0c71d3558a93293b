// zr40sim --headless flown by a flight simulator: flight-sender sends the
// scripted manoeuvre as FlightGear generic lines (made from the shipped
// protocol file) or X-Plane DATA packets, with every seventh packet damaged
// and a two-second silence near the end; zrlink-sim plays the link module and
// prints the attitude the instrument sends once a second. The attitude shows
// the 30-degree bank within half a degree, the heading crosses north the
// short way, the climb shows, and the silence is said once each way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/text_search.h"
#include "tests/support/udp_socket.h"

namespace {

const std::string kZr40sim = std::string(ZR_BINARY_DIR) + "/host/zr40sim";
const std::string kZrlinkSim = std::string(ZR_BINARY_DIR) + "/tools/zrlink_sim/zrlink-sim";
const std::string kSender = std::string(ZR_BINARY_DIR) + "/tools/flight_sender/flight-sender";
const std::string kProtocol = std::string(ZR_SOURCE_DIR) + "/packaging/flightgear/zr40sim.xml";

struct Attitude {
    double t, roll, pitch, heading;
};

// zrlink-sim's "   12.345  ATTITUDE roll 30.0 pitch 2.0 heading 298.0 (magnetic) ..." lines.
std::vector<Attitude> attitudes(const std::string& out) {
    std::vector<Attitude> got;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Attitude a{};
        if (std::sscanf(line.c_str(), " %lf ATTITUDE roll %lf pitch %lf heading %lf", &a.t, &a.roll, &a.pitch,
                        &a.heading) == 4)
            got.push_back(a);
    }
    return got;
}

double wrap180(double d) {
    d = std::fmod(d + 540.0, 360.0) - 180.0;
    return d;
}

class FlightDataEndToEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(FlightDataEndToEnd, ManoeuvreReachesTheInstrumentAndTheLink) {
    const std::string format = GetParam();
    const std::string name = format == "fgfs" ? "FlightGear" : "X-Plane";
    const uint16_t link = free_udp_port(), module = free_udp_port(), flight = free_udp_port();
    const std::string tag = "flight_e2e_" + format;
    Child sim({kZr40sim, "--headless", "--seconds", "41", "--no-dialogs", "--link-port", std::to_string(link),
               "--link-peer", "127.0.0.1:" + std::to_string(module), "--flight-data",
               format + ":" + std::to_string(flight)},
              tag + "_instrument");
    // The senders start once the instrument listens on both its ports; the
    // flight data goes on past the instrument's end, so the only silence it
    // sees is the gap.
    ASSERT_TRUE(wait_until_bound(link, 20.0) && wait_until_bound(flight, 20.0)) << file_bytes(sim.err);
    Child module_sim({kZrlinkSim, "--port", std::to_string(module), "--instrument", "127.0.0.1:" + std::to_string(link),
                      "--seconds", "40", "--traffic", "2"},
                     tag + "_module");
    Child sender({kSender, format, "--protocol", kProtocol, "--to", "127.0.0.1:" + std::to_string(flight),
                  "--seconds", "42", "--garbage", "7", "--gap", "36:38"},
                 tag + "_sender");
    EXPECT_EQ(sender.wait(60), 0) << file_bytes(sender.err);
    EXPECT_EQ(module_sim.wait(60), 0);
    EXPECT_EQ(sim.wait(60), 0);
    const std::string said = file_bytes(sim.err);
    const std::vector<Attitude> a = attitudes(file_bytes(module_sim.out));
    ASSERT_GT(a.size(), 25u) << file_bytes(module_sim.out);

    // The script: level on 300 until 5 s, rolled into 30 degrees right by
    // 10 s, held to 27 s (the turn passes north near 19 s), rolled out by
    // 32 s, then a climb at 5.5 degrees nose up from about 34 s. The windows
    // leave a second or more for the start-up of the three programs.
    bool crossed_north = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Attitude& x = a[i];
        if (x.t > 2 && x.t < 4) {
            EXPECT_NEAR(x.roll, 0.0, 0.5) << "level at " << x.t;
            EXPECT_NEAR(x.heading, 298.0, 1.0) << "on 300 true, 298 magnetic, at " << x.t;
        }
        if (x.t > 12 && x.t < 26) {
            EXPECT_NEAR(x.roll, 30.0, 0.5) << "the bank at " << x.t;
        }
        if (x.t > 34.5 && x.t < 35.8) {
            EXPECT_GT(x.pitch, 5.0) << "the climb at " << x.t;
        }
        if (i > 0 && x.t > 8 && x.t < 30) {
            const double step = wrap180(x.heading - a[i - 1].heading);
            EXPECT_GE(step, -0.5) << "the right turn goes the short way at " << x.t;
            EXPECT_LE(step, 15.0) << "the right turn goes the short way at " << x.t;
            if (a[i - 1].heading > 300 && x.heading < 60) crossed_north = true;
        }
    }
    EXPECT_TRUE(crossed_north) << file_bytes(module_sim.out);

    EXPECT_EQ(count_of(said, "FLIGHT DATA: receiving " + name), 1u) << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: ignoring packets that are not " + name), 1u) << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: no data from " + name + " for 1 s"), 1u) << said;
    EXPECT_EQ(count_of(said, "FLIGHT DATA: " + name + " data again"), 1u) << said;
    EXPECT_EQ(count_of(said, "GPS: position 52.3"), 1u) << said;  // its position on the GPS input
}

INSTANTIATE_TEST_SUITE_P(Formats, FlightDataEndToEnd, ::testing::Values("fgfs", "xplane"));

}  // namespace
