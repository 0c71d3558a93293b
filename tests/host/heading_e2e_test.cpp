// The heading page through the whole host: the knob hold that reaches it,
// and real NMEA sentences from a recorded log moving the HSI.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "device/param_store.h"
#include "frame/page_framework.h"
#include "gps/gps_nav_store.h"
#include "host/host_app.h"
#include "nav/heading_page.h"
#include "util/vec_math.h"

namespace {

constexpr int KNOB_X = 232, KNOB_Y = 422;

struct HeadingThroughHost : ::testing::Test {
    uint64_t now_ms = 0;

    void start(const HostOptions& options)
    {
        HostBackend backend;
        backend.show_message = [](const char*, const char*) {};
        ASSERT_TRUE(host_create(backend, options));
        host_paint_pass();
    }
    void TearDown() override { host_destroy(); }

    static HostOptions options_without_demo()
    {
        HostOptions o;
        o.link.local_port = 0;  // any free port
        o.params.push_back({PARAM_DEMO_MODE, 0});
        return o;
    }
    // A frame tick and its paint passes every 20 ms, the second tick every
    // 1000 ms, as the backends run them.
    void run_ms(uint64_t ms)
    {
        for (uint64_t end = now_ms + ms; now_ms < end;) {
            now_ms += 20;
            host_frame_tick();
            while (host_repaint_pending())
                host_paint_pass();
            if (now_ms % 1000 == 0)
                host_second_tick();
        }
    }
    void click(int x, int y, uint64_t hold_ms = 60)
    {
        host_mouse(true, x, y);
        run_ms(hold_ms);
        host_mouse(false, x, y);
        run_ms(60);
    }
    Pixel display(int x, int y) const { return host_display_frame()[x + SCREEN_W * y]; }
    bool magenta_near(float x, float y) const
    {
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                const Pixel p = display(static_cast<int>(std::lround(x)) + i, static_cast<int>(std::lround(y)) + j);
                if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) > 0xC0)
                    return true;
            }
        return false;
    }
};

TEST_F(HeadingThroughHost, KnobHoldShowsTheRose)
{
    start(options_without_demo());
    click(KNOB_X, KNOB_Y);        // past the start-up screen
    click(KNOB_X, KNOB_Y, 400);   // held: the heading page
    ASSERT_EQ(display_mode(), MODE_HEADING);
    run_ms(2000);
    EXPECT_EQ(heading_page_style(), HEADING_STYLE_ROSE);
    // The fixed 90-degree marks either side and the lubber line, in the
    // rose colour of the legacy scheme.
    EXPECT_EQ(display(35, 120), COLOUR_GREY_B0);
    EXPECT_EQ(display(285, 121), COLOUR_GREY_B0);
    EXPECT_EQ(display(161, 40), COLOUR_GREY_B0);
}

// A navigator's recommended-minimum sentence (true track 0, variation 4
// east) and its navigation sentence (0.66 nm off course, steer left, bearing
// 52.5 true), as published (see tests/data/nmea/samples.txt: S8 and S6),
// replayed as the GPS of the run: the HSI shows track 356 up, the course of
// 48.5 (the bearing stands for it), and the bar 0.66 nm (19.8 pixels) to the
// left of the course.
TEST_F(HeadingThroughHost, RecordedNmeaMovesTheHsi)
{
    const std::string log = std::string(ZR_BINARY_DIR) + "/heading_e2e.nmea";
    {
        std::ofstream f(log, std::ios::binary);
        f << "$GPRMC,184851,A,4311.1168,N,01208.2004,E,001.0,000.0,190925,004.0,E*70\r\n"
             "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20\r\n";
    }
    HostOptions o = options_without_demo();
    o.params.push_back({PARAM_UNIT_FUNCTION, MODE_HEADING});
    o.params.push_back({PARAM_USER_VIEW, 1});  // the layout with the HSI
    o.gps.kind = GpsSourceKind::File;
    o.gps.path = log;
    start(o);
    click(KNOB_X, KNOB_Y);
    run_ms(2500);  // the values stay valid four seconds after they came

    ASSERT_TRUE(gps_nav_track_valid());
    ASSERT_TRUE(gps_nav_xtk_valid());
    EXPECT_EQ(heading_page_style(), HEADING_STYLE_HSI);
    const HeadingPageState& s = heading_page_state();
    EXPECT_NEAR(angle_diff(s.shown_heading, 356.0f), 0.0f, 0.05f);
    EXPECT_NEAR(s.shown_desired_track, 48.5f, 0.05f);
    EXPECT_NEAR(s.shown_xtk_nm, -0.66f, 0.01f);
    EXPECT_STREQ(gps_nav_waypoint_id(), "004");

    // The bar runs along the course (52.5 degrees right of the track up),
    // moved 19.8 pixels to its left; 30 pixels from its middle either way.
    const float c = std::cos(52.5f * 0.0174533f), s_ = std::sin(52.5f * 0.0174533f);
    const float d = -19.8f;
    for (const float along : {-30.0f, 30.0f}) {
        EXPECT_TRUE(magenta_near(160.0f + d * c + along * s_, 120.0f + d * s_ - along * c)) << along;
        EXPECT_FALSE(magenta_near(160.0f + along * s_, 120.0f - along * c)) << along;
    }
}

}  // namespace
