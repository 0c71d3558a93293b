#include "nav/hsi_arc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/nav/heading_fixture.h"

namespace {

using namespace heading_test;

class HsiArcTest : public HeadingFixture {
protected:
    // A view of the arc or HSI with the GPS valid in every respect.
    static HeadingView nav_view(float heading, float dtk, float xtk, float brg, float dist, float scale)
    {
        HeadingView v;
        v.heading = heading;
        v.desired_track = dtk;
        v.xtk_nm = xtk;
        v.bearing = brg;
        v.distance_nm = dist;
        v.scale_nm = scale;
        v.gps_source = true;
        v.track_valid = v.xtk_valid = v.bearing_valid = v.receiving = true;
        v.colours = heading_colours(0);
        return v;
    }

    void draw(bool arc, const HeadingView& v)
    {
        gfx_clear(gfx_background_layer());
        gfx_clear(gfx_overlay_layer());
        if (arc)
            arc_draw(gfx_overlay_layer(), gfx_background_layer(), v);
        else
            hsi_draw(gfx_overlay_layer(), gfx_background_layer(), v);
        compose_frame(frame.data());
    }
};

TEST_F(HsiArcTest, KnobStepsTheRangeAndStopsAtTheEnds)
{
    static const struct {
        int32_t from;
        int32_t event;
        int32_t to;
    } cases[] = {
        {2, EV_KNOB_RIGHT, 1},  // right: a smaller range
        {2, EV_KNOB_LEFT, 3},
        {0, EV_KNOB_RIGHT, 0},  // 1 nm is the smallest
        {6, EV_KNOB_LEFT, 6},   // 100 nm the largest
        {4, EV_KNOB_PUSH, 4},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 6; ++i)
            arc_range_handle(EV_KNOB_RIGHT);
        for (int i = 0; i < c.from; ++i)
            arc_range_handle(EV_KNOB_LEFT);
        ASSERT_EQ(arc_scale_index(), c.from);
        EXPECT_EQ(arc_range_handle(c.event), c.event);  // never consumed
        EXPECT_EQ(arc_scale_index(), c.to) << c.from << " " << c.event;
    }
    EXPECT_EQ(arc_range_nm(0), 1);
    EXPECT_EQ(arc_range_nm(6), 100);
    EXPECT_EQ(arc_range_nm(99), 100);
}

