#include "fields/field_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "frame/page_framework.h"

namespace {

// Every id: the name the editor shows, the label the field draws, its kind.
TEST(FieldTable, EveryIdHasItsNameLabelAndKind)
{
    using K = FieldKind;
    struct Row {
        uint16_t id;
        const char* name;
        const char* label;
        K kind;
    };
    static const Row rows[] = {
        {0, "-NONE-", "", K::EMPTY},       {1, "GPS TRK", "", K::HEADING_TAPE}, {2, "DG HDG", "", K::HEADING_TAPE},
        {3, "", "", K::UNUSED},            {4, "HDG ROSE", "HDG", K::MAIN_HEADING},
        {5, "GPS HSI", "GPS", K::MAIN_HEADING}, {6, "GPS ARC", "GPS", K::MAIN_HEADING},
        {7, "", "", K::UNUSED},            {8, "", "", K::UNUSED},              {9, "IAS", "", K::LARGE},
        {10, "BARO ALT", "", K::LARGE},    {11, "AOA", "", K::LARGE},           {12, "V TREND", "", K::LARGE},
        {13, "G LOAD", "", K::LARGE},      {14, "G LOAD", "", K::LARGE},        {15, "HDG", "HDG", K::VALUE},
        {16, "BUS VOLTS", "BUSV", K::VALUE}, {17, "SET ALT", "SALT", K::VALUE}, {18, "VERT SPD", "VS", K::VALUE},
        {19, "GLOAD", "GLOAD", K::VALUE},  {20, "MAG HDG", "MHDG", K::VALUE},   {21, "OAT", "OAT*C", K::VALUE},
        {22, "TAS", "TAS", K::VALUE},      {23, "DALT", "DALT", K::VALUE},      {24, "GPS WPT", "WPT", K::VALUE},
        {25, "GPS DIST", "DIST", K::VALUE}, {26, "GPS GS", "GS", K::VALUE},     {27, "GPS TRK", "TRK", K::VALUE},
        {28, "GPS XTE", "XTE", K::VALUE},  {29, "GPS DTRK", "DTRK", K::VALUE},  {30, "GPS BRG", "BRG", K::VALUE},
        {31, "BARO", "BARO", K::VALUE},
    };
    static_assert(sizeof rows / sizeof rows[0] == FIELD_ID_COUNT);
    for (const Row& r : rows) {
        const FieldIdInfo& f = field_id_info(r.id);
        EXPECT_STREQ(f.name, r.name) << r.id;
        EXPECT_STREQ(f.label, r.label) << r.id;
        EXPECT_EQ(f.kind, r.kind) << r.id;
        EXPECT_EQ(&field_id_table()[r.id], &f);
    }
    // The second labels.
    EXPECT_STREQ(field_id_info(FIELD_HDG_ROSE).label_2, "ROSE");
    EXPECT_STREQ(field_id_info(FIELD_GPS_HSI).label_2, "HSI");
    EXPECT_STREQ(field_id_info(FIELD_GPS_ARC).label_2, "ARC");
    EXPECT_STREQ(field_id_info(FIELD_BARO_ALT).label_2, "ALT");
    EXPECT_STREQ(field_id_info(FIELD_OAT).label_2, "OAT*F");
    // Beyond the table: the unused entry.
    EXPECT_EQ(field_id_info(32).kind, FieldKind::UNUSED);
    EXPECT_STREQ(field_id_info(0xFFFF).name, "");
}

std::set<int> ids_of(uint32_t mask)
{
    std::set<int> s;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            s.insert(i);
    return s;
}

std::set<int> range(int a, int b, std::set<int> extra = {})
{
    for (int i = a; i <= b; ++i)
        extra.insert(i);
    return extra;
}

// Every slot: position, the ids it may hold, its place in the drawing order
// and beside the arc.
TEST(FieldTable, EverySlotHasItsPlaceIdsAndOrder)
{
    struct Row {
        int32_t mode;
        int slot;
        int x, y;
        std::set<int> allowed;
        int rank;
        int arc_x, arc_y;
    };
    const Row rows[] = {
        {MODE_ATTITUDE, 0, 90, 190, {0, 11, 13}, 3, 90, 190},
        {MODE_ATTITUDE, 1, 35, 180, range(15, 30, {0}), 2, 35, 180},
        {MODE_ATTITUDE, 2, 30, 119, {0, 9}, 4, 30, 119},
        {MODE_ATTITUDE, 3, 40, 70, range(15, 30, {0}), 5, 40, 70},
        {MODE_ATTITUDE, 4, 157, 46, {0, 1, 2}, 1, 157, 46},
        {MODE_ATTITUDE, 5, 280, 70, range(15, 30, {0}), 6, 280, 70},
        {MODE_ATTITUDE, 6, 288, 118, {0, 10}, 7, 288, 118},
        {MODE_ATTITUDE, 7, 280, 180, range(15, 31, {0}), 8, 280, 180},
        {MODE_ATTITUDE, 8, 230, 190, {0, 12, 14}, 9, 230, 190},
        {MODE_HEADING, 0, 35, 180, range(15, 30, {0}), 2, 35, 180},
        {MODE_HEADING, 1, 25, 140, range(15, 30, {0}), 3, 25, 140},
        {MODE_HEADING, 2, 115, 70, range(15, 30, {0}), 4, 75, 100},  // 30 lower, 40 further out
        {MODE_HEADING, 3, 158, 30, {4, 5, 6}, 1, 158, 30},
        {MODE_HEADING, 4, 210, 70, range(15, 30, {0}), 5, 250, 100},
        {MODE_HEADING, 5, 290, 140, range(15, 30, {0, 10}), 6, 290, 140},
        {MODE_HEADING, 6, 280, 180, range(15, 31, {0}), 7, 280, 180},
    };
    for (const Row& r : rows) {
        const FieldSlot* s = field_slot(r.mode, r.slot);
        ASSERT_NE(s, nullptr) << r.mode << "/" << r.slot;
        EXPECT_EQ(s->x, r.x) << r.mode << "/" << r.slot;
        EXPECT_EQ(s->y, r.y) << r.mode << "/" << r.slot;
        EXPECT_EQ(ids_of(s->allowed), r.allowed) << r.mode << "/" << r.slot;
        EXPECT_EQ(s->rank, r.rank) << r.mode << "/" << r.slot;
        EXPECT_EQ(field_slot_in_drawing_order(r.mode, r.rank - 1), r.slot);
        EXPECT_EQ(s->arc_x, r.arc_x) << r.mode << "/" << r.slot;
        EXPECT_EQ(s->arc_y, r.arc_y) << r.mode << "/" << r.slot;
        for (int id = 0; id < 40; ++id)
            EXPECT_EQ(field_id_allowed(r.mode, r.slot, static_cast<uint16_t>(id)), r.allowed.count(id) == 1);
    }
    EXPECT_EQ(field_slots(MODE_ATTITUDE).size(), static_cast<size_t>(ATTITUDE_SLOTS));
    EXPECT_EQ(field_slots(MODE_HEADING).size(), static_cast<size_t>(HEADING_SLOTS));
    EXPECT_TRUE(field_slots(MODE_TRAFFIC).empty());
    EXPECT_EQ(field_slot(MODE_ATTITUDE, 9), nullptr);
    EXPECT_EQ(field_slot(MODE_HEADING, -1), nullptr);
    EXPECT_EQ(field_slot_in_drawing_order(MODE_ATTITUDE, 9), -1);
    EXPECT_EQ(field_slot_in_drawing_order(MODE_TRAFFIC, 0), -1);
}

// The factory layouts only put ids where the slots allow them.
TEST(FieldTable, FactoryLayoutsKeepToTheMasks)
{
    stores_clear();
    param_load_defaults();
    field_layouts_load();
    field_layouts_reset();
    for (int32_t mode : {MODE_ATTITUDE, MODE_HEADING})
        for (int32_t layout = 0; layout < LAYOUTS_PER_MODE; ++layout)
            for (int slot = 0; slot < field_slot_count(mode); ++slot) {
                const uint16_t id = field_layout_slot(mode, layout, slot);
                // Layout 3 is all empty, and the heading page's main slot
                // has no empty choice: it is never drawn without fields.
                if (layout == NO_FIELDS_LAYOUT && mode == MODE_HEADING && slot == HEADING_MAIN_SLOT)
                    continue;
                EXPECT_TRUE(field_id_allowed(mode, slot, id)) << mode << " " << layout << " " << slot << " " << id;
            }
}

} // namespace
