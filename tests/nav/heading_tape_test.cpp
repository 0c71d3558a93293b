#include "nav/heading_tape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <array>

#include "flightdata/autopilot.h"
#include "flightdata/demo_data.h"
#include "flightdata/heading_bug.h"
#include "frame/value_box.h"
#include "gfx/font.h"
#include "nav/heading_art.h"
#include "nav/set_value_overlays.h"
#include "tests/nav/heading_fixture.h"
#include "tests/support/golden.h"

namespace {

using namespace heading_test;

class HeadingTapeTest : public HeadingFixture {
protected:
    void SetUp() override
    {
        HeadingFixture::SetUp();
        param_set(PARAM_UNIT_FUNCTION, MODE_ATTITUDE);
        display_mode_set(MODE_ATTITUDE);
        param_set(PARAM_TRAK_STAB, 0);
    }

    void tape_frames(int32_t gps_mode, int n)
    {
        for (int i = 0; i < n; ++i)
            tape_frame(gps_mode);
    }

    // The tape's rows of the overlay as the last frame left them.
    std::vector<Pixel> strip_rows() const
    {
        const Pixel* o = gfx_overlay_layer();
        return std::vector<Pixel>(o + SCREEN_W * TAPE_TOP, o + SCREEN_W * (TAPE_TOP + HEADING_TAPE_H));
    }
};

TEST_F(HeadingTapeTest, NorthAtTheCentreWithThePictureCopiedAsItIs)
{
    std::array<Pixel, HEADING_TAPE_W * HEADING_TAPE_H> a{};
    heading_outline_picture(a.data(), HEADING_TAPE_SCALE_A, HEADING_TAPE_W, HEADING_TAPE_H, COLOUR_WHITE);
    hide_bugs();
    tape_frame(TAPE_MODE_DG);
    ASSERT_EQ(heading_tape_shown(), 0.0f);
    // Heading 0: columns 100..259 of picture A from x = 79, so column 180
    // (north's tick) lands on x = 159. The slanted ends are cut away.
    EXPECT_NE(a[180 + HEADING_TAPE_W * 15], 0u);
    for (int row = 0; row < HEADING_TAPE_H; ++row)
        for (int x = 98; x <= 222; ++x)
            ASSERT_EQ(at(gfx_overlay_layer(), x, TAPE_TOP + row), a[(x - 79 + 100) + HEADING_TAPE_W * row])
                << x << "," << row;
}

// The tape follows its direction the short way: across north it moves by
// the two degrees between, and after any number of turns (a DG ADJ of
// several circles, a long orbit) it draws exactly what it drew before.
TEST_F(HeadingTapeTest, FollowsTheShortWayForAnyNumberOfTurns)
{
    gyro(45.0f);
    tape_frames(TAPE_MODE_DG, 200);
    const std::vector<Pixel> before = strip_rows();

    gyro(359.0f);
    tape_frames(TAPE_MODE_DG, 200);
    const float at_359 = heading_tape_state().tape_unwrapped;
    EXPECT_FLOAT_EQ(at_359, -1.0f);
    gyro(1.0f);
    tape_frame(TAPE_MODE_DG);
    EXPECT_FLOAT_EQ(heading_tape_state().tape_unwrapped - at_359, 2.0f);

    // Three turns right in 10-degree steps, then back to 45 + 3 x 360.
    for (int h = 0; h <= 3 * 360 + 45; h += 10) {
        gyro(static_cast<float>(h));
        tape_frames(TAPE_MODE_DG, 2);
        ASSERT_LE(heading_tape_shown(), 180.0f);
        ASSERT_GE(heading_tape_shown(), -180.0f);
    }
    gyro(3 * 360 + 45.0f);
    tape_frames(TAPE_MODE_DG, 300);
    EXPECT_NEAR(heading_tape_state().tape_unwrapped, 3 * 360 + 45.0f, 0.01f);
    EXPECT_NEAR(heading_tape_shown(), 45.0f, 0.01f);
    EXPECT_EQ(strip_rows(), before);
}

// The bearing triangle and the bug stay on the tape: beyond 73 (triangle)
// or 68 degrees (bug) from the centre they stop at the end, with an arrow
// in their colour pointing on. (In the framed scheme: the slanted ends of
// the others cut into a pointer there.)
TEST_F(HeadingTapeTest, PointersPinAtTheEndsWithTheirArrows)
{
    param_set(PARAM_UI_STYLE, 1);
    static const struct {
        float offset;      // degrees right of the tape's direction
        int left;          // the triangle's left column
        int arrow_x;       // where the arrow is, 0 for none
    } bearings[] = {
        {0.0f, 151, 0},
        {40.0f, 191, 0},
        {73.0f, 224, 0},
        {100.0f, 224, 230},    // ">" at x = 230
        {-100.0f, 78, 90},     // "<" at x = 90
        {260.0f, 78, 90},      // the same bearing, a turn later
    };
    hide_bugs();
    for (const auto& b : bearings) {
        gps({.track = 0.0f, .bearing = b.offset < 0 ? b.offset + 360.0f : b.offset});
        tape_frame(TAPE_MODE_GPS);
        ASSERT_EQ(heading_tape_shown(), 0.0f);
        int left = 0, right = 0;
        ASSERT_TRUE(hue_columns(gfx_overlay_layer(), COLOUR_GREEN, 62, 66, &left, &right)) << b.offset;
        EXPECT_NEAR((left + right) / 2.0f, b.left + 10.0f, 1.0f) << b.offset;  // 20 pixels wide
        const int arrow = count_in(gfx_overlay_layer(), b.arrow_x - 6, 74, b.arrow_x + 6, 86,
                                   [](Pixel p) { return hue_of(p, COLOUR_GREEN); });
        if (b.arrow_x != 0) {
            EXPECT_GT(arrow, 5) << b.offset;
        }
        EXPECT_EQ(count_in(gfx_overlay_layer(), 84, 74, 96, 86, [](Pixel p) { return hue_of(p, COLOUR_GREEN); }) > 0,
                  b.arrow_x == 90)
            << b.offset;
    }

    ap_init();
    param_set(PARAM_SERIAL_2, 0);
    ASSERT_TRUE(ap_heading_bug_shown());
    static const struct {
        float bug;
        int left;
    } bugs[] = {{0.0f, 146}, {40.0f, 186}, {300.0f, 86}, {250.0f, 78}, {120.0f, 214}};
    for (const auto& b : bugs) {
        heading_bug_set_deg(b.bug);
        tape_frames(TAPE_MODE_DG, 40);
        int left = 0, right = 0;
        ASSERT_TRUE(hue_columns(gfx_overlay_layer(), COLOUR_MAGENTA, 57, 60, &left, &right)) << b.bug;
        EXPECT_NEAR((left + right) / 2.0f, b.left + 15.0f, 1.0f) << b.bug;  // 30 pixels wide
    }
}

// Without a track (and outside the demonstration) the GPS tape shows only
// why: NO DATA when nothing arrives, NO GPS while bytes do, NO TRACK for a
// fix standing still (a position and a ground speed, no track yet).
TEST_F(HeadingTapeTest, GpsTapeWithoutTrackShowsOnlyTheReason)
{
    const auto yellow = [](Pixel p) { return hue_of(p, COLOUR_YELLOW); };
    const auto any = [](Pixel p) { return (p >> 24) != 0; };
    const FontId font = font_for_size(10);
    for (const char* reason : {"NO DATA", "NO GPS", "NO TRACK"}) {
        if (std::strcmp(reason, "NO GPS") == 0) {
            param_set(PARAM_GPS_NAV_SRC, 1);
            gps_nav_set_input(1, 2, 0);
            gps_nav_receive_byte('x');
            gps_nav_tick();
        } else if (std::strcmp(reason, "NO TRACK") == 0) {
            for (const char c : std::string("$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07\r\n"))
                gps_nav_receive_byte(static_cast<uint8_t>(c));
            gps_nav_tick();
            ASSERT_TRUE(gps_nav_position_valid());
        }
        ASSERT_EQ(gps_nav_receiving(), std::strcmp(reason, "NO DATA") != 0);
        tape_frame(TAPE_MODE_GPS);
        int left = 0, right = 0;
        ASSERT_TRUE(hue_columns(gfx_overlay_layer(), COLOUR_YELLOW, 50, 70, &left, &right));
        EXPECT_NEAR(right - left + 1, text_width(font, reason), 2) << reason;
        EXPECT_GT(count_in(gfx_overlay_layer(), 130, 50, 190, 70, yellow), 20);
        // Nothing of the strip, its ends or pointers.
        EXPECT_EQ(count_in(gfx_overlay_layer(), 0, 40, 125, 90, any), 0);
        EXPECT_EQ(count_in(gfx_overlay_layer(), 195, 40, 319, 90, any), 0);
        EXPECT_EQ(count_in(gfx_background_layer(), 0, 40, 319, 60, any), 0);
    }
}

// The bearing triangle only with a bearing that has arrived and is current.
TEST_F(HeadingTapeTest, BearingTriangleOnlyWithABearing)
{
    hide_bugs();
    const auto green = [](Pixel p) { return hue_of(p, COLOUR_GREEN); };
    gps({.track = 100.0f, .bearing = 110.0f});
    tape_frame(TAPE_MODE_GPS);
    EXPECT_GT(count_in(gfx_overlay_layer(), 0, 55, 319, 80, green), 10);
    // The same track without a bearing: it used to point at 000.
    GpsUpdate u;
    u.item[GPS_BEARING].action = GpsAction::Clear;
    gps_nav_apply(u);
    tape_frame(TAPE_MODE_GPS);
    EXPECT_TRUE(gps_nav_track_valid());
    EXPECT_EQ(count_in(gfx_overlay_layer(), 0, 55, 319, 80, green), 0);
}

// DG ADJ on the DG tape, then the GPS TRK tape: it starts from the track,
// not from the track plus the adjustment; a turn after that is bridged.
// The demonstration route is never stabilised.
TEST_F(HeadingTapeTest, GpsTapeStabilisesFromWhenItStarts)
{
    param_set(PARAM_TRAK_STAB, 1);
    gps({.track = 200.0f});
    tape_frames(TAPE_MODE_DG, 5);
    gyro(30.0f);
    tape_frames(TAPE_MODE_DG, 5);
    tape_frames(TAPE_MODE_GPS, 300);
    EXPECT_NEAR(heading_tape_shown(), -160.0f, 0.01f);
    gyro(50.0f);
    tape_frames(TAPE_MODE_GPS, 300);
    EXPECT_NEAR(heading_tape_shown(), -140.0f, 0.01f);

    param_set(PARAM_DEMO_MODE, 1);
    tape_frames(TAPE_MODE_DG, 5);
    gyro(90.0f);
    tape_frames(TAPE_MODE_DG, 5);
    tape_frames(TAPE_MODE_GPS, 300);
    EXPECT_NEAR(heading_tape_shown(), heading_reduce180(demo_track_get()), 0.5f);
}

// DG ADJ turned 600 degrees left leaves the gyro heading at -600: the tape
// shows 120 and so does the attitude page's DG ADJ box, the heading page's
// too.
TEST_F(HeadingTapeTest, DgAdjustShowsTheAdjustedHeadingWithinACircle)
{
    dg_adjust_attitude_enter();
    dev_heading_adjust(-600);
    tape_frames(TAPE_MODE_DG, 300);
    EXPECT_NEAR(heading_tape_shown(), 120.0f, 0.01f);
    value_box_clear();
    dg_adjust_attitude_draw();
    EXPECT_STREQ(value_box_get().value, "120");

    dg_adjust_heading_enter();
    dev_heading_adjust(-100);  // -700: 20
    param_set(PARAM_UNIT_FUNCTION, MODE_HEADING);
    page_frame();
    value_box_clear();
    dg_adjust_heading_draw();
    EXPECT_STREQ(value_box_get().value, "020");
}

TEST_F(HeadingTapeTest, EndsSlantedOrFramedByScheme)
{
    // Heading 0: the long tick of 280 degrees (column 100) is at x = 79.
    tape_frame(TAPE_MODE_DG);
    for (int x = 77; x <= 82; ++x)
        EXPECT_EQ(at(gfx_overlay_layer(), x, 70), 0u) << x;
    EXPECT_EQ(at(gfx_overlay_layer(), 80, TAPE_TOP), 0u);

    param_set(PARAM_UI_STYLE, 1);
    tape_frame(TAPE_MODE_DG);
    EXPECT_NE(at(gfx_overlay_layer(), 79, 70), 0u);
    EXPECT_EQ(at(gfx_overlay_layer(), 80, TAPE_TOP), COLOUR_GREY_80);
    EXPECT_EQ(at(gfx_overlay_layer(), 239, TAPE_TOP), COLOUR_GREY_80);
    EXPECT_EQ(at(gfx_overlay_layer(), 72, 77), COLOUR_GREY_80);
    EXPECT_EQ(at(gfx_overlay_layer(), 247, 77), COLOUR_GREY_80);
}

TEST_F(HeadingTapeTest, GoldenFrames)
{
    gyro(45.0f);
    heading_bug_set_deg(80.0f);
    tape_frames(TAPE_MODE_DG, 200);
    expect_matches_golden("heading_tape_dg", frame.data(), SCREEN_W, SCREEN_H);

    param_set(PARAM_UI_STYLE, 1);
    gps({.track = 350.0f, .bearing = 20.0f});
    heading_bug_set_deg(250.0f);
    tape_frames(TAPE_MODE_GPS, 200);
    expect_matches_golden("heading_tape_gps_efis", frame.data(), SCREEN_W, SCREEN_H);

    for (int i = 0; i < GPS_FRESH_TICKS; ++i)
        gps_nav_tick();
    tape_frame(TAPE_MODE_GPS);
    expect_matches_golden("heading_tape_no_gps", frame.data(), SCREEN_W, SCREEN_H);
}

}  // namespace
