// The two flight-simulator formats: FlightGear generic protocol lines and
// X-Plane DATA packets. What a good packet gives, and that broken numbers,
// absurd values and wrong shapes are missing or refused, never taken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "device/sim_devices.h"
#include "host/flight_sources/fgfs_generic.h"
#include "host/flight_sources/xplane_data.h"
#include "tests/support/xplane_packet.h"

namespace {

// A line in the order of the shipped protocol file.
const char* kGoodLine =
    "30.000,5.500,10.250,8.250,110.00,115.00,3000.0,700.0,-0.250,1.155,4.62,9.0,52.3000000,4.7600000,"
    "10.25,115.00,29.92,3010.0\n";

TEST(FgfsGeneric, GoodLineGivesEveryValueInOrder) {
    FlightFrame f;
    ASSERT_EQ(fgfs_generic_parse(kGoodLine, std::strlen(kGoodLine), f), FgfsResult::Ok);
    EXPECT_EQ(f.present, (1u << FV_COUNT) - 1);
    EXPECT_FLOAT_EQ(f.value[FV_ROLL], 30.0f);
    EXPECT_FLOAT_EQ(f.value[FV_PITCH], 5.5f);
    EXPECT_FLOAT_EQ(f.value[FV_HEADING_MAG], 8.25f);
    EXPECT_FLOAT_EQ(f.value[FV_VS], 700.0f);
    // FlightGear's ball a quarter left: the instrument's a little over a
    // seventh of the way to its stop, turned round.
    EXPECT_FLOAT_EQ(f.value[FV_SLIP], static_cast<float>(0.25 * 5.729 / 9.3) * FLIGHT_SLIP_AT_STOP);
    EXPECT_FLOAT_EQ(f.value[FV_LATITUDE], 52.3f);
    EXPECT_FLOAT_EQ(f.value[FV_BARO], 29.92f);
    EXPECT_FLOAT_EQ(f.value[FV_ALTITUDE], 3010.0f);
}

// Only the first field changes from row to row, so a difference in the result comes from the roll
// text alone.
TEST(FgfsGeneric, BrokenFieldsAreMissingAndTheRestCounts) {
    struct Row {
        const char* roll;   // replaces the first field
        bool present;
        float value;
    };
    // A field counts only if all of it is a number, apart from blanks around it: "12abc" and "1e"
    // begin with digits yet are missing, not read as 12 or 1. Signs and exponents are allowed,
    // hexadecimal is not.
    static const Row rows[] = {
        {"-12.5", true, -12.5f}, {"+3", true, 3.0f}, {"1e1", true, 10.0f}, {"  7.0 ", true, 7.0f},
        {".5", true, 0.5f},      {"", false, 0},      {"nan", false, 0},   {"-inf", false, 0},
        {"0x1p4", false, 0},     {"1,5", false, 0},   {"12abc", false, 0}, {"1e", false, 0},
        {"-", false, 0},         {"181", false, 0},   // beyond any bank
        {"1e308", false, 0},     {"1e999", false, 0}, // overflows to infinity
    };
    // Cutting off the six characters of "30.000" leaves a string that begins with the comma, so
    // putting "-12.5" in front gives a full line again.
    const std::string rest = std::string(kGoodLine).substr(std::strlen("30.000"));
    for (const Row& r : rows) {
        const std::string line = r.roll + rest;
        FlightFrame f;
        const FgfsResult result = fgfs_generic_parse(line.data(), line.size(), f);
        // The comma in "1,5" makes 19 fields out of 18, so the whole line is refused and the row's
        // other two columns are not used.
        if (std::strchr(r.roll, ',')) {  // one field more: not this protocol
            EXPECT_EQ(result, FgfsResult::WrongFields) << r.roll;
            continue;
        }
        ASSERT_EQ(result, FgfsResult::Ok) << r.roll;
        EXPECT_EQ(f.has(FV_ROLL), r.present) << r.roll;
        if (r.present) {
            EXPECT_FLOAT_EQ(f.value[FV_ROLL], r.value) << r.roll;
        }
        // Pitch is the field next to the damaged one; its presence shows that the damage does not
        // spread.
        EXPECT_TRUE(f.has(FV_PITCH)) << r.roll;
    }
}

TEST(FgfsGeneric, HeadingsWrapAndRangesHold) {
    // Heading true 370 is 10; heading magnetic -5 is 355; latitude 95 and a
    // load factor of 30 g are broken.
    const std::string line =
        "0,0,370,-5,100,100,1000,0,0,30,0,15,95,4.76,720,100,29.92,1000\r\n";
    FlightFrame f;
    // The line ends in a carriage return and newline, and the return must not spoil the last field
    // or the result.
    ASSERT_EQ(fgfs_generic_parse(line.data(), line.size(), f), FgfsResult::Ok);
    EXPECT_FLOAT_EQ(f.value[FV_HEADING_TRUE], 10.0f);
    EXPECT_FLOAT_EQ(f.value[FV_HEADING_MAG], 355.0f);
    // 720 is two full turns and comes out as 0, so wrapping takes off more than one turn where
    // needed.
    EXPECT_FLOAT_EQ(f.value[FV_TRACK], 0.0f);
    EXPECT_FALSE(f.has(FV_LATITUDE));
    EXPECT_FALSE(f.has(FV_LOAD_FACTOR));
    // Each field is judged by itself: the longitude stays although the latitude beside it was
    // dropped. Code that needs a position has to check both.
    EXPECT_TRUE(f.has(FV_LONGITUDE));
}

TEST(FgfsGeneric, LinesOfAnotherShapeAreRefusedWhole) {
    struct Row {
        std::string data;
        FgfsResult result;
    };
    const std::string good = kGoodLine;
    // The row with 41 digits has the right number of fields and fails on the length of one. The
    // row of ones is a single byte over the datagram limit. In the last row only the text up to
    // the first newline is read, so what follows does no harm.
    const Row rows[] = {
        {"", FgfsResult::NoLine},
        {"\n", FgfsResult::NoLine},
        {"1,2,3\n", FgfsResult::WrongFields},
        {good.substr(0, good.rfind(',')) + "\n", FgfsResult::WrongFields},  // 17 fields
        {good.substr(0, good.size() - 1) + ",1\n", FgfsResult::WrongFields},  // 19 fields
        {"1" + std::string(40, '0') + good.substr(good.find(',')), FgfsResult::WrongFields},  // a field too long
        {std::string(FGFS_DATAGRAM_MAX + 1, '1'), FgfsResult::NoLine},
        {good + "garbage after the first line", FgfsResult::Ok},
    };
    for (const Row& r : rows) {
        FlightFrame f;
        // A value other than zero is put in first, so the zero expected after a refusal must come
        // from the parser.
        f.present = 123;
        EXPECT_EQ(fgfs_generic_parse(r.data.data(), r.data.size(), f), r.result) << r.data.substr(0, 60);
        if (r.result != FgfsResult::Ok) {
            EXPECT_EQ(f.present, 0u) << "a refused line leaves nothing";
        }
    }
}

TEST(XplaneData, SetsGiveTheirValues) {
    XplanePacket p;
    p.record(3, {110, 109, 115, 118});
    p.record(4, {0.17f, -999, 700, -999, 1.15f});
    p.record(6, {26.9f, 9.0f});
    p.record(7, {30.12f});
    p.record(17, {5.5f, 30.0f, 10.25f, 8.25f});
    p.record(18, {4.6f, 0.1f, 12.0f, 1.0f, -999, -999, -999, -0.25f});
    p.record(20, {52.3f, 4.76f, 3010, 2900, 0, 3200});
    p.record(99, {1, 2, 3});  // a set this reader does not use
    FlightFrame f;
    ASSERT_EQ(xplane_data_parse(p.bytes.data(), p.bytes.size(), f), XplaneResult::Ok);
    EXPECT_EQ(f.present, (1u << FV_COUNT) - 1);
    EXPECT_FLOAT_EQ(f.value[FV_IAS], 110.0f);
    EXPECT_FLOAT_EQ(f.value[FV_TAS], 115.0f);
    EXPECT_FLOAT_EQ(f.value[FV_GROUND_SPEED], 118.0f);
    EXPECT_FLOAT_EQ(f.value[FV_VS], 700.0f);
    EXPECT_FLOAT_EQ(f.value[FV_LOAD_FACTOR], 1.15f);
    EXPECT_FLOAT_EQ(f.value[FV_OAT], 9.0f);
    EXPECT_FLOAT_EQ(f.value[FV_PITCH], 5.5f);
    EXPECT_FLOAT_EQ(f.value[FV_ROLL], 30.0f);
    EXPECT_FLOAT_EQ(f.value[FV_HEADING_TRUE], 10.25f);
    EXPECT_FLOAT_EQ(f.value[FV_AOA], 4.6f);
    EXPECT_FLOAT_EQ(f.value[FV_TRACK], 12.0f);
    // A quarter of a degree left of X-Plane's 8 at the stop.
    EXPECT_FLOAT_EQ(f.value[FV_SLIP], -0.25f / 8.0f * FLIGHT_SLIP_AT_STOP);
    EXPECT_FLOAT_EQ(f.value[FV_ALTITUDE], 3010.0f);
    // Indicated 3200 ft on 30.12 inches is the pressure altitude of 29.92 plus
    // the altimeter's correction between the two settings.
    EXPECT_FLOAT_EQ(f.value[FV_PRESSURE_ALT],
                    3200.0f - static_cast<float>(dev_baro_correction(3012) - dev_baro_correction(2992)));
    EXPECT_LT(f.value[FV_PRESSURE_ALT], 3200.0f);
}

TEST(XplaneData, UnusedBrokenAndAbsurdFieldsAreMissing) {
    XplanePacket p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    p.record(17, {nan, 500.0f, inf, -999});  // pitch NaN, roll 500, heading infinite, magnetic unused
    p.record(20, {52.3f, 4.76f, -999, -999, 0, 3000});  // no set 7: indicated is the pressure altitude
    FlightFrame f;
    // Bad numbers inside a well-formed packet do not refuse it; they only leave their own values
    // out.
    ASSERT_EQ(xplane_data_parse(p.bytes.data(), p.bytes.size(), f), XplaneResult::Ok);
    EXPECT_FALSE(f.has(FV_PITCH));
    EXPECT_FALSE(f.has(FV_ROLL));
    EXPECT_FALSE(f.has(FV_HEADING_TRUE));
    EXPECT_FALSE(f.has(FV_HEADING_MAG));
    EXPECT_FALSE(f.has(FV_ALTITUDE));
    // With no pressure setting there is nothing to correct by, so the indicated 3000 ft passes
    // through unchanged.
    EXPECT_FLOAT_EQ(f.value[FV_PRESSURE_ALT], 3000.0f);
}

TEST(XplaneData, PacketsOfAnotherShapeAreRefused) {
    XplanePacket good;
    good.record(17, {1, 2, 3, 4});
    struct Row {
        std::vector<uint8_t> bytes;
        XplaneResult result;
    };
    std::vector<uint8_t> not_data = good.bytes;
    not_data[3] = 'X';
    std::vector<uint8_t> cut = good.bytes;
    cut.pop_back();
    // The size is a header and a whole number of records, so it is the count of 161 that gets
    // refused and not a partial record. The header bytes are valid for the same reason: without
    // them the answer would be NotData.
    std::vector<uint8_t> huge(XPLANE_HEADER + 161 * XPLANE_RECORD, 0);
    std::memcpy(huge.data(), "DATA*", 5);
    const Row rows[] = {
        {{}, XplaneResult::NotData},
        {{'D', 'A', 'T'}, XplaneResult::NotData},
        {not_data, XplaneResult::NotData},
        {cut, XplaneResult::BadSize},
        {huge, XplaneResult::BadSize},
        {{'D', 'A', 'T', 'A', '@'}, XplaneResult::Ok},  // no records: nothing, but not broken
    };
    for (const Row& r : rows) {
        FlightFrame f;
        // As with the line parser, an old mask in the frame shows that a refusal clears it.
        f.present = 5;
        EXPECT_EQ(xplane_data_parse(r.bytes.data(), r.bytes.size(), f), r.result) << r.bytes.size();
        if (r.result != XplaneResult::Ok) {
            EXPECT_EQ(f.present, 0u);
        }
    }
}

}  // namespace
