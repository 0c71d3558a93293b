// A real source beats the demonstration: with a GPS (or a flight simulator)
// given to the run, every navigation reader shows the GPS navigation store
// and the link's ownship, as with DEMO MODE off, while the stored DEMO MODE
// is kept; without a source DEMO MODE flies the demonstration route, except
// on the traffic page, whose link ownship is a real source by itself. First
// each reader on its own, then the whole instrument through the host
// replaying a recorded log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "fields/field_table.h"
#include "fields/fields.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/display_filter.h"
#include "frame/field_context.h"
#include "frame/page_framework.h"
#include "gfx/blend.h"
#include "gps/gps_nav_store.h"
#include "gps/gps_update.h"
#include "host/app_init.h"
#include "host/gps_sources/gps_source.h"
#include "host/host_app.h"
#include "link/link_messages.h"
#include "nav/heading_page.h"
#include "nav/heading_tape.h"
#include "nav/set_value_overlays.h"
#include "nav/traffic_page.h"
#include "setup/startup_screen.h"
#include "tests/support/virtual_clock_host.h"
#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

enum class Source { None, Gps, FlightData };

// What a reader showed: the numbers it keeps and the pixels it drew.
struct Reading {
    std::vector<float> values;
    std::vector<Pixel> pixels;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
    *os << "values {";
    for (float v : r.values) *os << ' ' << v;
    size_t drawn = 0;
    for (Pixel p : r.pixels) drawn += p != 0;
    *os << " }, " << drawn << " pixels drawn";
}

// The instrument started past its start-up screen with a DEMO MODE and a
// source, the navigator's values in the GPS store (none of them the
// demonstration route's) and the link's ownship heading 250.
void start(int32_t demo, Source source) {
    ASSERT_TRUE(app_init_all());
    startup_screen_skip();
    param_set(PARAM_DEMO_MODE, demo);
    RunSources s;
    s.gps = source == Source::Gps;
    s.flight_data = source == Source::FlightData;
    run_sources_set(s);

    GpsUpdate u;
    const auto set = [&u](GpsGroup g, float v) {
        u.item[g].action = GpsAction::Set;
        u.item[g].value = v;
    };
    set(GPS_TRACK, 123.0f);
    set(GPS_DESIRED_TRACK, 140.0f);
    set(GPS_XTK, 0.8f);
    set(GPS_BEARING, 131.0f);
    set(GPS_DISTANCE, 7.5f);
    set(GPS_GROUND_SPEED, 115.0f);
    u.item[GPS_WAYPOINT].action = GpsAction::Set;
    std::snprintf(u.waypoint, sizeof u.waypoint, "%s", "SPY");
    u.track_event = true;
    gps_nav_apply(u);
    gps_nav_tick();

    gdl90enc::Report own = gdl90enc::example_ownship();
    own.track_deg = 250;
    const gdl90enc::Bytes m = gdl90enc::report(own);
    ASSERT_TRUE(link_message_dispatch(m.data(), m.size()));
}

std::vector<Pixel> layer_copy(const Pixel* p) { return std::vector<Pixel>(p, p + SCREEN_PIXELS); }

void clear_layers() {
    gfx_clear(gfx_background_layer());
    gfx_clear(gfx_overlay_layer());
}

// One value field drawn alone in a slot of the heading page.
Reading field_reading(uint16_t id) {
    clear_layers();
    FieldContext c;
    c.overlay = gfx_overlay_layer();
    c.background = gfx_background_layer();
    c.mode = MODE_HEADING;
    c.x = 60;
    c.y = 40;
    c.font = font_for_size(14);
    field_draw(id, c);
    return {{}, layer_copy(gfx_overlay_layer())};
}

// Frames of the heading page with a main presentation (the layout's slot 3),
// drawn alone; the smoothed values it keeps and its last frame.
Reading heading_reading(uint16_t main) {
    param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
    display_mode_set(MODE_HEADING);
    field_current_set_slot(MODE_HEADING, HEADING_MAIN_SLOT, main);
    std::vector<Pixel> frame(SCREEN_PIXELS, 0);
    for (int n = 0; n < 100; ++n) {
        for (int i = 0; i < 10; ++i) filter_bank_step();
        clear_layers();
        heading_page_apply_layout();
        heading_page_draw(gfx_overlay_layer(), gfx_background_layer());
        compose_frame(frame.data());
    }
    const HeadingPageState& s = heading_page_state();
    return {{s.shown_heading, s.shown_desired_track, s.shown_bearing, s.shown_xtk_nm, s.shown_distance_nm}, frame};
}

