#include "pages/page_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/param_store.h"
#include "gfx/blend.h"
#include "host/app_init.h"
#include "setup/startup_screen.h"

namespace {

class PageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
    }
};

// Every display mode has its own complete row, and a mode without a page
// of its own gets the attitude row.
TEST_F(PageTableTest, EveryModeHasItsOwnCompleteRow)
{
    for (DisplayMode mode : {MODE_ATTITUDE, MODE_HEADING, MODE_TRAFFIC}) {
        const PageEntry& p = page_for(mode);
        EXPECT_EQ(p.mode, mode);
        EXPECT_NE(p.frame, nullptr) << mode;
        EXPECT_NE(p.handle, nullptr) << mode;
        EXPECT_NE(p.status_flags, nullptr) << mode;
    }
    for (const PageEntry& p : page_table())
        EXPECT_EQ(&page_for(p.mode), &p) << "two rows for mode " << p.mode;
    EXPECT_EQ(page_for(static_cast<DisplayMode>(2)).mode, MODE_ATTITUDE);
}

// A row that says it paints the whole background must leave nothing of the
// frame before it there: the page manager skips the clear for it.
TEST_F(PageTableTest, RowsThatFillTheBackgroundLeaveNoStalePixel)
{
    constexpr Pixel STALE = 0x12345678;
    std::vector<Pixel> frame(SCREEN_PIXELS);
    for (const PageEntry& p : page_table()) {
        if (!p.fills_background)
            continue;
        param_set(PARAM_UNIT_FUNCTION, p.mode);
        std::fill_n(gfx_background_layer(), SCREEN_PIXELS, STALE);
        if (p.apply_layout)
            p.apply_layout();
        p.frame(frame.data());
        const Pixel* bg = gfx_background_layer();
        EXPECT_EQ(std::count(bg, bg + SCREEN_PIXELS, STALE), 0) << "mode " << p.mode;
    }
}

} // namespace
