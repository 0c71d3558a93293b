#include "link/adsb_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "device/sim_devices.h"
#include "link/gdl90_reports.h"
#include "link/modes_parity.h"
#include "traffic/traffic_store.h"
#include "tests/link/adsb_frames.h"

namespace {

using namespace adsb_frames;

// Takes two digits at a time, so "8D48" gives 0x8D, 0x48; a lone last digit is dropped. std::stoul
// throws when a pair does not start with a number.
Bytes hex_bytes(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// One row of tests/data/adsb/vectors.tsv, cells by column name.
struct Vector {
    std::map<std::string, std::string> cell;
    // at() throws for a column name that is not in the header, so a misspelt name stops the test
    // instead of comparing against an empty string.
    const std::string& operator[](const std::string& k) const { return cell.at(k); }
    bool has(const std::string& k) const { return cell.count(k) && !cell.at(k).empty(); }
    // std::stod throws on an empty cell, so this may only be asked for columns the row fills in.
    double num(const std::string& k) const { return std::stod(cell.at(k)); }
    Bytes frame() const { return hex_bytes(cell.at("frame_hex")); }
};

// Parses the table once, on first use, and keeps it for the whole run, so references to rows stay
// valid. An unreadable file gives an empty list rather than an error; the row count asserted in
// the parity test catches that.
const std::vector<Vector>& vectors() {
    static const std::vector<Vector> rows = [] {
        std::vector<Vector> out;
        std::ifstream in(std::string(ZR_SOURCE_DIR) + "/tests/data/adsb/vectors.tsv");
        std::string line;
        std::vector<std::string> header;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> cells;
            std::stringstream ss(line);
            std::string c;
            while (std::getline(ss, c, '\t')) cells.push_back(c);
            // The first line that is neither blank nor a comment names the columns; the rows after
            // it are matched to it by position.
            if (header.empty()) {
                header = cells;
                continue;
            }
            Vector v;
            // std::getline gives no last cell after a trailing tab, so a row can come out shorter
            // than the header. Padding it with empty strings keeps at() from throwing for those
            // columns.
            for (size_t i = 0; i < header.size(); ++i) v.cell[header[i]] = i < cells.size() ? cells[i] : "";
            out.push_back(v);
        }
        return out;
    }();
    return rows;
}

// Finds a row by id. An unknown id records a failure but does not end the test; the empty row
// returned then throws as soon as a cell is read from it.
const Vector& vec(const std::string& id) {
    for (const Vector& v : vectors()) {
        if (v["id"] == id) return v;
    }
    ADD_FAILURE() << "no vector " << id;
    // Static because the function returns a reference, which must outlive the call.
    static const Vector none;
    return none;
}

constexpr double kPosTol = 2e-5;  // degrees: single-precision CPR arithmetic

// Tracks hold degrees as integers scaled by 1e7, so the tolerance amounts to 200 units, roughly
// two metres of latitude. The ASSERT lines leave only this helper: the calling test carries on,
// and must check the pointer itself before using it further.
void expect_position(const AdsbTrack* t, double lat, double lon, const char* what) {
    ASSERT_NE(t, nullptr) << what;
    ASSERT_TRUE(t->valid & ADSB_POSITION) << what;
    EXPECT_NEAR(t->latitude / 1e7, lat, kPosTol) << what;
    EXPECT_NEAR(t->longitude / 1e7, lon, kPosTol) << what;
}

class AdsbTest : public ::testing::Test {
protected:
    void SetUp() override {
        adsb_decoder_init();
        report_decoder_init();
        traffic_store_init();
    }
};

}  // namespace

TEST(ModesParity, PublishedFramesAndTheZeroParityField) {
    ASSERT_GE(vectors().size(), 15u);
    for (const Vector& v : vectors()) {
        // Rows with a deliberately wrong checksum belong in the table too; the crc_ok column says
        // which answer is expected.
        const Bytes f = v.frame();
        ASSERT_EQ(f.size(), 14u) << v["id"];
        EXPECT_EQ(modes_parity_ok(f.data(), f.size()), v["crc_ok"] == "1") << v["id"];
    }
    // The worked example: parity of the first 88 bits of ID2.
    const Bytes id2 = vec("ID2").frame();
    // The last three bytes of a frame are the parity field, so the 14-byte frame is computed over
    // its first 11 bytes and the result must equal that field.
    EXPECT_EQ(modes_parity(id2.data(), 14), 0xAA4BDAu);
    // An all-zero frame has a "correct" parity of 0 and is still rejected.
    const Bytes zero(14, 0);
    EXPECT_EQ(modes_parity(zero.data(), 14), 0u);
    EXPECT_FALSE(modes_parity_ok(zero.data(), 14));
    // A 56-bit frame is the tail of the 112-bit computation.
    Bytes long_frame(14, 0), short_frame = {0x5D, 0x48, 0x40, 0xD6, 0, 0, 0};
    // The four data bytes land at offsets 7 to 10, right before the long frame's parity field.
    // Leading zero bits leave this remainder unchanged, so both lengths must give the same value.
    std::copy(short_frame.begin(), short_frame.begin() + 4, long_frame.begin() + 7);
    EXPECT_EQ(modes_parity(short_frame.data(), 7), modes_parity(long_frame.data(), 14));
    EXPECT_NE(modes_parity(short_frame.data(), 7), 0u);
    EXPECT_EQ(modes_parity(zero.data(), 13), 0u);
    EXPECT_FALSE(modes_parity_ok(zero.data(), 13));
}

