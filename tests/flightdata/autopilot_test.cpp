/*
 * Tests the autopilot steering mode from selection to display. A mode is first stepped as a
 * pending value, then committed, and the committed mode together with the coupled flag and the
 * SERIAL 2 setting decides which bugs are shown. Syncing the display then rewrites one slot of the
 * current field layout to suit that mode. The tests share global stores and autopilot state, so
 * the fixture resets them before each test.
 */
#include "flightdata/autopilot.h"

#include <gtest/gtest.h>

#include "device/field_layouts.h"
#include "device/param_store.h"

namespace {
// Used both as PARAM_UNIT_FUNCTION values and as the layout group passed to the field layout
// calls.
constexpr int32_t ATT = 0, HDG = 1;
constexpr int32_t SERIAL2_TAMBER = 1, SERIAL2_AEROCRUZE = 3, SERIAL2_PRO_PILOT = 4;

// Commits a steering mode as the AUTOPILOT overlay does on accept.
void commit_mode(int32_t mode)
{
    // The pending mode moves one step at a time and stops at its ends, so a mode outside AP_OFF to
    // AP_WPT_BRG would loop here forever.
    while (ap_mode_pending_get() < mode)
        ap_pending_inc();
    while (ap_mode_pending_get() > mode)
        ap_pending_dec();
    ap_mode_commit();
    // Reads the committed mode, so it has to follow the commit; committing AP_OFF uncouples.
    ap_set_coupled(ap_mode_get() != AP_OFF);
    ap_sync_display();
}
} // namespace

class AutopilotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stores_clear();
        param_load_defaults();
        field_layouts_load();
        field_layouts_reset();
        ap_init();
    }
};

TEST_F(AutopilotTest, PendingModeStaysWithinItsRange)
{
    EXPECT_EQ(ap_pending_dec(), AP_OFF);
    // Six steps are more than the range holds, so the last ones must leave the mode at AP_WPT_BRG.
    for (int i = 0; i < 6; ++i)
        ap_pending_inc();
    EXPECT_EQ(ap_mode_pending_get(), AP_WPT_BRG);
    EXPECT_EQ(ap_pending_inc(), AP_WPT_BRG);
    EXPECT_EQ(ap_pending_dec(), AP_WPT_DTRK);
    EXPECT_EQ(ap_mode_get(), AP_OFF); // nothing committed yet
    ap_mode_revert();
    EXPECT_EQ(ap_mode_pending_get(), AP_OFF);
    EXPECT_STREQ(ap_mode_text(AP_WPT_DTRK), "WPT DTRK");
    EXPECT_STREQ(ap_mode_text(5), "");
}

TEST_F(AutopilotTest, CommitStoresTheMode)
{
    param_set(PARAM_SERIAL_2, SERIAL2_AEROCRUZE);
    commit_mode(AP_TRK_BUG);
    EXPECT_EQ(param_get(PARAM_AP_STEERING_MODE), AP_TRK_BUG);
    EXPECT_TRUE(ap_active());
    EXPECT_TRUE(ap_mode_uses_gps());
}

// Which bug the displays show: both unless a connected autopilot is coupled.
TEST_F(AutopilotTest, BugVisibilityFollowsTheCoupledMode)
{
    static const struct {
        int32_t serial2;
        bool coupled;
        int32_t mode;
        bool heading_bug, track_bug;
    } rows[] = {
        {SERIAL2_TAMBER, true, AP_WPT_BRG, true, true}, // not an autopilot
        {SERIAL2_AEROCRUZE, false, AP_WPT_BRG, true, true},
        {SERIAL2_AEROCRUZE, true, AP_HDG_BUG, true, false},
        {SERIAL2_PRO_PILOT, true, AP_TRK_BUG, false, true},
        {SERIAL2_PRO_PILOT, true, AP_WPT_DTRK, false, false},
        {SERIAL2_PRO_PILOT, true, AP_WPT_BRG, false, false},
    };
    for (const auto& r : rows) {
        // The loop below only counts up: after a row with AP_WPT_BRG, the AP_HDG_BUG row needs the
        // pending mode back below it.
        ap_init();
        param_set(PARAM_SERIAL_2, r.serial2);
        while (ap_mode_pending_get() < r.mode)
            ap_pending_inc();
        ap_mode_commit();
        // Set directly, not through commit_mode, so that a row can pair a committed mode with no
        // coupling.
        ap_set_coupled(r.coupled);
        EXPECT_EQ(ap_heading_bug_shown(), r.heading_bug) << r.serial2 << " " << r.mode;
        EXPECT_EQ(ap_track_bug_shown(), r.track_bug) << r.serial2 << " " << r.mode;
    }
}

// The current layout's heading presentation follows the committed mode.
TEST_F(AutopilotTest, SyncDisplayAdjustsTheCurrentLayout)
{
    static const struct {
        int32_t unit;
        int32_t layout;
        int32_t mode;
        int slot;
        uint16_t expected;
    } rows[] = {
        {HDG, 0, AP_TRK_BUG, HEADING_MAIN_SLOT, FIELD_GPS_HSI},  // rose becomes HSI
        {HDG, 2, AP_TRK_BUG, HEADING_MAIN_SLOT, FIELD_GPS_ARC},  // the arc stays
        {HDG, 1, AP_HDG_BUG, HEADING_MAIN_SLOT, FIELD_HDG_ROSE}, // HSI becomes the rose
        {HDG, 0, AP_WPT_BRG, HEADING_MAIN_SLOT, FIELD_GPS_HSI},
        {HDG, 1, AP_OFF, HEADING_MAIN_SLOT, FIELD_GPS_HSI},      // OFF changes nothing
        {ATT, 0, AP_WPT_DTRK, ATTITUDE_TAPE_SLOT, FIELD_GPS_TRK_TAPE},
        {ATT, 1, AP_HDG_BUG, ATTITUDE_TAPE_SLOT, FIELD_DG_HDG_TAPE},
        {ATT, 0, AP_OFF, ATTITUDE_TAPE_SLOT, FIELD_DG_HDG_TAPE},
        {7, 0, AP_WPT_DTRK, ATTITUDE_TAPE_SLOT, FIELD_GPS_TRK_TAPE}, // 5 or more is attitude
    };
    for (const auto& r : rows) {
        // Syncing changes the stored layout: the first row turns layout 0 into an HSI, and the
        // fourth must start from the rose again.
        SetUp();
        param_set(PARAM_SERIAL_2, SERIAL2_AEROCRUZE);
        param_set(PARAM_UNIT_FUNCTION, r.unit);
        const int32_t mode = r.unit == HDG ? HDG : ATT;
        field_layout_set_current(mode, r.layout);
        commit_mode(r.mode);
        EXPECT_EQ(field_current_slot(mode, r.slot), r.expected) << "unit " << r.unit << " mode " << r.mode;
    }
    // The traffic page has no heading presentation to follow.
    SetUp();
    param_set(PARAM_UNIT_FUNCTION, 4);
    commit_mode(AP_TRK_BUG);
    // Read by explicit layout number, as neither group is the page in use; both must still hold
    // their default fields.
    EXPECT_EQ(field_layout_slot(ATT, 0, ATTITUDE_TAPE_SLOT), FIELD_DG_HDG_TAPE);
    EXPECT_EQ(field_layout_slot(HDG, 0, HEADING_MAIN_SLOT), FIELD_HDG_ROSE);
}
