// The start-up screen: its countdown, the key that ends it, the fade-in and
// the demonstration tag.
#include "setup/startup_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "frame/value_box.h"
#include "gfx/sprites.h"

namespace {

struct StartupScreenTest : ::testing::Test {
    void SetUp() override {
        param_load_defaults();
        dev_init();
        ASSERT_TRUE(sprites_load());
        value_box_init();
    }
};

TEST_F(StartupScreenTest, NormalScreenEndsAfterEightSeconds) {
    startup_screen_init(0);
    for (int second = 1; second <= 8; ++second) {
        EXPECT_FALSE(startup_done()) << "second " << second;
        startup_screen_tick();
    }
    EXPECT_TRUE(startup_done());
    startup_screen_tick();  // stays over
    EXPECT_TRUE(startup_done());
}

TEST_F(StartupScreenTest, KindsThatWaitForAKey) {
    for (int32_t kind : {2, 6, 7, 8, 10}) {
        startup_screen_init(kind);
        EXPECT_EQ(startup_screen_state().countdown, INT_MAX) << kind;
        for (int i = 0; i < 100; ++i) startup_screen_tick();
        EXPECT_FALSE(startup_done()) << kind;
        startup_screen_skip();
        EXPECT_TRUE(startup_done()) << kind;
    }
}

TEST_F(StartupScreenTest, SavingDefaultsResumesItsKind) {
    startup_screen_init(9);
    EXPECT_EQ(startup_screen_state().countdown, 10);
    for (int i = 0; i < 10; ++i) startup_screen_tick();
    EXPECT_TRUE(startup_done());
    EXPECT_EQ(startup_screen_state().screen_kind, 9);
}

TEST_F(StartupScreenTest, FadeInAdvancesPerFrameUpToOpaqueWhite) {
    startup_screen_init(0);
    std::vector<Pixel> layer(SCREEN_PIXELS, 0);
    EXPECT_EQ(startup_screen_state().fade, 0x00000000u);
    startup_screen_draw(layer.data());
    EXPECT_EQ(startup_screen_state().fade, 0x01010101u);
    for (int i = 0; i < 300; ++i) startup_screen_draw(layer.data());
    EXPECT_EQ(startup_screen_state().fade, 0xFFFFFFFFu);
}

// Cyan pixels in the tag's rows tell whether a tag was drawn.
int cyan_pixels_near_top(const std::vector<Pixel>& layer) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 100; x < 220; ++x) {
            const Pixel p = layer[x + SCREEN_W * y];
            n += (p >> 24) > 0x80 && ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) > 0x80;
        }
    return n;
}

TEST_F(StartupScreenTest, DemonstrationTag) {
    for (int32_t demo : {0, 1, 2}) {
        param_set(PARAM_DEMO_MODE, demo);
        startup_screen_init(0);
        std::vector<Pixel> layer(SCREEN_PIXELS, 0);
        startup_screen_draw(layer.data());
        if (demo == 0) {
            EXPECT_EQ(cyan_pixels_near_top(layer), 0);
        } else {
            EXPECT_GT(cyan_pixels_near_top(layer), 10) << demo;
        }
    }
}

TEST_F(StartupScreenTest, MessageLinesByKind) {
    struct Case {
        int32_t kind;
        const char* line1;
    };
    static const Case cases[] = {
        {2, "WARNING:"},  // the simulated device reports no integrity flags
        {6, "ERROR: values"},
        {7, "NOTE: Upgrade detected."},
        {8, "WARNING: Downgrade detected."},
        {9, " "},
        {10, "ERROR: Bootloader corrupted."},
    };
    for (const Case& c : cases) {
        value_box_init();
        startup_screen_init(c.kind);
        std::vector<Pixel> layer(SCREEN_PIXELS, 0);
        startup_screen_draw(layer.data());
        EXPECT_STREQ(value_box_get().message[0], c.line1) << c.kind;
    }
}

}  // namespace