TEST_F(AdsbTest, IdentificationFromPublishedFrames) {
    struct Case {
        const char* id;
        const char* callsign;
    };
    static const Case kCases[] = {{"ID1", "KLM1023 "}, {"ID2", "EZY85MH "}};
    for (const Case& c : kCases) {
        const Vector& v = vec(c.id);
        const AdsbTrack* t = apply(v.frame());
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->address, std::stoul(v["icao"], nullptr, 16)) << c.id;
        EXPECT_TRUE(t->valid & ADSB_CALLSIGN);
        // Compared over exactly eight characters, so the trailing blank padding is checked as
        // well.
        EXPECT_EQ(std::string(t->callsign, 8), c.callsign) << c.id;
        EXPECT_EQ(t->emitter_category, std::stoi(v["category"])) << c.id;
        EXPECT_EQ(t->freshness, ADSB_FRESH);
    }
}

TEST_F(AdsbTest, EmitterCategoryTable) {
    // Rows are type codes 1 to 4, columns the category bits: type code 3 with category 4 must give
    // 12.
    static const uint8_t kExpected[4][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 17, 18, 19, 19, 19, 0, 0}, {0, 9, 10, 11, 12, 0, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7}};
    for (int tc = 1; tc <= 4; ++tc) {
        for (int cat = 0; cat < 8; ++cat) {
            // Each combination gets its own address, so a value left by an earlier frame cannot
            // pass for the result of this one.
            const AdsbTrack* t = apply(squitter(17, 5, 0x100000 + tc * 8 + cat, ident_me(tc, cat)));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->emitter_category, kExpected[tc - 1][cat]) << tc << "/" << cat;
        }
    }
    // The alphabet: codes outside letters and digits are blanks.
    Bytes me = {4 << 3, 0, 0, 0, 0, 0, 0};
    // Codes 1 ('A'), 27 (blank), 48 ('0'), 57 ('9'), 63 (blank), 26 ('Z'), 32 (blank), 0.
    const uint32_t codes[8] = {1, 27, 48, 57, 63, 26, 32, 0};
    uint64_t bits = 0;
    for (uint32_t c : codes) bits = bits << 6 | c;
    // The eight 6-bit codes form 48 bits, first character highest, and fill bytes 1 to 6. Codes 1
    // and 27 are 000001 and 011011, so byte 1 is 00000101, or 0x05. Byte 0 keeps the type code.
    for (int i = 0; i < 6; ++i) me[1 + i] = uint8_t(bits >> (40 - 8 * i));
    const AdsbTrack* t = apply(squitter(17, 5, 0x200000, me));
    EXPECT_EQ(std::string(t->callsign, 8), "A 09 Z  ");
}

// Either frame of the pair may complete the position, and the result is the position of the frame
// that arrived last, so the two orders expect different coordinates.
TEST_F(AdsbTest, AirborneGlobalDecodeNeedsBothParities) {
    const Vector& odd = vec("POS1o");
    const Vector& even = vec("POS1e");
    const AdsbTrack* t = apply(odd.frame());
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->valid & ADSB_POSITION);  // one frame, no link GPS fix
    EXPECT_TRUE(t->valid & ADSB_ALTITUDE);
    EXPECT_EQ(t->altitude, 38000);
    t = apply(even.frame());  // even frame is the newest
    expect_position(t, even.num("lat"), even.num("lon"), "even newest");
    // Distance from the (absent) link GPS position 0,0.
    EXPECT_NEAR(double(t->distance), 5822269.0, 1000.0);

    // Forgets the track. Its position would otherwise serve as a reference, and the second half
    // would no longer test the pair.
    adsb_decoder_init();
    apply(even.frame());
    t = apply(odd.frame());  // odd frame newest
    expect_position(t, odd.num("lat"), odd.num("lon"), "odd newest");
}

