// Recordings of real receivers (tests/data/nmea/receivers/, excerpts of
// gpsd's regression logs) replayed through the whole instrument, as
// --gps-file plays them: what the navigation store and the heading page
// have from each at one moment of the replay, and what the status line said.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gps/gps_nav_store.h"
#include "host/gps_sources/gps_source.h"
#include "host/host_app.h"
#include "nav/heading_page.h"
#include "setup/startup_screen.h"
#include "tests/support/text_search.h"
#include "tests/support/virtual_clock_host.h"

namespace {

constexpr float NONE = NAN;

struct Receiver {
    const char* file;
    uint64_t at_ms;   // when the values are looked at
    bool position;
    float track;      // magnetic as the instrument shows it; NONE: no valid track
    float speed;      // knots; NONE: no valid ground speed
    const char* said; // a status-line report of the run
    bool never = false;  // the receiver never has a fix: no position is ever reported
};

// What each receiver sent, in the words of its own log.
static const Receiver RECEIVERS[] = {
    // GPS talker, New Zealand, no variation in its RMC: 181.39 true is 161
    // magnetic with the model's 20 E (the fix's 2014 taken as 2020.0).
    {"bu353s4.nmea", 5000, true, 161.0f, 0.0f, "GPS: position 37.78479 S 175.31490 E, 1 kt, track 161 M"},
    // u-blox ZED-F9P, several constellations ($GN), standing still: a
    // position, 0 kt, and no track ever (the HSI says NO TRACK, not NO GPS).
    {"ublox_zed_f9p.nmea", 4000, true, NONE, 0.0f, "GPS: position 45.87757 S 170.50011 E, 0 kt, no track"},
    // SiRFstarV: $GNRMC with $GPGGA and $GLGGA; Oregon, 359.11 true, 15 E.
    {"sirfstarv.nmea", 4000, true, 344.0f, 0.0f, "GPS: position 44.06892 N 121.31426 W, 0 kt, track 344 M"},
    // CH-4711: $GN and $GL fixes, then only its dead reckoning as void $GP.
    // Moscow, 129.5 true, 11 E.
    {"ch4711.nmea", 3000, true, 119.0f, 0.0f, "GPS: position 55.71721 N 37.41199 E, 0 kt, track 119 M"},
    {"ch4711.nmea", 20000, false, NONE, NONE, "GPS: no valid position any more (the receiver reports no fix)"},
    // A fishing system's integrated navigation ($IN) with its variation,
    // 15.8 W (16 whole degrees): its tracks of 76.5 to 77.5 true are 93 and
    // 94 magnetic.
    {"humminbird_m37.nmea", 4000, true, 93.0f, 5.0f, "GPS: position 44.43521 N 71.67596 W, 5 kt, track 094 M"},
    // A Hemisphere without RMC: GGA, VTG and ZDA, paced by its GGA times;
    // void for its first seconds, then a fix.
    {"hemisphere.nmea", 3000, false, NONE, NONE,
     "GPS: replaying hemisphere.nmea: 101 sentences over 14 s at the pace of its GGA, GLL and ZDA times (no RMC)"},
    // Boston, 14 W: the VTG's 74.45 true (standing still, the track wanders)
    // is 88 magnetic.
    {"hemisphere.nmea", 10000, true, 88.0f, 0.0f, "GPS: position 42.36373 N 71.03236 W, 0 kt, track 345 M"},
    // A GlobalSat MR-350p: GGA and ZDA only, a position and nothing else.
    {"mr350p.nmea", 4000, true, NONE, NONE, "GPS: position 47.74497 N 122.11212 W, no ground speed, no track"},
    // A Garmin in its demonstration mode (status V, simulated GGA) and a
    // TN-200 without a fix: nothing of their void data shows.
    {"garmin_geko201.nmea", 20000, false, NONE, NONE, "GPS: data arrives, but the receiver reports no fix yet", true},
    {"tn200.nmea", 20000, false, NONE, NONE, "GPS: data arrives, but the receiver reports no fix yet", true},
};

struct RealReceivers : ::testing::TestWithParam<Receiver>, VirtualClockHost {};

TEST_P(RealReceivers, ShowWhatTheyReportValid) {
    const Receiver& r = GetParam();
    const std::string path = std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/receivers/" + r.file;
    HostOptions options;
    std::string error;
    ASSERT_TRUE(gps_source_parse(nullptr, path.c_str(), &options.gps, &error)) << error;
    options.params.push_back({12, 1});  // the heading page,
    options.params.push_back({2, 1});   // with the HSI
    start(options);
    startup_screen_skip();
    run_to(r.at_ms);
    EXPECT_EQ(gps_nav_position_valid(), r.position);
    EXPECT_EQ(gps_nav_track_valid(), !std::isnan(r.track));
    if (!std::isnan(r.track)) {
        EXPECT_EQ(gps_nav_track_deg(), r.track);
    }
    EXPECT_EQ(gps_nav_ground_speed_valid(), !std::isnan(r.speed));
    if (!std::isnan(r.speed)) {
        EXPECT_EQ(gps_nav_ground_speed_kt(), static_cast<int32_t>(r.speed));
    }
    // The HSI's notice: a fix without a track is standing still.
    const HeadingView& v = heading_page_state().view;
    EXPECT_EQ(v.gps_fix && !v.track_valid, r.position && std::isnan(r.track));
    finish();
    EXPECT_EQ(count_of(said, r.said), 1u) << said;
    if (r.never) {
        EXPECT_EQ(count_of(said, "GPS: position"), 0u) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Excerpts, RealReceivers, ::testing::ValuesIn(RECEIVERS),
                         [](const ::testing::TestParamInfo<Receiver>& info) {
                             std::string name = std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                             return name + "_at_" + std::to_string(info.param.at_ms / 1000) + "s";
                         });

}  // namespace
