#include "link/link_status.h"

#include <gtest/gtest.h>

#include "traffic/traffic_store.h"

namespace {

class LinkStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        traffic_store_init();
        link_status_init();
    }
};

}  // namespace

// Link status over a sequence of once-per-second ticks.
TEST_F(LinkStatusTest, LinkStatusAndOwnshipValidity) {
    auto tick = [] {
        traffic_age_tick(13);
        ownship_status_tick(13);
        link_silence_tick(5);
    };
    TrafficRecord rep;
    traffic_clear_decoder_part(&rep);
    rep.valid_flags = TRF_ADDRESS;  // ownship report without position
    link_silence_reset();
    ownship_set(rep);
    tick();
    EXPECT_EQ(link_status(), 0);  // keeps its value until the ownship is older than 4 s
    for (int i = 0; i < 4; ++i) {
        link_silence_reset();
        tick();
    }
    EXPECT_EQ(link_status(), 1);

    rep.valid_flags = TRF_ADDRESS | TRF_POSITION;
    rep.latitude = rep.longitude = 0;
    ownship_set(rep);
    link_silence_reset();
    tick();
    EXPECT_EQ(link_status(), 2);
    ownship_own_altitude_update(true, 1000.0f);
    link_silence_reset();
    tick();
    EXPECT_EQ(link_status(), 3);

    // The link falls silent: status 0 on the fifth second after the last frame.
    for (int i = 2; i <= 4; ++i) tick();
    EXPECT_EQ(link_status(), 3);
    tick();
    EXPECT_EQ(link_status(), 0);

    // Frames keep coming but the ownship report stops: invalid on its 13th second
    // (6 seconds have passed since the last ownship report).
    for (int s = 7; s <= 12; ++s) {
        link_silence_reset();
        tick();
    }
    EXPECT_TRUE(ownship_valid());
    EXPECT_EQ(link_status(), 3);
    link_silence_reset();
    tick();
    EXPECT_FALSE(ownship_valid());
    EXPECT_EQ(link_status(), 1);
    EXPECT_EQ(ownship().valid_flags, uint32_t(TRF_OWN_BARO_ALT));
    EXPECT_EQ(ownship().age, 13);  // stops at the limit
}