// The attitude page's heading tape in its GPS TRK mode.
Reading tape_reading() {
    for (int n = 0; n < 100; ++n) {
        for (int i = 0; i < 10; ++i) filter_bank_step();
        clear_layers();
        heading_tape_draw(gfx_overlay_layer(), gfx_background_layer(), TAPE_MODE_GPS);
    }
    const HeadingTapeState& s = heading_tape_state();
    return {{s.tape_shown, s.tape_bearing}, layer_copy(gfx_overlay_layer())};
}

// The traffic page's direction after some frames.
Reading traffic_reading() {
    display_mode_set(MODE_TRAFFIC);
    for (int n = 0; n < 60; ++n) {
        clear_layers();
        traffic_page_draw(gfx_overlay_layer(), gfx_background_layer());
    }
    const TrafficPageState& s = traffic_page_state();
    return {{s.track_up_deg, s.arc_direction_deg}, {}};
}

// A knob hold in the heading bug overlay over the HSI: the bug goes to the
// track the page shows.
Reading bug_sync_reading() {
    param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
    display_mode_set(MODE_HEADING);
    field_current_set_slot(MODE_HEADING, HEADING_MAIN_SLOT, FIELD_GPS_HSI);
    heading_bug_set_deg(300.0f);
    heading_bug_enter();
    heading_bug_handle(EV_KNOB_HOLD);
    return {{heading_bug_deg()}, {}};
}

struct Reader {
    const char* name;
    std::function<Reading()> read;
    // The reader's real source is the link's ownship, which beats the
    // demonstration by itself, without a GPS given to the run.
    bool link_is_real = false;
};

std::vector<Reader> readers() {
    std::vector<Reader> r;
    for (uint16_t id = FIELD_GPS_WPT; id <= FIELD_GPS_BRG; ++id)
        r.push_back({field_id_info(id).label, [id] { return field_reading(id); }});
    r.push_back({"heading page, HSI", [] { return heading_reading(FIELD_GPS_HSI); }});
    r.push_back({"heading page, arc", [] { return heading_reading(FIELD_GPS_ARC); }});
    r.push_back({"heading tape, GPS TRK", tape_reading});
    r.push_back({"heading bug synchronised to the track", bug_sync_reading});
    r.push_back({"traffic page direction, ownship report", traffic_reading, true});
    // The link module's GPS message alone moves the ownship track: 200
    // degrees from its velocity.
    r.push_back({"traffic page direction, the link's GPS", [] {
                     gdl90enc::LinkGps g;
                     g.lat_deg = 35.04;
                     g.lon_deg = -106.61;
                     const double track = 200.0 * 3.14159265358979 / 180.0;
                     g.north_mms = static_cast<int32_t>(std::lround(60000.0 * std::cos(track)));
                     g.east_mms = static_cast<int32_t>(std::lround(60000.0 * std::sin(track)));
                     const gdl90enc::Bytes m = gdl90enc::link_gps(g);
                     EXPECT_TRUE(link_message_dispatch(m.data(), m.size()));
                     return traffic_reading();
                 },
                 true});
    return r;
}

Reading read_in(const Reader& reader, int32_t demo, Source source) {
    start(demo, source);
    return reader.read();
}

TEST(RealSourceBeatsDemonstration, EveryNavigationReaderShowsTheGpsWhenTheRunHasOne) {
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        const Reading real = read_in(reader, 0, Source::None);
        if (reader.link_is_real) {
            EXPECT_EQ(read_in(reader, 1, Source::None), real) << "the link's ownship beats DEMO MODE 1";
            EXPECT_EQ(read_in(reader, 2, Source::None), real) << "the link's ownship beats DEMO MODE 2";
        } else {
            EXPECT_NE(read_in(reader, 1, Source::None), real) << "DEMO MODE 1 without a source flies the route";
            EXPECT_NE(read_in(reader, 2, Source::None), real) << "DEMO MODE 2 without a source flies the route";
        }
        EXPECT_EQ(read_in(reader, 1, Source::Gps), real) << "a GPS beats DEMO MODE 1";
        EXPECT_EQ(read_in(reader, 2, Source::Gps), real) << "a GPS beats DEMO MODE 2";
        EXPECT_EQ(read_in(reader, 1, Source::FlightData), real) << "a flight simulator beats DEMO MODE 1";
        EXPECT_EQ(read_in(reader, 0, Source::Gps), real) << "a GPS with DEMO MODE off";
    }
}

TEST(RealSourceBeatsDemonstration, OnlyTheNavigationAndNotTheStoredSetting) {
    start(1, Source::Gps);
    EXPECT_FALSE(demo_nav_in_use());
    EXPECT_EQ(param_get(PARAM_DEMO_MODE), 1) << "the stored setting is kept";
    // The air data still fly the demonstration: the TAS field reads the
    // demonstration's true airspeed, not the parked aircraft's.
    const Reading with_gps = field_reading(FIELD_TAS);
    start(1, Source::None);
    EXPECT_TRUE(demo_nav_in_use());
    EXPECT_EQ(field_reading(FIELD_TAS), with_gps);
    start(0, Source::None);
    EXPECT_NE(field_reading(FIELD_TAS), with_gps) << "the device's true airspeed";
}