TEST_F(HsiArcTest, DeviationBarPinsJustPastTheOuterDot)
{
    static const struct {
        float xtk_nm, px;
    } cases[] = {
        {0.0f, 0.0f}, {1.0f, 30.0f}, {-2.0f, -60.0f}, {2.3f, 69.0f}, {3.0f, 70.0f}, {-3.0f, -70.0f},
        {1e9f, 70.0f}, {NAN, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(hsi_deviation_px(c.xtk_nm), c.px) << c.xtk_nm;
}

// The waypoint lies at its distance along its bearing, 175 pixels for the
// range, and is not drawn 90 degrees or more off the track.
TEST_F(HsiArcTest, WaypointAtItsDistanceAlongItsBearing)
{
    const float b = std::atan2(3.0f, 4.0f) * 57.29578f;  // 3 nm right at 4 nm along: 5 nm away
    static const struct {
        float heading, bearing, dist, scale;
        bool shown;
        float x, y;
    } cases[] = {
        {0.0f, 0.0f, 2.0f, 5.0f, true, 160.0f, 120.0f},       // 70 pixels above the aircraft
        {90.0f, 90.0f, 1.0f, 1.0f, true, 160.0f, 15.0f},      // track up whatever the track
        {0.0f, b, 5.0f, 5.0f, true, 265.0f, 50.0f},           // 175 pixels out, not 140
        {350.0f, 20.0f, 5.0f, 5.0f, true, 160.0f + 87.5f, 190.0f - 151.554f},
        {0.0f, 100.0f, 2.0f, 5.0f, false, 0, 0},              // 100 degrees right
        {0.0f, 90.0f, 2.0f, 5.0f, false, 0, 0},
        {0.0f, 270.0f, 2.0f, 5.0f, false, 0, 0},
        {0.0f, 271.0f, 2.0f, 5.0f, true, 160.0f - 69.989f, 190.0f - 1.2217f},
    };
    for (const auto& c : cases) {
        HeadingView v = nav_view(c.heading, c.heading, 0.0f, c.bearing, c.dist, c.scale);
        float x = 0.0f, y = 0.0f;
        ASSERT_EQ(arc_waypoint_point(v, &x, &y), c.shown) << c.bearing;
        if (c.shown) {
            EXPECT_NEAR(x, c.x, 0.01f) << c.bearing;
            EXPECT_NEAR(y, c.y, 0.01f) << c.bearing;
        }
    }
}

// Desired track 0, heading 0, 3 nm right of course, the waypoint 5 nm away
// at range 5: the course line runs 3 nm (105 pixels) right of the aircraft
// up to the waypoint, 175 pixels out.
TEST_F(HsiArcTest, CourseLineRunsTheCrossTrackErrorBesideTheAircraft)
{
    const float b = std::atan2(3.0f, 4.0f) * 57.29578f;
    draw(true, nav_view(0.0f, 0.0f, 3.0f, b, 5.0f, 5.0f));
    const auto magenta = [](Pixel p) { return hue_of(p, COLOUR_MAGENTA); };
    for (const int y : {100, 150, 200}) {
        int left = 0, right = 0;
        ASSERT_TRUE(hue_columns(frame.data(), COLOUR_MAGENTA, y, y, &left, &right)) << y;
        EXPECT_NEAR((left + right) / 2.0f, 265.0f, 1.0f) << y;
        EXPECT_EQ(count_in(frame.data(), 240, y, 248, y, magenta), 0) << y;
    }
    // The waypoint star (white) on the line's end.
    EXPECT_GT(count_in(frame.data(), 258, 43, 272, 57, [](Pixel p) { return hue_of(p, COLOUR_WHITE); }), 10);
}

// Desired track 0, heading 0, the waypoint passed 2 nm behind, 0.5 nm
// right of course: the course line still runs beside the aircraft, from
// the waypoint on ahead to the top of the arc (17.5 pixels right at 5 nm).
TEST_F(HsiArcTest, CourseLineWithTheWaypointBehind)
{
    draw(true, nav_view(0.0f, 0.0f, 0.5f, 180.0f + std::atan2(0.5f, 2.0f) * -57.29578f, 2.06f, 5.0f));
    for (const int y : {40, 100, 170}) {
        int left = 0, right = 0;
        ASSERT_TRUE(hue_columns(frame.data(), COLOUR_MAGENTA, y, y, &left, &right)) << y;
        EXPECT_NEAR((left + right) / 2.0f, 177.5f, 1.0f) << y;
    }
}

// What the HSI and the arc show in place of the course or the waypoint, and
// when the bearing pointer is drawn: only with a bearing, and a track for it
// to stand against.
TEST_F(HsiArcTest, MissingDataIsNamed)
{
    static const struct {
        bool demo, track, nav, fix, receiving, xpdr;
        bool course_drawn;  // deviation bar (HSI) or course line (arc)
        bool text;          // a yellow notice
        bool pointer;       // the green bearing triangle
    } cases[] = {
        {false, true, true, true, true, false, true, false, true},
        {true, false, false, false, false, false, true, false, true},  // the demonstration counts as valid
        {false, false, true, false, true, false, false, true, false},  // NO GPS
        {false, false, true, false, false, false, false, true, false}, // NO DATA
        {false, false, true, true, true, false, false, true, false},   // a fix standing still: NO TRACK
        {false, true, false, true, true, false, false, true, false},   // NO COURSE / NO BEARING, no pointer
        {false, true, false, true, true, true, false, false, false},   // the transponder's GPS: HSI silent, arc NO BEARING
    };
    const auto magenta = [](Pixel p) { return hue_of(p, COLOUR_MAGENTA); };
    const auto yellow = [](Pixel p) { return hue_of(p, COLOUR_YELLOW); };
    const auto green = [](Pixel p) { return hue_of(p, COLOUR_GREEN); };
    for (const bool arc : {false, true}) {
        for (const auto& c : cases) {
            HeadingView v = nav_view(10.0f, 20.0f, 0.5f, 15.0f, 4.0f, 5.0f);
            v.demo = c.demo;
            v.track_valid = c.track;
            v.xtk_valid = v.bearing_valid = c.nav;
            v.gps_fix = c.fix;
            v.receiving = c.receiving;
            v.xpdr_gps = c.xpdr;
            draw(arc, v);
            const bool text = c.text || (arc && c.xpdr);
            SCOPED_TRACE(testing::Message() << (arc ? "arc" : "HSI") << " track " << c.track << " nav " << c.nav
                                            << " fix " << c.fix);
            EXPECT_EQ(count_in(frame.data(), 0, 30, 319, 200, magenta) > 20, c.course_drawn);
            EXPECT_EQ(count_in(frame.data(), 120, 95, 205, 180, yellow) > 10, text);
            EXPECT_EQ(count_in(frame.data(), 0, 0, 319, 239, green) > 10, c.pointer);
        }
    }
}

}  // namespace
