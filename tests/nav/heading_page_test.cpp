#include "nav/heading_page.h"

#include <gtest/gtest.h>

#include <string>

#include "flightdata/demo_data.h"
#include "gps/track_stabilisation.h"
#include "nav/hsi_arc.h"
#include "pages/page_manager.h"
#include "tests/nav/heading_fixture.h"
#include "tests/support/golden.h"

namespace {

using namespace heading_test;

class HeadingPageTest : public HeadingFixture {};

TEST_F(HeadingPageTest, MainSlotChoosesPresentationAndSource)
{
    static const struct {
        uint16_t field;
        int32_t style;
        int32_t source;
    } cases[] = {
        {FIELD_GPS_HSI, HEADING_STYLE_HSI, HEADING_SOURCE_GPS},
        {FIELD_GPS_ARC, HEADING_STYLE_ARC, HEADING_SOURCE_GPS},
        {FIELD_HDG_ROSE, HEADING_STYLE_ROSE, HEADING_SOURCE_DG},
        {15, HEADING_STYLE_ROSE, HEADING_SOURCE_DG},  // not a presentation: the last one stays
    };
    for (const auto& c : cases) {
        field_current_set_slot(MODE_HEADING, HEADING_MAIN_SLOT, c.field);
        heading_page_apply_layout();
        EXPECT_EQ(heading_page_style(), c.style) << c.field;
        EXPECT_EQ(heading_page_source(), c.source) << c.field;
    }
    // The three layouts with fields show the rose, the HSI and the arc.
    for (int32_t l = 0; l < 3; ++l) {
        layout(l);
        heading_page_apply_layout();
        EXPECT_EQ(heading_page_style(), l + 1);
    }
}

// One frame of the 0.1 smoothing from a settled rose: across north it moves
// the short way, and a gyro heading far outside a circle (DG ADJ) counts as
// the direction it stands for.
TEST_F(HeadingPageTest, RoseTurnsTheShortWayAndSettlesForAnyGyroHeading)
{
    static const struct {
        float from, to;
        float after_one_frame;
    } cases[] = {
        {359.0f, 1.0f, 359.2f},
        {1.0f, 359.0f, 0.8f},
        {10.0f, 200.0f, 353.0f},   // 190 right is 170 left
        {0.0f, -600.0f, 12.0f},    // -600 is 120
        {90.0f, 1170.0f, 90.0f},   // three turns and 90
    };
    for (const auto& c : cases) {
        heading_page_init();
        gyro(c.from);
        page_frames(300);
        ASSERT_LE(apart(heading_page_shown_heading(), c.from), 0.01f);
        gyro(c.to);
        page_frame();
        EXPECT_LE(apart(heading_page_shown_heading(), c.after_one_frame), 0.01f) << c.from << " to " << c.to;
    }
    // DG ADJ turned 600 degrees left: the rose comes to rest at 120.
    heading_page_init();
    gyro(-600.0f);
    page_frames(300);
    const float settled = heading_page_shown_heading();
    page_frame();
    EXPECT_NEAR(settled, 120.0f, 0.01f);
    EXPECT_LE(apart(heading_page_shown_heading(), settled), 0.001f);
}

// The top of the HSI is the GPS track: 0 without one outside the
// demonstration, the demonstration route's track with it.
TEST_F(HeadingPageTest, GpsSourceWithoutTrackTurnsToNorth)
{
    layout(1);
    gyro(70.0f);
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 0.0f), 0.01f);
    EXPECT_FALSE(heading_page_state().view.track_valid);

    gps({.track = 250.0f, .desired_track = 240.0f, .bearing = 245.0f, .distance_nm = 8.0f});
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 250.0f), 0.01f);
    EXPECT_NEAR(heading_page_state().shown_desired_track, 240.0f, 0.01f);
    EXPECT_NEAR(heading_page_state().shown_distance_nm, 8.0f, 0.01f);

    param_set(PARAM_DEMO_MODE, 1);
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), demo_track_get()), 0.5f);
}

// Track stabilisation bridges the gaps between fixes with the gyro's turn,
// counted from when it started; it leaves the demonstration route and a
// missing track alone.
TEST_F(HeadingPageTest, TrackFollowsTheGyroBetweenFixesOnly)
{
    ASSERT_NE(param_get(PARAM_TRAK_STAB), 0);
    // DG ADJ on the rose first: the GPS presentations start from it, not
    // from the heading the instrument started with.
    gyro(30.0f);
    page_frames(5);
    layout(1);
    gps({.track = 90.0f});
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 90.0f), 0.01f);

    gyro(50.0f);  // a 20-degree right turn since the fix
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 110.0f), 0.01f);
    gps({.track = 110.0f});  // the next fix has the turn
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 110.0f), 0.01f);

    // Without a valid track the rose does not turn with the gyro.
    for (int i = 0; i < GPS_FRESH_TICKS; ++i)
        gps_nav_tick();
    ASSERT_FALSE(gps_nav_track_valid());
    gyro(80.0f);
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), 0.0f), 0.01f);

    // The demonstration route is not stabilised.
    param_set(PARAM_DEMO_MODE, 1);
    page_frames(10);
    gyro(120.0f);
    page_frames(300);
    EXPECT_LE(apart(heading_page_shown_heading(), demo_track_get()), 0.5f);
}

