// The traffic page end to end through the host: a loopback peer plays the
// link module (heartbeat, ownship and traffic reports over UDP), the host
// runs on simulated time with its real link socket, and the display frame
// shows every target's symbol where its position puts it, worked out here
// from the positions sent (great circles in double precision), not by the
// instrument's code. A target no longer reported is gone after 13 seconds;
// the knob selects and the left button opens the menu from the bezel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/param_store.h"
#include "frame/value_box.h"
#include "gfx/pixel.h"
#include "host/host_app.h"
#include "link/link_status.h"
#include "nav/traffic_page.h"
#include "setup/startup_screen.h"
#include "tests/support/udp_socket.h"
#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthM = 6371008.0;  // the instrument's Earth radius
constexpr double kOwnLat = 35.04, kOwnLon = -106.61;
constexpr double kOwnTrack = 90.0;  // east up
constexpr double kRangeNm = 15.0;   // the start range

// Bezel zones (window coordinates).
constexpr int kKnob[2] = {232, 422};
constexpr int kTurnRight[2] = {250, 390};
constexpr int kLeftButton[2] = {176, 404};

// A position as the link carries it: a 24-bit fraction of 180 degrees.
double on_the_wire(double deg) { return static_cast<int32_t>(gdl90enc::semicircle24(deg) << 8) / 256.0 * 180.0 / 8388608.0; }

double great_circle_nm(double lat1, double lon1, double lat2, double lon2) {
    const double r = kPi / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * kEarthM * std::asin(std::sqrt(a)) / 1852.0;
}

struct Aircraft {
    uint32_t address;
    double lat, lon;
    const char* callsign;
};

// Where the page puts an aircraft: east and south of the own aircraft,
// turned so that the own track points up, 150 pixels to the range.
void expected_pixel(const Aircraft& a, double* x, double* y) {
    const double own_lat = on_the_wire(kOwnLat), own_lon = on_the_wire(kOwnLon);
    const double lat = on_the_wire(a.lat), lon = on_the_wire(a.lon);
    double e = great_circle_nm(own_lat, own_lon, own_lat, lon);
    double n = great_circle_nm(own_lat, lon, lat, lon);
    if (lon < own_lon) e = -e;
    if (lat < own_lat) n = -n;
    const double s = -n, b = -kOwnTrack * kPi / 180.0;
    *x = 160 + 150 * (e * std::cos(b) - s * std::sin(b)) / kRangeNm;
    *y = 160 + 150 * (s * std::cos(b) + e * std::sin(b)) / kRangeNm;
}

// The aircraft placed by nautical miles north and east of the own one.
Aircraft at(uint32_t address, double north, double east, const char* callsign) {
    return {address, kOwnLat + north / 60.0, kOwnLon + east / (60.0 * std::cos(kOwnLat * kPi / 180.0)), callsign};
}

// Airborne targets are drawn in this cyan; level with the own aircraft.
bool target_cyan(Pixel p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 60 && g > 120 && b > 120 && std::abs(g - b) < 30;
}

// The bounding box of the symbol's pixels within 8 pixels of a point; its
// centre, or false when there are none.
bool symbol_centre(const Pixel* frame, double x, double y, double* cx, double* cy) {
    int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
    for (int j = static_cast<int>(std::lround(y)) - 8; j <= std::lround(y) + 8; ++j)
        for (int i = static_cast<int>(std::lround(x)) - 8; i <= std::lround(x) + 8; ++i) {
            if (i < 0 || j < 0 || i >= SCREEN_W || j >= SCREEN_H || !target_cyan(frame[i + SCREEN_W * j])) continue;
            x0 = std::min(x0, i), x1 = std::max(x1, i), y0 = std::min(y0, j), y1 = std::max(y1, j);
        }
    if (x1 < 0) return false;
    *cx = (x0 + x1) / 2.0;
    *cy = (y0 + y1) / 2.0;
    return true;
}

struct TrafficThroughHost : ::testing::Test {
    TestUdpSocket peer{"127.0.0.1"};
    uint16_t port = 0;
    uint64_t now_ms = 0;
    std::vector<Aircraft> feed;  // reported every half second

    void start(int32_t ui_style) {
        ASSERT_GE(peer.fd, 0);
        port = free_udp_port();
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        HostOptions options;
        options.link.peer_port = peer.port;
        options.link.local_port = port;
        // The traffic page, its direction from the link (not the
        // demonstration), no gyro carry-on, every altitude shown.
        options.params = {{PARAM_UNIT_FUNCTION, 4}, {PARAM_DEMO_MODE, 0}, {PARAM_TRAK_STAB, 0},
                          {PARAM_TRAFFIC_FILTER, 4}, {PARAM_UI_STYLE, ui_style}};
        ASSERT_TRUE(host_create(backend, options));
        ASSERT_TRUE(link_transport_is_open());
        host_paint_pass();
        click(kLeftButton);  // the start-up screen ends at a push
        ASSERT_TRUE(startup_done());
    }
    void TearDown() override { host_destroy(); }