// Around a 3-D link GPS fix a single frame's local decode is the published
// one, but it only proposes the position: the next frame of the other
// parity confirms it, and later frames decode around the track's own one.
TEST_F(AdsbTest, LocalDecodeAroundLinkGpsThreeDimensionalFix) {
    const Vector& v = vec("LOC1");
    link_gps(2, 52.258, 3.918);  // 2-D fix: not used as reference
    const AdsbTrack* t = apply(v.frame());
    EXPECT_FALSE(t->valid & (ADSB_POSITION | ADSB_PROPOSED_POSITION));
    adsb_decoder_init();
    link_gps(3, 52.258, 3.918);
    t = apply(v.frame());
    EXPECT_FALSE(t->valid & ADSB_POSITION) << "one frame never places an aircraft";
    ASSERT_TRUE(t->valid & ADSB_PROPOSED_POSITION);
    EXPECT_NEAR(t->proposed_latitude / 1e7, v.num("lat"), kPosTol);
    EXPECT_NEAR(t->proposed_longitude / 1e7, v.num("lon"), kPosTol);
    t = apply(vec("POS1o").frame());
    expect_position(t, 52.26578017412606, 3.938912527901786, "confirmed by the odd frame");
    EXPECT_NEAR(double(t->distance), distance_m(52.258, 3.918, 52.26578017412606, 3.938912527901786), 2.0);
    // Later frames decode around the track's own position.
    link_gps(0, 0.0, 0.0);
    t = apply(v.frame());
    expect_position(t, v.num("lat"), v.num("lon"), "own reference");
}

TEST_F(AdsbTest, PairAcrossLongitudeZoneBoundaryGivesNoPosition) {
    // Even frame at 10.4700 (59 zones), odd at 10.4710 (58 zones).
    apply(squitter(17, 5, 0x300000, position_me(11, 0xC38, false, 97649, 0)));
    const AdsbTrack* t = apply(squitter(17, 5, 0x300000, position_me(11, 0xC38, true, 93858, 0)));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->valid & ADSB_POSITION);
    // A failed pair does not discard its frames: both are still held at full age, so a later frame
    // of either parity can be paired with them.
    EXPECT_EQ(t->odd_age, ADSB_FRAME_AGE);
    EXPECT_EQ(t->even_age, ADSB_FRAME_AGE);
}

// A latitude beyond the pole from a reference near it is a failed decode,
// and a longitude past the antimeridian is brought back into range.
TEST_F(AdsbTest, OutOfRangeCprResults) {
    link_gps(3, 89.9, 0.0);
    // Even frame, latitude fraction 0.1 of a 6-degree zone: 90.6 degrees.
    const AdsbTrack* t = apply(squitter(17, 5, 0x310000, position_me(11, 0xC38, false, 13107, 0)));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->valid & (ADSB_POSITION | ADSB_PROPOSED_POSITION));

    link_gps(3, 0.0, 179.99);
    // Even frame at the equator, longitude fraction 0.51 of zone 29 (360/59 degrees): 180.06 E.
    t = apply(squitter(17, 5, 0x320000, position_me(11, 0xC38, false, 0, 66847)));
    ASSERT_TRUE(t->valid & ADSB_PROPOSED_POSITION);
    EXPECT_NEAR(t->proposed_longitude / 1e7, -179.94, 1e-2);
    dev_tick_advance(50);  // half a second
    t = apply(position_frame(0x320000, 0.0, -179.94, true));
    ASSERT_TRUE(t->valid & ADSB_POSITION);
    EXPECT_NEAR(t->longitude / 1e7, -179.94, 1e-2);
}

TEST_F(AdsbTest, SurfacePositionPairAndMovement) {
    const Vector& e = vec("SUR1e");
    const Vector& o = vec("SUR1o");
    link_gps(2, 51.990, 4.375);  // reference for the quadrant, not for a local decode
    const AdsbTrack* t = apply(e.frame());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->air_ground, ADSB_ON_SURFACE);
    EXPECT_FALSE(t->valid & ADSB_POSITION);
    EXPECT_NEAR(t->track / 100.0, e.num("trk_hdg_deg"), 0.01);
    t = apply(o.frame());
    expect_position(t, o.num("lat"), o.num("lon"), "surface pair");
    EXPECT_NEAR(t->track / 100.0, o.num("trk_hdg_deg"), 0.01);
    EXPECT_FALSE(t->valid & ADSB_ALTITUDE);

    // Around a 3-D fix the frames one by one: the even one only proposes a
    // position, the odd one places the aircraft.
    adsb_decoder_init();
    link_gps(3, 51.990, 4.375);
    t = apply(e.frame());
    EXPECT_FALSE(t->valid & ADSB_POSITION);
    ASSERT_TRUE(t->valid & ADSB_PROPOSED_POSITION);
    EXPECT_LT(distance_m(t->proposed_latitude / 1e7, t->proposed_longitude / 1e7, e.num("lat"), e.num("lon")), 500.0);
    t = apply(o.frame());
    expect_position(t, o.num("lat"), o.num("lon"), "surface, around the fix");
}

