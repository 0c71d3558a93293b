#include "gps/aviation_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

enum class Want { Ignored, Set, Clear };

struct Row {
    const char* line; // as assembled: blanks removed, closing CR kept
    GpsGroup group;
    Want want;
    float value;
};

// One row per rule of the record table.
static const Row ROWS[] = {
    // A latitude: hemisphere, dd, mm, hundredths of a minute (a last pair
    // read as seconds, 99/3600 degree, put 99 hundredths 0.66 nm off).
    {"AN334836\r", GPS_LATITUDE, Want::Set, 33.0f + 48.36f / 60.0f},
    {"AS334836\r", GPS_LATITUDE, Want::Set, -(33.0f + 48.36f / 60.0f)},
    {"AN334899\r", GPS_LATITUDE, Want::Set, 33.0f + 48.99f / 60.0f},
    {"AN900000\r", GPS_LATITUDE, Want::Set, 90.0f},
    {"AN900001\r", GPS_LATITUDE, Want::Clear, 0},   // beyond 90
    {"A-334836\r", GPS_LATITUDE, Want::Clear, 0},   // no hemisphere: no position
    {"AN334836", GPS_LATITUDE, Want::Clear, 0},     // no CR after the last digit
    {"AN3348361\r", GPS_LATITUDE, Want::Clear, 0},  // a digit too many
    {"AN33\r", GPS_LATITUDE, Want::Clear, 0},
    {"AX334836\r", GPS_LATITUDE, Want::Clear, 0},
    // B longitude: E/W, ddd, mm, pair.
    {"BW1182107\r", GPS_LONGITUDE, Want::Set, -(118.0f + 21.07f / 60.0f)},
    {"BE0051849\r", GPS_LONGITUDE, Want::Set, 5.0f + 18.49f / 60.0f},
    {"BE1800000\r", GPS_LONGITUDE, Want::Set, 180.0f},
    {"BE1810000\r", GPS_LONGITUDE, Want::Clear, 0},
    {"B-1182107\r", GPS_LONGITUDE, Want::Clear, 0},
    {"BW1182107", GPS_LONGITUDE, Want::Clear, 0},
    // C track: three digits, 0..360, only with the CR.
    {"C209\r", GPS_TRACK, Want::Set, 209.0f},
    {"C360\r", GPS_TRACK, Want::Set, 360.0f},
    {"C361\r", GPS_TRACK, Want::Clear, 0},
    {"C209", GPS_TRACK, Want::Ignored, 0},
    {"C2091\r", GPS_TRACK, Want::Ignored, 0},
    {"C2X9\r", GPS_TRACK, Want::Ignored, 0},
    // D ground speed.
    {"D123\r", GPS_GROUND_SPEED, Want::Set, 123.0f},
    {"D999\r", GPS_GROUND_SPEED, Want::Set, 999.0f},
    {"D123", GPS_GROUND_SPEED, Want::Ignored, 0},
    // E distance in tenths, up to 9999 nm.
    {"E00123\r", GPS_DISTANCE, Want::Set, 12.3f},
    {"E99990\r", GPS_DISTANCE, Want::Set, 9999.0f},
    {"E99999\r", GPS_DISTANCE, Want::Clear, 0},
    {"E0012\r", GPS_DISTANCE, Want::Ignored, 0},
    // G cross-track error in hundredths; right of course is negative.
    {"GL0066\r", GPS_XTK, Want::Set, 0.66f},
    {"GR0066\r", GPS_XTK, Want::Set, -0.66f},
    {"GX0066\r", GPS_XTK, Want::Ignored, 0},
    {"GL0066", GPS_XTK, Want::Ignored, 0},
    // I desired track in tenths.
    {"I3600\r", GPS_DESIRED_TRACK, Want::Set, 360.0f},
    {"I0525\r", GPS_DESIRED_TRACK, Want::Set, 52.5f},
    {"I3601\r", GPS_DESIRED_TRACK, Want::Clear, 0},
    {"I0525", GPS_DESIRED_TRACK, Want::Ignored, 0},
    // L bearing in tenths: taken with or without the CR.
    {"L3321", GPS_BEARING, Want::Set, 332.1f},
    {"L3321\r", GPS_BEARING, Want::Set, 332.1f},
    {"L3601\r", GPS_BEARING, Want::Clear, 0},
    {"L33\r", GPS_BEARING, Want::Ignored, 0},
    // Q magnetic variation in tenths, rounded, west negative, within 99.
    {"QE138", GPS_MAGVAR, Want::Set, 14.0f},
    {"QW138", GPS_MAGVAR, Want::Set, -14.0f},
    {"QE134\r", GPS_MAGVAR, Want::Set, 13.0f},
    {"QE994", GPS_MAGVAR, Want::Set, 99.0f},
    {"QW995", GPS_MAGVAR, Want::Clear, 0},          // rounds to 100
    {"QX138", GPS_MAGVAR, Want::Ignored, 0},
    // A field of dashes: the navigator flags a value it has not got.
    {"C---\r", GPS_TRACK, Want::Clear, 0},
    {"D---\r", GPS_GROUND_SPEED, Want::Clear, 0},
    {"E-----\r", GPS_DISTANCE, Want::Clear, 0},
    {"G-----\r", GPS_XTK, Want::Clear, 0},
    {"I----\r", GPS_DESIRED_TRACK, Want::Clear, 0},
    {"L----\r", GPS_BEARING, Want::Clear, 0},
    {"Q----\r", GPS_MAGVAR, Want::Clear, 0},
    {"C-9-\r", GPS_TRACK, Want::Ignored, 0},
    // Unknown letters.
    {"Z123\r", GPS_TRACK, Want::Ignored, 0},
    {"c209\r", GPS_TRACK, Want::Ignored, 0},
};

