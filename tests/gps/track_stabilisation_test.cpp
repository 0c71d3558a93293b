#include "gps/track_stabilisation.h"

#include <gtest/gtest.h>

namespace {

class TrackStabilisationTest : public ::testing::Test {
protected:
    void SetUp() override { track_stabilisation_init(); }
};

// Each row is a run of device headings fed frame after frame with a fixed
// GPS track of 90; the last result is expected.
TEST_F(TrackStabilisationTest, TurnSinceTheFixFollowsTheGyro)
{
    static const struct {
        const char* what;
        std::initializer_list<float> headings;
        float expected;
    } cases[] = {
        {"the first frame only seeds, whatever the heading", {250.0f}, 90.0f},
        {"a 30-degree right turn", {10.0f, 20.0f, 40.0f}, 120.0f},
        {"a left turn across north", {10.0f, 355.0f, 340.0f}, 60.0f},
        {"a right turn across north", {350.0f, 5.0f, 10.0f}, 110.0f},
        // DG ADJ leaves the gyro heading outside a circle.
        {"a gyro heading of -600 and beyond", {-600.0f, -590.0f}, 100.0f},
        {"more than half a circle is kept within -180..180", {0.0f, 90.0f, 180.0f, 270.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        track_stabilisation_init();
        float shown = -1.0f;
        for (const float h : c.headings)
            shown = track_stabilise(STAB_HEADING_PAGE, 90.0f, h);
        EXPECT_FLOAT_EQ(shown, c.expected) << c.what;
        EXPECT_LE(track_stabilisation().turn_since_fix, 180.0f) << c.what;
        EXPECT_GE(track_stabilisation().turn_since_fix, -180.0f) << c.what;
    }
}

TEST_F(TrackStabilisationTest, FixClearsStopSeedsAgainAndDisplaysAreApart)
{
    track_stabilise(STAB_HEADING_PAGE, 90.0f, 0.0f);
    track_stabilise(STAB_HEADING_TAPE, 90.0f, 0.0f);
    track_stabilise(STAB_TRAFFIC, 90.0f, 0.0f);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_PAGE, 90.0f, 20.0f), 110.0f);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_TAPE, 90.0f, 20.0f), 110.0f);

    // A new serial GPS track clears the heading page's and the tape's turns,
    // not the traffic page's.
    turn_since_fix_clear();
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_PAGE, 90.0f, 20.0f), 90.0f);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_TAPE, 90.0f, 25.0f), 95.0f);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_TRAFFIC, 90.0f, 20.0f), 110.0f);

    // A turn while a display was not stabilising does not count when it
    // starts again (a DG ADJ on another presentation, for instance).
    track_stabilise_stop(STAB_HEADING_PAGE);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_PAGE, 90.0f, 50.0f), 90.0f);
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_PAGE, 90.0f, 55.0f), 95.0f);
    // The result is a direction.
    EXPECT_FLOAT_EQ(track_stabilise(STAB_HEADING_PAGE, 350.0f, 75.0f), 15.0f);
}

}  // namespace