// A decoded surface pair is kept only if it lies close enough to the reference; the cases bracket
// the limit with 193 km accepted and 222 km refused. The fix is two-dimensional throughout, so no
// single frame can yield a position by local decode.
TEST_F(AdsbTest, SurfaceQuadrantBeyondTwoHundredKilometresFails) {
    struct Case {
        double ref_lat, ref_lon;
        bool position;
        const char* what;
    };
    static const Case kCases[] = {
        {51.990, 4.375, true, "reference 40 km away"},
        {50.0, 4.7, false, "reference 258 km south"},
        {52.3, 1.9, true, "reference 193 km west"},
        {52.3, 8.0, false, "reference 222 km east"},
        {10.0, 100.0, false, "reference on another continent"},
    };
    for (const Case& c : kCases) {
        adsb_decoder_init();
        link_gps(2, c.ref_lat, c.ref_lon);
        apply(vec("SUR1e").frame());
        const AdsbTrack* t = apply(vec("SUR1o").frame());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(bool(t->valid & ADSB_POSITION), c.position) << c.what;
    }
}

TEST_F(AdsbTest, SurfaceWithoutAnyReferenceUsesTrafficMeanPosition) {
    // No link GPS position at all and no traffic: every distance is "far".
    apply(vec("SUR1e").frame());
    const AdsbTrack* t = apply(vec("SUR1o").frame());
    EXPECT_FALSE(t->valid & ADSB_POSITION);

    // A target near Amsterdam in the store gives the mean position.
    TrafficRecord* r = traffic_alloc();
    traffic_clear_decoder_part(r);
    r->valid_flags = TRF_ADDRESS | TRF_POSITION;
    // Scaled by 1e7 like the track's coordinates: 52.3 north, 4.7 east.
    r->latitude = 523000000;
    r->longitude = 47000000;
    traffic_insert(r);
    traffic_age_tick(13);
    // Drops the frames of the failed attempt. The mean position has to survive this call, since it
    // is the only reference the next pair has.
    adsb_decoder_init();
    apply(vec("SUR1e").frame());
    t = apply(vec("SUR1o").frame());
    expect_position(t, vec("SUR1o").num("lat"), vec("SUR1o").num("lon"), "mean reference");
}

TEST_F(AdsbTest, SurfaceMovementCodes) {
    struct Case {
        uint32_t m;
        bool valid;
        uint32_t speed;  // thousandths of a knot
    };
    // Code 0 and codes from 125 up carry no speed, while code 1 is a valid standstill. Upper
    // ranges are linear between the listed ends: 40 to 94 in steps of 1 kt (17 + 54 = 71), 95 to
    // 109 in steps of 2 kt (74 + 28 = 102), 110 to 123 in steps of 5 kt (110 + 65 = 175).
    static const Case kCases[] = {
        {0, false, 0},     {1, true, 0},        {2, true, 125},       {3, true, 0},        {4, true, 417},
        {9, true, 1147},   {10, true, 1500},    {13, true, 2250},     {14, true, 3000},    {39, true, 15500},
        {40, true, 17000}, {94, true, 71000},   {95, true, 74000},    {109, true, 102000}, {110, true, 110000},
        {123, true, 175000}, {124, true, 175000}, {125, false, 0},    {127, false, 0},
    };
    for (const Case& c : kCases) {
        adsb_decoder_init();
        // The 7-bit movement code straddles two bytes: its top three bits follow type code 6 in
        // byte 0, its low four are the upper half of byte 1. Code 94 (0x5E) gives 0x35, 0xE0. The
        // track status bit after it stays 0.
        const Bytes me = {uint8_t(6 << 3 | (c.m >> 4)), uint8_t((c.m & 0xF) << 4), 0, 0, 0, 0, 0};
        const AdsbTrack* t = apply(squitter(17, 5, 0x400000, me));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(bool(t->valid & ADSB_SPEED), c.valid) << c.m;
        EXPECT_EQ(t->speed, c.speed) << c.m;
    }
    // The published movement frames.
    const AdsbTrack* stopped = apply(vec("MOV1").frame());
    EXPECT_TRUE(stopped->valid & ADSB_SPEED);
    EXPECT_EQ(stopped->speed, 0u);
    EXPECT_FALSE(stopped->valid & ADSB_TRACK);
    EXPECT_FALSE(apply(vec("MOV2").frame())->valid & ADSB_SPEED);
}

