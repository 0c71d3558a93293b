#include "frame/display_filter.h"

#include <gtest/gtest.h>

class DisplayFilterTest : public ::testing::Test {
protected:
    void SetUp() override { filter_bank_init(); }
};

// A freshly set-up channel outputs 0 after its first step, then follows a
// constant input to that input.
TEST_F(DisplayFilterTest, ConstantInputConvergesFromZero)
{
    filter_setup(FILTER_SLIP, 75.0f);
    filter_feed(FILTER_SLIP, 12.0f);
    filter_bank_step();
    EXPECT_EQ(filter_output(FILTER_SLIP), 0.0f);

    float previous = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        float y = filter_feed(FILTER_SLIP, 12.0f);
        EXPECT_GE(y, previous); // approaches from below, never overshoots
        EXPECT_LE(y, 12.0f);
        previous = y;
        filter_bank_step();
    }
    EXPECT_NEAR(filter_output(FILTER_SLIP), 12.0f, 1e-3f);
}

// The output lags: after N steps a step input has come about 1 - 1/e of the
// way (a first-order lag with a time constant of N passes).
TEST_F(DisplayFilterTest, TimeConstantIsTheLength)
{
    filter_setup(FILTER_NAV_B, 25.0f);
    for (int i = 0; i <= 25; ++i) {
        filter_feed(FILTER_NAV_B, 1.0f);
        filter_bank_step();
    }
    EXPECT_NEAR(filter_output(FILTER_NAV_B), 0.64f, 0.03f);
}

// Channels nobody set up stay at 0 instead of dividing 0 by 0, even when fed;
// numbers outside the bank are ignored.
TEST_F(DisplayFilterTest, UnusedAndUnknownChannelsOutputZero)
{
    filter_feed(13, 5.0f);
    filter_feed(-1, 5.0f);
    filter_feed(FILTER_CHANNELS, 5.0f);
    filter_setup(FILTER_CHANNELS, 10.0f);
    for (int i = 0; i < 10; ++i)
        filter_bank_step();
    for (int c = 0; c < FILTER_CHANNELS; ++c)
        EXPECT_EQ(filter_output(c), 0.0f) << "channel " << c;
    EXPECT_EQ(filter_output(FILTER_CHANNELS), 0.0f);
}

// filter_setup clears a running channel: the heading page and the traffic
// page share 31..33 and set them up again on their picture builds.
TEST_F(DisplayFilterTest, SetupRestartsAChannel)
{
    filter_setup(FILTER_NAV_A, 50.0f);
    for (int i = 0; i < 100; ++i) {
        filter_feed(FILTER_NAV_A, 90.0f);
        filter_bank_step();
    }
    ASSERT_GT(filter_output(FILTER_NAV_A), 50.0f);
    filter_setup(FILTER_NAV_A, 50.0f);
    EXPECT_EQ(filter_output(FILTER_NAV_A), 0.0f);
    filter_bank_step(); // the input was cleared too
    EXPECT_EQ(filter_output(FILTER_NAV_A), 0.0f);
    filter_bank_step();
    EXPECT_EQ(filter_output(FILTER_NAV_A), 0.0f);
}
