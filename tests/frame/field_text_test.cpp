#include "frame/field_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(FieldText, HeadingsAndTracks)
{
    struct Row {
        float deg;
        const char* track;
    };
    static const Row rows[] = {
        {0.0f, "000"},    // the track of north is 000 (the heading 360)
        {359.6f, "000"},  // rounded, then brought into 0..359
        {359.4f, "359"},
        {5.0f, "005"},
        {45.4f, "045"},
        {-10.0f, "350"},
        {720.0f, "000"},
        {std::numeric_limits<float>::quiet_NaN(), "000"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(track_text(r.deg).text, r.track) << r.deg;
}

TEST(FieldText, SmallValues)
{
    struct Row {
        std::string got, want;
    };
    const Row rows[] = {
        {bus_volts_text(12.23f).text, "12.2"},    // first decimal truncated
        {bus_volts_text(12.29f).text, "12.2"},
        {gload_text(1.24f).text, "+1.2"},         // rounded to 0.1, signed
        {gload_text(0.04f).text, "0.0"},          // no sign for 0
        {gload_text(-0.26f).text, "-0.3"},
        {oat_text(20.4f, false).text, "+20"},
        {oat_text(0.0f, false).text, "0"},
        {oat_text(-5.6f, false).text, "-6"},
        {oat_text(20.0f, true).text, "+68"},      // Fahrenheit
        {speed_text(155.9f, false).text, "155"},
        {speed_text(100.0f, true).text, "115"},   // miles per hour
        {distance_text(123.46f).text, "123"},     // from 100 on whole miles
        {distance_text(9.96f).text, "10.0"},
        {distance_text(99.96f).text, "100"},
        {distance_text(0.04f).text, "0.0"},
        {xte_text(-0.5f).text, "0.5"},            // no sign
        {xte_text(2.26f).text, "2.3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.want);
}

TEST(FieldText, VerticalSpeed)
{
    struct Row {
        int32_t fpm;
        bool split;
        const char* whole_or_thousands;
        const char* hundreds;
    };
    static const Row rows[] = {
        {95, false, "0", ""},       // within 100 either way
        {-99, false, "0", ""},
        {100, false, "+100", ""},
        {400, false, "+400", ""},
        {999, false, "+990", ""},   // truncated to tens
        {-640, false, "-640", ""},
        {1450, true, "+1", "400"},  // thousands large, hundreds small
        {1000, true, "+1", "000"},
        {-2340, true, "-2", "300"},
        {12345, true, "+12", "300"},
    };
    for (const Row& r : rows) {
        const VsText v = vs_text(r.fpm);
        EXPECT_EQ(v.split, r.split) << r.fpm;
        if (r.split) {
            EXPECT_STREQ(v.parts.thousands, r.whole_or_thousands) << r.fpm;
            EXPECT_STREQ(v.parts.rest, r.hundreds) << r.fpm;
        } else {
            EXPECT_STREQ(v.whole.text, r.whole_or_thousands) << r.fpm;
        }
    }
}

TEST(FieldText, SplitThousands)
{
    struct Row {
        FieldSplitText t;
        const char* thousands;
        const char* rest;
        int r;
    };
    const Row rows[] = {
        {salt_text(5000), "5", "000", -5},
        {salt_text(12500), "12", "500", 0},
        {salt_text(0), "0", "000", -5},
        {dalt_text(9240.0f), "9", "200", 0},   // rounded to 100 ft
        {dalt_text(9260.0f), "9", "300", 0},
        {dalt_text(12345.0f), "12", "300", 5},
        {dalt_text(-400.0f), "-0", "400", 5},  // a small negative value
        {dalt_text(-1500.0f), "-1", "500", 0},
        {alt_text(1234), "1", "230", 0},       // the rest in tens
        {alt_text(8191), "8", "190", 0},
        {alt_text(10000), "10", "000", 5},
        {alt_text(-120), "-0", "120", 0},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.t.thousands, r.thousands);
        EXPECT_STREQ(r.t.rest, r.rest) << r.thousands;
        EXPECT_EQ(r.t.r, r.r) << r.thousands << " " << r.rest;
    }
}

// The baro setting is always hundredths of an inch; hectopascals are its
// rounded conversion with four digits.
TEST(FieldText, BaroInBothUnits)
{
    struct Row {
        int32_t hundredths;
        bool hpa;
        const char* text;
    };
    static const Row rows[] = {
        {2992, false, "29.92"},
        {2810, false, "28.10"},
        {3100, false, "31.00"},
        {2992, true, "1013"},
        {2947, true, "0998"},  // a leading 0 below 1000
        {2794, true, "0946"},
        {3101, true, "1050"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(baro_text(r.hundredths, r.hpa).text, r.text) << r.hundredths;
    // Every hectopascal from 946 to 1050 survives the trip through the
    // rounded inch counter.
    for (int32_t hpa = 946; hpa <= 1050; ++hpa) {
        const int32_t counter = static_cast<int32_t>(std::lround(static_cast<float>(hpa) / HPA_PER_INHG * 100.0f));
        EXPECT_EQ(baro_hpa(counter), hpa);
    }
}

} // namespace