// Speed is held in thousandths of a knot and track in hundredths of a degree, hence the divisions
// before comparing with the published figures.
TEST_F(AdsbTest, VelocityFromPublishedFrames) {
    const Vector& v1 = vec("VEL1");
    const AdsbTrack* t = apply(v1.frame());
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->speed / 1000.0, v1.num("speed_kt"), 0.005);  // published to 2 decimals
    EXPECT_EQ(t->speed, 159201u);                               // 159.2011 kt, truncated
    EXPECT_NEAR(t->track / 100.0, v1.num("trk_hdg_deg"), 0.01);
    EXPECT_EQ(t->vertical_rate, v1.num("vrate_fpm"));
    EXPECT_TRUE(t->valid & ADSB_GNSS_BARO_DIFF);
    EXPECT_EQ(t->gnss_baro_diff, 550);

    const Vector& v2 = vec("VEL2");
    t = apply(v2.frame());
    EXPECT_EQ(t->speed, uint32_t(v2.num("speed_kt") * 1000));
    EXPECT_NEAR(t->track / 100.0, v2.num("trk_hdg_deg"), 0.01);
    EXPECT_EQ(t->vertical_rate, v2.num("vrate_fpm"));
    EXPECT_FALSE(t->valid & ADSB_GNSS_BARO_DIFF);
}