TEST(AviationFormat, RecordTable)
{
    for (const Row& r : ROWS) {
        GpsUpdate u;
        const bool changed = aviation_line_decode(r.line, std::strlen(r.line), u);
        EXPECT_EQ(changed, r.want != Want::Ignored) << r.line;
        // Only the record's own group is touched.
        for (int g = 0; g < GPS_GROUP_COUNT; ++g) {
            if (g == r.group)
                continue;
            EXPECT_EQ(u.item[g].action, GpsAction::Keep) << r.line << " group " << g;
        }
        const GpsItem& item = u.item[r.group];
        switch (r.want) {
        case Want::Ignored: EXPECT_EQ(item.action, GpsAction::Keep) << r.line; break;
        case Want::Clear: EXPECT_EQ(item.action, GpsAction::Clear) << r.line; break;
        case Want::Set:
            EXPECT_EQ(item.action, GpsAction::Set) << r.line;
            EXPECT_NEAR(item.value, r.value, 1e-5f) << r.line;
            break;
        }
        EXPECT_FALSE(u.directions_true) << "aviation-format directions are magnetic";
        EXPECT_EQ(u.track_event, r.group == GPS_TRACK && r.want == Want::Set) << r.line;
    }
}

TEST(AviationFormat, WaypointRecord)
{
    struct Case {
        const char* line;
        const char* expected; // nullptr: cleared
    };
    static const Case cases[] = {
        {"KLIPE\r", "LIPE"},
        {"KLIPE", "LIPE"},        // no CR needed
        {"KABCDEFG\r", "ABCDE"},  // up to five characters
        {"K12345\r", "12345"},
        {"K\r", nullptr},
        // Filled out with dashes to five places; all dashes: no waypoint.
        {"KKABQ-\r", "KABQ"},
        {"KVOR--\r", "VOR"},
        {"K-----\r", nullptr},
        {"KAB-CD\r", "AB-CD"},
    };
    for (const Case& c : cases) {
        GpsUpdate u;
        EXPECT_TRUE(aviation_line_decode(c.line, std::strlen(c.line), u)) << c.line;
        if (c.expected == nullptr) {
            EXPECT_EQ(u.item[GPS_WAYPOINT].action, GpsAction::Clear) << c.line;
        } else {
            EXPECT_EQ(u.item[GPS_WAYPOINT].action, GpsAction::Set) << c.line;
            EXPECT_STREQ(u.waypoint, c.expected) << c.line;
        }
    }
    GpsUpdate u;
    EXPECT_FALSE(aviation_line_decode(nullptr, 4, u));
    EXPECT_FALSE(aviation_line_decode("C", 1, u));
}

} // namespace