    void send_reports() {
        peer.send_to(port, gdl90enc::frame(gdl90enc::heartbeat(static_cast<uint32_t>(now_ms / 1000))));
        gdl90enc::Report own = gdl90enc::example_ownship();
        own.lat_deg = kOwnLat;
        own.lon_deg = kOwnLon;
        own.track_deg = kOwnTrack;
        peer.send_to(port, gdl90enc::frame(gdl90enc::report(own)));
        for (const Aircraft& a : feed) {
            gdl90enc::Report r;
            r.address = a.address;
            r.lat_deg = a.lat;
            r.lon_deg = a.lon;
            r.altitude_ft = own.altitude_ft;
            r.speed_kt = 0;         // no velocity vector
            r.track_deg = kOwnTrack;  // the arrow points up
            std::snprintf(r.callsign, sizeof r.callsign, "%s", a.callsign);
            peer.send_to(port, gdl90enc::frame(gdl90enc::report(r)));
        }
    }
    // Simulated time as the headless runner runs it, the reports sent
    // every half second just before a frame tick drains the socket.
    void run_for(double seconds) {
        const uint64_t end = now_ms + static_cast<uint64_t>(std::lround(seconds * 1000));
        while (now_ms + 20 <= end) {
            now_ms += 20;
            if (now_ms % 500 == 0) send_reports();
            host_frame_tick();
            while (host_repaint_pending()) host_paint_pass();
            if (now_ms % 1000 == 0) host_second_tick();
        }
    }
    void click(const int (&zone)[2]) {
        host_mouse(true, zone[0], zone[1]);
        for (int i = 0; i < 10; ++i) host_paint_pass();
        host_mouse(false, zone[0], zone[1]);
        for (int i = 0; i < 10; ++i) host_paint_pass();
    }
    void expect_drawn_where_it_is(const Aircraft& a, const char* style) {
        double x = 0, y = 0, cx = 0, cy = 0;
        expected_pixel(a, &x, &y);
        ASSERT_TRUE(symbol_centre(host_display_frame(), x, y, &cx, &cy))
            << style << ": no symbol of " << std::hex << a.address << " near " << x << "," << y;
        EXPECT_NEAR(cx, x, 1.0) << style << " " << std::hex << a.address;
        EXPECT_NEAR(cy, y, 1.0) << style << " " << std::hex << a.address;
    }
};

// Five aircraft around, east up; the fifth stops reporting and is gone 13
// seconds after its last report, while the others stay where they are.
TEST_F(TrafficThroughHost, TargetsWhereTheirPositionsPutThemUntilTheyAge) {
    for (int32_t style : {0, 1, 2}) {
        SCOPED_TRACE("UI style " + std::to_string(style));
        if (style > 0) {
            host_destroy();
            now_ms = 0;
        }
        start(style);
        feed = {at(0xA00001, 0, 6, "EAST6"), at(0xA00002, 5, 3, "NE"), at(0xA00003, -6, 2, "SE"),
                at(0xA00004, 4, 8, "FAR"), at(0xA00005, -3, 4, "GOES")};
        run_for(3.0);
        ASSERT_EQ(link_status(), 3);
        for (const Aircraft& a : feed) expect_drawn_where_it_is(a, "while reported");
        EXPECT_EQ(traffic_page_state().shown_count, 5);

        const Aircraft gone = feed.back();
        feed.pop_back();
        run_for(12.0);  // 12 seconds without a report: still there
        ASSERT_NE(traffic_find_by_address(gone.address), nullptr);
        expect_drawn_where_it_is(gone, "12 s after its last report");
        run_for(1.5);  // the 13th second
        EXPECT_EQ(traffic_find_by_address(gone.address), nullptr);
        double x = 0, y = 0, cx = 0, cy = 0;
        expected_pixel(gone, &x, &y);
        EXPECT_FALSE(symbol_centre(host_display_frame(), x, y, &cx, &cy)) << "a target that aged out is not drawn";
        for (const Aircraft& a : feed) expect_drawn_where_it_is(a, "after the other aged out");
    }
}

// From the bezel: the knob push enters the selection, a right turn selects
// the newest shown target and the band names it; the left button opens the
// menu on FILTER, and again closes it.
TEST_F(TrafficThroughHost, SelectionAndMenuFromTheBezel) {
    start(0);
    feed = {at(0xB00001, 2, 5, "FIRST"), at(0xB00002, -4, 6, "SECOND")};
    run_for(2.0);
    click(kKnob);
    ASSERT_TRUE(traffic_page_state().select_mode);
    click(kTurnRight);
    run_for(0.1);
    EXPECT_EQ(traffic_page_state().selected_address, 0xB00002u);
    // The call sign in cyan in the band's middle.
    int cyan = 0;
    for (int j = 4; j < 22; ++j)
        for (int i = 120; i < 200; ++i) cyan += target_cyan(host_display_frame()[i + SCREEN_W * j]);
    EXPECT_GT(cyan, 20);

    click(kLeftButton);
    ASSERT_TRUE(traffic_menu_is_open());
    EXPECT_FALSE(traffic_page_state().select_mode);
    run_for(0.1);
    EXPECT_STREQ(value_box_get().title, "FILTER");
    EXPECT_STREQ(value_box_get().value, "NONE");
    click(kLeftButton);
    EXPECT_FALSE(traffic_menu_is_open());
}

}  // namespace