TEST_F(AdsbTest, VelocitySubtypesAndMissingValues) {
    struct Case {
        int subtype;
        bool west;
        uint32_t ew;
        bool south;
        uint32_t ns;
        bool valid;
        uint32_t speed;
        uint16_t track;
    };
    // The component fields hold the speed plus one, with 0 meaning not available: 101 is 100 kt
    // and 1 is a true zero. One missing component invalidates both speed and track. Subtype 2
    // counts in units of 4 kt, so 101 gives 400 kt.
    static const Case kCases[] = {
        {1, false, 101, false, 1, true, 100000, 9000},    // due east, 100 kt
        {1, true, 1, true, 201, true, 200000, 18000},     // due south
        {2, true, 101, false, 1, true, 400000, 27000},    // supersonic: x4, due west
        {1, false, 0, false, 100, false, 0, 0},           // east-west not available
        {1, false, 100, false, 0, false, 0, 0},           // north-south not available
    };
    for (const Case& c : kCases) {
        adsb_decoder_init();
        const AdsbTrack* t = apply(squitter(17, 5, 0x500000, velocity_me(c.subtype, c.west, c.ew, c.south, c.ns)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(bool(t->valid & ADSB_SPEED), c.valid) << c.ew << "/" << c.ns;
        EXPECT_EQ(bool(t->valid & ADSB_TRACK), c.valid);
        if (c.valid) {
            EXPECT_EQ(t->speed, c.speed);
            EXPECT_EQ(t->track, c.track);
        }
        EXPECT_FALSE(t->valid & ADSB_VERTICAL_RATE);
    }
    // Airspeed subtype 4 without heading: 10 units x 4 kt.
    const Bytes me = {19 << 3 | 4, 0, 0, 0x01, 0x60, 0x04, 0x83};
    // The airspeed field is the low seven bits of byte 3 and the top three of byte 4: 1 and 3 make
    // 11, less one is 10 units. In the last byte the top bit is the sign and 3 the value: (3 - 1)
    // x 25 ft, negative, is -50.
    const AdsbTrack* t = apply(squitter(17, 5, 0x510000, me));
    EXPECT_FALSE(t->valid & ADSB_TRACK);
    EXPECT_EQ(t->speed, 40000u);
    EXPECT_EQ(t->vertical_rate, 0);  // v = 1: zero climb
    EXPECT_TRUE(t->valid & ADSB_VERTICAL_RATE);
    EXPECT_EQ(t->gnss_baro_diff, -50);
}

TEST_F(AdsbTest, VelocityTakesSurfaceTrackAirborne) {
    apply(vec("SUR1e").frame());
    const AdsbTrack* t = apply(squitter(17, 4, 0x484175, velocity_me(2, false, 10, false, 10)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->air_ground, ADSB_AIRBORNE_SUPERSONIC);
    // Surface and airborne frames use different zone sizes, so the stored surface frame must be
    // dropped on the change; pairing it with an airborne frame would give a false position.
    EXPECT_EQ(t->even_age, 0);
    EXPECT_EQ(t->even_lat, 0u);
}

TEST_F(AdsbTest, AltitudeCodings) {
    const AdsbTrack* t = apply(vec("ALT1").frame());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->altitude, vec("ALT1").num("alt_ft"));

    // Gillham codes built from the definition: 500-ft steps in reflected binary
    // over D2 D4 A1 A2 A4 B1 B2 B4, 100-ft steps over C1 C2 C4 reflected by the
    // parity of the 500-ft step.
    auto encode = [](int feet) {
        // The lowest altitude, -1200 ft, is unit 1. For 2400 ft, units is 37, five is 7 and
        // hundreds is 2; gray is 4, and as five is odd the C bits come from entry 6 - 2 = 4,
        // 0b110. The code is 0xA20.
        const int units = (feet + 1300) / 100;  // 100-ft steps above -1300
        const int five = (units - 1) / 5, hundreds = (units - 1) % 5 + 1;
        const int gray = five ^ (five >> 1);
        static const int kC[6] = {0, 0b001, 0b011, 0b010, 0b110, 0b100};  // C1 C2 C4 for 1..5
        // Odd 500-ft steps run through the C codes backwards, so neighbouring altitudes differ in
        // one bit. 2200 ft (step 6, hundreds 5) and 2300 ft (step 7, hundreds 1) both use entry 5.
        const int c = kC[(five & 1) ? 6 - hundreds : hundreds];
        auto g = [gray](int bit) { return (gray >> bit) & 1; };  // bit 7 = D2 ... bit 0 = B4
        uint32_t f = 0;
        // The pulses interleave as C1 A1 C2 A2 C4 A4 B1, then B2 D2 B4 D4. Bit 4 between them is
        // the Q bit and stays 0, which marks the code as Gillham in a frame.
        f |= uint32_t((c >> 2) & 1) << 11 | uint32_t(g(5)) << 10 | uint32_t((c >> 1) & 1) << 9;
        f |= uint32_t(g(4)) << 8 | uint32_t(c & 1) << 7 | uint32_t(g(3)) << 6 | uint32_t(g(2)) << 5;
        f |= uint32_t(g(1)) << 3 | uint32_t(g(7)) << 2 | uint32_t(g(0)) << 1 | uint32_t(g(6));
        return f;
    };
    // The ends are the limits of the code: 126700 ft is 500-ft step 255, which fills the eight
    // reflected bits.
    for (int feet : {-1200, -1000, -100, 0, 100, 2400, 12500, 38000, 62700, 126700}) {
        // Starts at a value that is no multiple of 100, so an output left unwritten cannot match,
        // not even for 0 ft.
        int32_t out = 1;
        ASSERT_TRUE(adsb_gillham_altitude(encode(feet), &out)) << feet;
        EXPECT_EQ(out, feet);
    }
    int32_t out = 0;
    EXPECT_FALSE(adsb_gillham_altitude(0x028, &out));  // B1 B2 without any C bit
    EXPECT_FALSE(adsb_gillham_altitude(0xA80, &out));            // C1 C2 C4 all set

    // In a frame: Q = 0 with a Gillham code, then altitude code 0.
    adsb_decoder_init();
    t = apply(squitter(17, 5, 0x600000, position_me(11, encode(2400), false, 0, 0)));
    EXPECT_EQ(t->altitude, 2400);
    EXPECT_TRUE(t->valid & ADSB_ALTITUDE);
    t = apply(squitter(17, 5, 0x600000, position_me(11, 0, true, 0, 0)));
    // Same address as before: the earlier 2400 ft must be cleared, not merely marked invalid.
    EXPECT_EQ(t->altitude, 0);
    EXPECT_FALSE(t->valid & ADSB_ALTITUDE);  // code 0: no altitude available
    EXPECT_EQ(t->alt_is_gnss, 0);
    // Type code 20 reports GNSS height instead of barometric altitude; 0x10 is the Q bit,
    // selecting the 25-ft coding.
    t = apply(squitter(17, 5, 0x600000, position_me(20, 0x0C1 | 0x10, false, 0, 0)));
    EXPECT_TRUE(t->alt_is_gnss);
}

TEST_F(AdsbTest, EmergencyStatus) {
    EXPECT_EQ(apply(vec("EMG1").frame())->emergency, 0);
    // The emergency state is the top three bits of byte 1, so 0xE0 is 7. The subtype 2 frame below
    // carries 1 there and must leave the 7 in place.
    const AdsbTrack* t = apply(squitter(17, 5, 0xA2C1B6, {28 << 3 | 1, 0xE0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t->emergency, 7);
    t = apply(squitter(17, 5, 0xA2C1B6, {28 << 3 | 2, 0x20, 0, 0, 0, 0, 0}));  // subtype 2: not emergency
    EXPECT_EQ(t->emergency, 7);
}

TEST_F(AdsbTest, FramesThatYieldNoTrack) {
    struct Case {
        Bytes frame;
        const char* what;
    };
    const Bytes me = ident_me(4, 0);
    Bytes bad = vec("ID1").frame();
    // One flipped payload bit with the parity field left as it was.
    bad[5] ^= 0x01;
    const Case kCases[] = {
        {bad, "parity fails"},
        {Bytes(14, 0), "parity field 0"},
        {squitter(11, 5, 0x123456, me), "DF 11"},
        {squitter(20, 0, 0x123456, me), "DF 20"},
        {squitter(18, 4, 0x123456, me), "DF 18 CF 4"},
        {squitter(17, 5, 0x000000, me), "address 0"},
        {squitter(17, 5, 0xFFFFFF, me), "address FFFFFF"},
        {with_parity({0x8D, 0x48, 0x40, 0xD6, 0, 0, 0}), "56-bit frame"},
    };
    for (const Case& c : kCases) EXPECT_EQ(apply(c.frame), nullptr) << c.what;
    EXPECT_EQ(adsb_apply_frame(nullptr, 14, 0), nullptr);
    // Rejected frames must not leave a live track behind either.
    for (const AdsbTrack& t : adsb_tracks()) EXPECT_EQ(t.freshness, 0);
}

TEST_F(AdsbTest, SourceClassesAndFilter) {
    // Two entries are markers, not classes: -1 means a track is made but stays empty, -2 means the
    // frame yields no track.
    static const int kClass[8] = {0, 1, 6, -1, -2, 5, 3, 7};  // per DF 18 control field
    for (int cf = 0; cf < 8; ++cf) {
        const uint32_t addr = 0x700000 + cf;
        const AdsbTrack* t = apply(squitter(18, uint8_t(cf), addr, ident_me(4, 1)));
        if (kClass[cf] == -2) {
            EXPECT_EQ(t, nullptr) << cf;
            continue;
        }
        ASSERT_NE(t, nullptr) << cf;
        if (kClass[cf] == -1) {  // CF 3: track made, nothing decoded
            EXPECT_EQ(t->freshness, 0);
            EXPECT_FALSE(t->valid & ADSB_CALLSIGN);
            continue;
        }
        EXPECT_EQ(t->source_class, kClass[cf]) << cf;
        EXPECT_TRUE(t->valid & ADSB_CALLSIGN);
    }
    EXPECT_EQ(apply(squitter(19, 0, 0x710000, ident_me(4, 1)))->source_class, 0);
    EXPECT_EQ(apply(squitter(19, 3, 0x710001, ident_me(4, 1)))->source_class, 7);

    // A TIS-B rebroadcast (DF 18 CF 2) for an aircraft heard directly is ignored.
    const Vector& v1 = vec("VEL1");
    const AdsbTrack* t = apply(v1.frame());
    const uint32_t speed = t->speed;
    const Bytes tisb = squitter(18, 2, 0x485020, velocity_me(1, false, 300, false, 300));
    // The rebroadcast returns the existing track unchanged. Had it been applied, 299 kt on each
    // axis would have raised the speed to about 423 kt.
    EXPECT_EQ(apply(tisb), t);
    EXPECT_EQ(t->speed, speed);
    EXPECT_EQ(t->source_class, 0);
    // A better source takes over a track built by a worse one.
    adsb_decoder_init();
    apply(tisb);
    EXPECT_EQ(apply(v1.frame())->speed, speed);
}

TEST_F(AdsbTest, RebroadcastVelocityVariant) {
    // DF 18 CF 5 (ADS-R): subtype 0 is ignored entirely, the difference is
    // taken only with bit 4 of byte 8.
    const AdsbTrack* t = apply(squitter(18, 5, 0x800000, velocity_me(1, false, 101, false, 1, 0, 0x05)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->speed, 100000u);
    EXPECT_FALSE(t->valid & ADSB_GNSS_BARO_DIFF);
    // The rate field here is 130, not 0, so the missing vertical rate shows that the subtype was
    // skipped and not that the value was unavailable.
    t = apply(squitter(18, 5, 0x800000, {19 << 3 | 0, 0, 0, 0, 0x02, 0x08, 0x05}));
    EXPECT_FALSE(t->valid & ADSB_VERTICAL_RATE);
    Bytes me = velocity_me(1, false, 101, false, 1, 3, 0x05);
    // Byte 4 of the message is byte 8 of the frame, after the four header bytes. With the bit set,
    // difference 5 gives (5 - 1) x 25 = 100 ft, and rate 3 gives (3 - 1) x 64 = 128 ft/min.
    me[4] |= 0x10;
    t = apply(squitter(18, 5, 0x800000, me));
    EXPECT_TRUE(t->valid & ADSB_GNSS_BARO_DIFF);
    EXPECT_EQ(t->gnss_baro_diff, 100);
    EXPECT_EQ(t->vertical_rate, 128);
    // The ordinary decoder takes the vertical rate from subtype 0 too.
    t = apply(squitter(17, 5, 0x810000, {19 << 3 | 0, 0, 0, 0, 0x00, 0x0C, 0x00}));
    EXPECT_TRUE(t->valid & ADSB_VERTICAL_RATE);
    EXPECT_EQ(t->vertical_rate, 128);
}

// Full table: a new address takes the farthest positioned track; without any
// position there is no record for it.
TEST_F(AdsbTest, FullTableAllocation) {
    for (uint32_t i = 0; i < ADSB_TRACK_COUNT; ++i) {
        ASSERT_NE(apply(squitter(17, 5, 0x900000 + i, ident_me(4, 1))), nullptr) << i;
    }
    EXPECT_EQ(apply(squitter(17, 5, 0xA00000, ident_me(4, 1))), nullptr);
    EXPECT_EQ(adsb_find_track(0xA00000), nullptr);

    link_gps(3, 52.258, 3.918);
    // Two tracks get positions: 0x900010 near, 0x900020 farther.
    for (const bool odd : {false, true}) {
        apply(position_frame(0x900010, 52.3, 3.95, odd));
        apply(position_frame(0x900020, 52.4, 4.6, odd));
    }
    ASSERT_TRUE(adsb_find_track(0x900010)->valid & ADSB_POSITION);
    ASSERT_TRUE(adsb_find_track(0x900020)->valid & ADSB_POSITION);
    ASSERT_GT(adsb_find_track(0x900020)->distance, adsb_find_track(0x900010)->distance);
    const AdsbTrack* t = apply(squitter(17, 5, 0xA00000, ident_me(4, 1)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(adsb_find_track(0x900020), nullptr);
    EXPECT_EQ(t->distance, 0xFFFFFFFFu);
    EXPECT_NE(adsb_find_track(0x900010), nullptr);
}

// The report decoder copies the track into a TrafficRecord.
TEST_F(AdsbTest, RawFrameReportsCarryTheTrack) {
    // Wraps a frame as a raw report: message id, three bytes ahead of the frame, then zero padding
    // to the fixed length. Decoding also updates the global track, so successive reports for one
    // address build on each other.
    auto report = [](const Bytes& frame) {
        Bytes m = {GDL90_ID_1090_LONG, 0x10, 0x20, 0x30};
        m.insert(m.end(), frame.begin(), frame.end());
        m.resize(GDL90_1090_LONG_LEN, 0);
        TrafficRecord r;
        EXPECT_TRUE(report_decode(m.data(), m.size(), &r));
        return r;
    };
    TrafficRecord r = report(vec("ID1").frame());
    char text[9];
    traffic_callsign_text(r, text);
    EXPECT_STREQ(text, "KLM1023");
    EXPECT_EQ(r.report_source, 2);
    EXPECT_EQ(r.airborne, 1);
    EXPECT_EQ(r.address_type, 0);

    // The returned record is ignored; this report only stores the odd frame that the next one
    // pairs with.
    report(vec("POS1o").frame());
    r = report(vec("POS1e").frame());
    ASSERT_TRUE(r.valid_flags & TRF_POSITION);
    EXPECT_NEAR(r.latitude / 1e7, vec("POS1e").num("lat"), kPosTol);
    EXPECT_TRUE(r.valid_flags & TRF_PRESSURE_ALT);
    EXPECT_EQ(r.pressure_altitude_ft, 38000);

    r = report(vec("VEL1").frame());
    EXPECT_NEAR(r.ground_speed_kt, vec("VEL1").num("speed_kt"), 1.0);
    EXPECT_NEAR(r.track_deg, vec("VEL1").num("trk_hdg_deg"), 1.0);
    EXPECT_EQ(r.track_deg, 183);
    EXPECT_EQ(r.vertical_speed_fpm, -832);

    link_gps(2, 51.990, 4.375);
    report(vec("SUR1e").frame());
    r = report(vec("SUR1o").frame());
    EXPECT_EQ(r.airborne, 0);
    EXPECT_NEAR(r.ground_speed_kt, vec("SUR1o").num("speed_kt"), 1.0);
    EXPECT_NEAR(r.track_deg, vec("SUR1o").num("trk_hdg_deg"), 1.0);
    EXPECT_FALSE(r.valid_flags & (TRF_PRESSURE_ALT | TRF_GEO_ALT));

    // Address type from the source class.
    static const uint8_t kTypeOfCf[8] = {0, 1, 3, 0, 0, 3, 1, 1};  // DF 18 CF 0..7 (3, 4 unused)
    // Control fields 3 and 4 are left out because they decode nothing.
    for (uint8_t cf : {0, 1, 2, 5, 6, 7}) {
        r = report(squitter(18, cf, 0xB00000 + cf, ident_me(4, 1)));
        EXPECT_EQ(r.address_type, kTypeOfCf[cf]) << int(cf);
    }
    // GNSS height with a GNSS-minus-baro difference: both altitudes.
    report(squitter(17, 5, 0xC00000, velocity_me(1, false, 10, false, 10, 0, 0x05)));  // diff +100 ft
    // Must follow the velocity report, which stored the difference on the track. The pressure
    // altitude is derived from it as GNSS height minus 100 ft.
    r = report(squitter(17, 5, 0xC00000, position_me(20, 0x0C1 | 0x10, false, 0, 0)));
    EXPECT_TRUE(r.valid_flags & TRF_GEO_ALT);
    EXPECT_TRUE(r.valid_flags & TRF_PRESSURE_ALT);
    EXPECT_EQ(r.geo_altitude_ft - r.pressure_altitude_ft, 100);
}