// The same across a page change through the render cycle: a DG ADJ on the
// attitude page does not turn the HSI when it is shown again.
TEST_F(HeadingPageTest, TurnMadeOnAnotherPageIsNotCarriedBack)
{
    ASSERT_NE(param_get(PARAM_TRAK_STAB), 0);
    layout(1);
    gyro(30.0f);
    gps({.track = 90.0f});
    for (int i = 0; i < 300; ++i)
        render_frame(frame.data());
    ASSERT_LE(apart(heading_page_shown_heading(), 90.0f), 0.01f);
    param_set(PARAM_UNIT_FUNCTION, MODE_ATTITUDE);
    for (int i = 0; i < 5; ++i)
        render_frame(frame.data());
    gyro(120.0f);
    param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
    for (int i = 0; i < 300; ++i)
        render_frame(frame.data());
    EXPECT_LE(apart(heading_page_shown_heading(), 90.0f), 0.01f);
}

TEST_F(HeadingPageTest, ThemeChangeRebuildsOnceAndRecoloursAtOnce)
{
    page_frame();
    const uint32_t page_builds = heading_page_state().builds;
    const uint32_t label_builds = heading_label_builds();
    page_frames(50);
    EXPECT_EQ(heading_page_state().builds, page_builds);
    EXPECT_EQ(heading_label_builds(), label_builds);

    // The E label's cell at the right of the rose, north up.
    const auto gold = [](Pixel p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > 0x60 && r > g + 0x10 && g > b + 0x30;
    };
    EXPECT_EQ(count_in(frame.data(), 250, 110, 270, 130, gold), 0);
    param_set(PARAM_UI_STYLE, 2);
    page_frame();
    EXPECT_EQ(heading_page_state().builds, page_builds + 1);
    EXPECT_EQ(heading_label_builds(), label_builds + 1);
    EXPECT_GT(count_in(frame.data(), 250, 110, 270, 130, gold), 10);
    page_frames(50);
    EXPECT_EQ(heading_page_state().builds, page_builds + 1);
}

// Reference frames of the three presentations.
TEST_F(HeadingPageTest, RoseGoldenFrames)
{
    static const char* styles[] = {"legacy", "efis", "vintage"};
    static const int headings[] = {0, 45, 359};
    for (int s = 0; s < 3; ++s) {
        param_set(PARAM_UI_STYLE, s);
        for (const int h : headings) {
            heading_page_init();
            gyro(static_cast<float>(h));
            page_frames(300);
            const std::string name = std::string("heading_rose_") + styles[s] + "_" + std::to_string(h);
            expect_matches_golden(name.c_str(), frame.data(), SCREEN_W, SCREEN_H);
        }
    }
}

TEST_F(HeadingPageTest, HsiGoldenFrames)
{
    layout(1);
    static const struct {
        const char* name;
        Nav nav;
    } cases[] = {
        // On course, the waypoint ahead; 0.4 nm left of it.
        {"heading_hsi_on_course", {.track = 30.0f, .desired_track = 40.0f, .xtk_nm = 0.4f, .bearing = 42.0f,
                                   .distance_nm = 12.0f}},
        // 3 nm off: the bar pinned just past the outer dot.
        {"heading_hsi_xtk_pinned", {.track = 30.0f, .desired_track = 40.0f, .xtk_nm = -3.0f, .bearing = 10.0f,
                                    .distance_nm = 12.0f}},
        // The waypoint passed: FROM.
        {"heading_hsi_from", {.track = 200.0f, .desired_track = 210.0f, .xtk_nm = 1.0f, .bearing = 40.0f,
                              .distance_nm = 2.0f}},
    };
    for (const auto& c : cases) {
        gps(c.nav);
        page_frames(300);
        expect_matches_golden(c.name, frame.data(), SCREEN_W, SCREEN_H);
    }
}

TEST_F(HeadingPageTest, ArcGoldenFrames)
{
    layout(2);
    static const struct {
        const char* name;
        int32_t right_turns;  // from 5 nm: each makes the range one step smaller
        Nav nav;
    } cases[] = {
        {"heading_arc_5nm", 0, {.track = 350.0f, .desired_track = 10.0f, .xtk_nm = 0.8f, .bearing = 5.0f,
                                .distance_nm = 3.2f, .waypoint = "KABQ"}},
        {"heading_arc_2nm", 1, {.track = 350.0f, .desired_track = 10.0f, .xtk_nm = 0.8f, .bearing = 5.0f,
                                .distance_nm = 1.6f, .waypoint = "KABQ"}},
        // The waypoint 100 degrees right: the pointer pinned at 50, no
        // waypoint symbol; the course line runs across below the aircraft.
        {"heading_arc_bearing_pinned", -1, {.track = 350.0f, .desired_track = 80.0f, .xtk_nm = 2.0f,
                                            .bearing = 90.0f, .distance_nm = 6.0f, .waypoint = "KABQ"}},
        // Flying the leg away from the waypoint, 0.8 nm right of the course,
        // the waypoint 1.5 nm behind on it: the course line from the
        // waypoint on past the aircraft to the top.
        {"heading_arc_from", 0, {.track = 20.0f, .desired_track = 15.0f, .xtk_nm = -0.8f, .bearing = 227.2f,
                                 .distance_nm = 1.5f, .waypoint = "KABQ"}},
    };
    for (const auto& c : cases) {
        arc_range_reset();
        for (int i = 0; i < c.right_turns; ++i)
            arc_range_handle(EV_KNOB_RIGHT);
        for (int i = 0; i < -c.right_turns; ++i)
            arc_range_handle(EV_KNOB_LEFT);
        gps(c.nav);
        page_frames(300);
        expect_matches_golden(c.name, frame.data(), SCREEN_W, SCREEN_H);
    }
}

}  // namespace