// The start-up screen tags the demonstration that flies: with a GPS the
// attitude and air data still fly it, with a flight simulator nothing does.
TEST(RealSourceBeatsDemonstration, StartUpTagShowsTheDemonstrationInUse) {
    struct Row {
        int32_t demo;
        Source source;
        bool tagged;
    };
    static const Row rows[] = {
        {0, Source::None, false},
        {1, Source::None, true},
        {1, Source::Gps, true},
        {2, Source::Gps, true},
        {1, Source::FlightData, false},
        {2, Source::FlightData, false},
    };
    for (const Row& r : rows) {
        start(r.demo, r.source);
        startup_screen_init(0);
        std::vector<Pixel> layer(SCREEN_PIXELS, 0);
        startup_screen_draw(layer.data());
        int cyan = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 100; x < 220; ++x) {
                const Pixel p = layer[x + SCREEN_W * y];
                cyan += (p >> 24) > 0x80 && ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) > 0x80;
            }
        EXPECT_EQ(cyan > 10, r.tagged) << "DEMO MODE " << r.demo << ", source " << static_cast<int>(r.source);
    }
}

// The whole instrument through the host on a virtual clock, on the heading
// page's HSI layout (GS, TRK, WPT, the HSI, DIST, BRG, XTE), for the first
// 50 seconds of the recorded flight: from 12:00:32 to 12:00:57 it flies
// straight, track 59.3 true (57.3 magnetic with the log's variation of 2.0 E).
const std::string kTrack = std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/flight_track.nmea";
constexpr uint64_t kRunMs = 50000;

struct HostRun {
    std::vector<Pixel> frame;
    HeadingPageState heading;
    bool demo_nav = false;
    int32_t demo_mode = 0;
};

HostRun run_host(bool gps_file, const std::vector<ParamOverride>& extra) {
    HostOptions options;
    options.link.local_port = 0;
    options.params = {{PARAM_UNIT_FUNCTION, MODE_HEADING}, {PARAM_USER_VIEW, 1}};
    options.params.insert(options.params.end(), extra.begin(), extra.end());
    std::string error;
    EXPECT_TRUE(gps_source_parse(nullptr, gps_file ? kTrack.c_str() : nullptr, &options.gps, &error)) << error;
    VirtualClockHost host;
    host.start(options);
    host.run_to(kRunMs);
    HostRun out;
    out.frame.assign(host_display_frame(), host_display_frame() + SCREEN_PIXELS);
    out.heading = heading_page_state();
    out.demo_nav = demo_nav_in_use();
    out.demo_mode = param_get(PARAM_DEMO_MODE);
    host.finish();
    return out;
}

// The distance to the waypoint in the log's last $GPRMB before hhmmss.
double rmb_distance_before(const std::string& hhmmss) {
    std::ifstream f(kTrack);
    double distance = -1;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("$GPRMC," + hhmmss, 0) == 0) break;
        if (line.rfind("$GPRMB,", 0) != 0) continue;
        std::stringstream fields(line);
        std::vector<std::string> field;
        for (std::string x; std::getline(fields, x, ',');) field.push_back(x);
        distance = std::stod(field.at(10));
    }
    return distance;
}

TEST(RealSourceThroughTheHost, RecordedLogFliesTheGpsFieldsAndTheHsiWithDemoModeAtItsDefault) {
    const HostRun with_log = run_host(true, {});
    EXPECT_EQ(with_log.demo_mode, 1) << "DEMO MODE stays at its default";
    EXPECT_FALSE(with_log.demo_nav);
    EXPECT_NEAR(with_log.heading.shown_heading, 57.3f, 0.5f) << "the log's track";
    EXPECT_NEAR(with_log.heading.shown_distance_nm, rmb_distance_before("120050"), 0.15) << "the log's distance";

    // The frame is the one the log draws with DEMO MODE off: the same fields
    // and HSI, pixel for pixel.
    const HostRun demo_off = run_host(true, {{PARAM_DEMO_MODE, 0}});
    EXPECT_TRUE(with_log.frame == demo_off.frame);

    // Without a source the demonstration route flies, as before.
    const HostRun route = run_host(false, {});
    EXPECT_TRUE(route.demo_nav);
    EXPECT_FALSE(route.frame == with_log.frame);
    EXPECT_GT(std::fabs(route.heading.shown_heading - 57.3f), 5.0f);
    EXPECT_NEAR(route.heading.shown_desired_track, 24.0f, 0.5f) << "the route's desired track";
}

}  // namespace
