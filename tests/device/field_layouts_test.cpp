#include "device/field_layouts.h"

#include <gtest/gtest.h>

#include "device/param_store.h"

namespace {
constexpr int32_t ATT = 0, HDG = 1, TRF = 4;
}

class FieldLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stores_clear();
        param_load_defaults();
        field_layouts_load();
    }
};

// The factory layouts land in the store words (attitude layout L slot s at
// 9L + s, heading at 36 + 7L + s) and in the tables.
TEST_F(FieldLayoutsTest, ResetWritesTheFactoryLayouts)
{
    field_layouts_reset();
    static const struct {
        int32_t mode, layout;
        int slot;
        uint16_t id;
        int word;
    } rows[] = {
        {ATT, 0, 4, FIELD_DG_HDG_TAPE, 4},   // layout 0: DG HDG heading tape
        {ATT, 0, 7, FIELD_BARO, 7},
        {ATT, 1, 4, FIELD_GPS_TRK_TAPE, 13},
        {ATT, 2, 5, 17, 23},                 // SET ALT upper right
        {ATT, 2, 8, 12, 26},
        {ATT, 3, 6, FIELD_NONE, 33},         // no fields
        {HDG, 0, 3, FIELD_HDG_ROSE, 39},
        {HDG, 0, 6, 19, 42},
        {HDG, 1, 3, FIELD_GPS_HSI, 46},
        {HDG, 2, 3, FIELD_GPS_ARC, 53},
        {HDG, 2, 0, 26, 50},
        {HDG, 3, 6, FIELD_NONE, 63},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(field_layout_slot(r.mode, r.layout, r.slot), r.id) << r.mode << "/" << r.layout << "/" << r.slot;
        EXPECT_EQ(layout_get(r.word), r.id) << "word " << r.word;
    }
}

// What is saved is loaded back, with the current layout of the shown mode
// from PARAM_USER_VIEW.
TEST_F(FieldLayoutsTest, SaveAndLoadRoundTrip)
{
    field_layouts_reset();
    field_layout_set_slot(HDG, 1, 2, 23);
    field_layout_set_slot(ATT, 2, 0, 13);
    field_layouts_save();
    param_set(PARAM_UNIT_FUNCTION, HDG);
    param_set(PARAM_USER_VIEW, 2);
    field_layouts_load();
    EXPECT_EQ(field_layout_slot(HDG, 1, 2), 23);
    EXPECT_EQ(field_layout_slot(ATT, 2, 0), 13);
    EXPECT_EQ(field_layout_current(HDG), 2);
    EXPECT_EQ(field_layout_current(ATT), 0);
    EXPECT_EQ(field_current_slot(HDG, HEADING_MAIN_SLOT), FIELD_GPS_ARC);
}

// A stored view outside the mode's layouts starts on layout 0; the traffic
// page has two layouts.
TEST_F(FieldLayoutsTest, CurrentLayoutStaysInsideTheMode)
{
    static const struct {
        int32_t unit, view, expected;
    } rows[] = {{ATT, 3, 3}, {ATT, 4, 0}, {ATT, -1, 0}, {TRF, 1, 1}, {TRF, 2, 0}, {HDG, 3, 3}};
    for (const auto& r : rows) {
        param_set(PARAM_UNIT_FUNCTION, r.unit);
        param_set(PARAM_USER_VIEW, r.view);
        field_layouts_load();
        EXPECT_EQ(field_layout_current(r.unit), r.expected) << r.unit << " " << r.view;
    }
}

// Every display mode keeps its own current layout in the resume store: the
// load takes each one back, and the shown mode's from PARAM_USER_VIEW (the
// one word a file of the first format kept).
TEST_F(FieldLayoutsTest, EveryModeKeepsItsCurrentLayout)
{
    field_layout_set_current(ATT, 2);
    field_layout_set_current(HDG, 3);
    field_layout_set_current(TRF, 1);
    EXPECT_EQ(resume_get(RESUME_VIEW_ATTITUDE), 2);
    EXPECT_EQ(resume_get(RESUME_VIEW_HEADING), 3);
    EXPECT_EQ(resume_get(RESUME_VIEW_TRAFFIC), 1);
    param_set(PARAM_UNIT_FUNCTION, ATT);
    param_set(PARAM_USER_VIEW, 2);
    field_layouts_load();
    EXPECT_EQ(field_layout_current(ATT), 2);
    EXPECT_EQ(field_layout_current(HDG), 3);
    EXPECT_EQ(field_layout_current(TRF), 1);

    // As a file of the first format comes: nothing kept per mode.
    stores_clear();
    param_load_defaults();
    param_set(PARAM_UNIT_FUNCTION, HDG);
    param_set(PARAM_USER_VIEW, 2);
    field_layouts_load();
    EXPECT_EQ(field_layout_current(HDG), 2);
    EXPECT_EQ(field_layout_current(ATT), 0);

    // Kept words outside a mode's layouts (a damaged or edited file) start
    // that mode on layout 0.
    resume_set(RESUME_VIEW_ATTITUDE, 9);
    resume_set(RESUME_VIEW_TRAFFIC, -1);
    field_layouts_load();
    EXPECT_EQ(field_layout_current(ATT), 0);
    EXPECT_EQ(field_layout_current(TRF), 0);
}

// The no-fields layout is decided on the index alone.
TEST_F(FieldLayoutsTest, NoFieldsLayouts)
{
    static const struct {
        int32_t mode, layout;
        bool fields;
    } rows[] = {{ATT, 0, true}, {ATT, 3, false}, {HDG, 2, true}, {HDG, 3, false},
                {TRF, 0, true}, {TRF, 1, false}};
    for (const auto& r : rows)
        EXPECT_EQ(field_layout_has_fields(r.mode, r.layout), r.fields) << r.mode << " " << r.layout;
    EXPECT_EQ(field_slot_count(ATT), 9);
    EXPECT_EQ(field_slot_count(HDG), 7);
    EXPECT_EQ(field_slot_count(TRF), 0);
}

// Slots outside a mode's table read 0 and ignore writes.
TEST_F(FieldLayoutsTest, OutOfRangeSlotsAreIgnored)
{
    field_layouts_reset();
    field_layout_set_slot(HDG, 0, 7, 9);  // heading has slots 0..6
    field_layout_set_slot(ATT, 4, 0, 9);  // four layouts
    field_layout_set_slot(TRF, 0, 0, 9);
    EXPECT_EQ(field_layout_slot(HDG, 0, 7), 0);
    EXPECT_EQ(field_layout_slot(ATT, 4, 0), 0);
    EXPECT_EQ(field_layout_slot(ATT, 0, 0), 0);
    EXPECT_EQ(field_layout_slot(ATT, 0, -1), 0);
    EXPECT_EQ(field_layout_slot(HDG, 1, 0), 26);
}
