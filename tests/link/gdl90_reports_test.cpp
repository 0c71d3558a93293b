#include "link/gdl90_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link/adsb_decoder.h"
#include "tools/zrlink_sim/gdl90_encode.h"

namespace {

// A GDL90 traffic-report layout message (identifier 10 or 20), CRC bytes left 0
// (the dispatcher checks the CRC before the decoder sees the message).
struct Report {
    // With these defaults position, altitude, speed, track and call sign decode as valid and
    // vertical speed does not, so a test sets just the fields it is about.
    uint8_t id = GDL90_ID_TRAFFIC;
    uint8_t alert = 0, addr_type = 0;
    uint32_t address = 0xA1B2C3;
    uint32_t lat = 0x1F0000, lon = 0x050000;  // raw 24-bit
    // Altitude counts steps of 25 ft from -1000 ft: 0x1E0 is 480, and 480 * 25 - 1000 = 11000.
    uint32_t alt_code = 0x1E0;                // 11000 ft
    uint8_t misc = 0x9;                       // airborne
    // Both are 12-bit codes. vvel is two's complement in units of 64 ft/min, and 0x800 decodes as
    // no vertical speed.
    uint32_t hvel = 120, vvel = 0x800;
    uint8_t track = 64, emitter = 1;
    // Needs at least eight characters, padded with spaces, because bytes() copies exactly eight.
    const char* callsign = "N123    ";
    uint8_t byte27 = 0x02;                    // pressure altitude

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> m(GDL90_REPORT_LEN, 0);
        m[0] = id;
        m[1] = uint8_t(alert << 4 | addr_type);
        // Report fields go out high byte first; storing into a uint8_t drops the higher bits, so
        // 0xA1B2C3 becomes A1, B2, C3.
        m[2] = address >> 16, m[3] = address >> 8, m[4] = uint8_t(address);
        m[5] = lat >> 16, m[6] = lat >> 8, m[7] = uint8_t(lat);
        m[8] = lon >> 16, m[9] = lon >> 8, m[10] = uint8_t(lon);
        m[11] = alt_code >> 4;
        m[12] = uint8_t((alt_code & 0xF) << 4 | misc);
        m[14] = hvel >> 4;
        // Speed and vertical speed share this byte. With hvel 120 (0x078) and vvel 0x800, bytes 14
        // to 16 become 0x07, 0x88, 0x00. A vvel wider than 12 bits would spill into the speed
        // nibble.
        m[15] = uint8_t((hvel & 0xF) << 4 | (vvel >> 8));
        m[16] = uint8_t(vvel);
        m[17] = track;
        m[18] = emitter;
        std::memcpy(&m[19], callsign, 8);
        m[27] = byte27;
        return m;
    }
};

// The link GPS message is low byte first, the opposite of the reports above. The caller must leave
// four bytes of room from `at`, as nothing is checked here.
void put_le32(std::vector<uint8_t>& m, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = uint8_t(v >> (8 * i));
}

// Identifier 39 message in its raw units: latitude and longitude in 1e-7 degrees, north and east
// velocity in mm/s, altitude in mm. The defaults describe a stationary receiver with a 3D fix.
struct LinkGps {
    uint8_t fix = 3, sats = 9;
    uint32_t gps_time = 1000000000;
    int32_t lat = 473000000, lon = 85000000;
    int32_t vn = 0, ve = 0;
    int32_t alt_mm = 304800;  // 1000 ft

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> m(GDL90_LINK_GPS_LEN, 0);
        m[0] = GDL90_ID_LINK_GPS;
        m[1] = fix;
        m[2] = sats;
        put_le32(m, 3, gps_time);
        // The cast keeps the two's complement bits, so negative coordinates and velocities survive
        // the byte split.
        put_le32(m, 7, uint32_t(lat));
        put_le32(m, 11, uint32_t(lon));
        put_le32(m, 15, uint32_t(vn));
        put_le32(m, 19, uint32_t(ve));
        put_le32(m, 27, uint32_t(alt_mm));
        return m;
    }
};

// Returns the record even when decoding fails, so tests can look at what a refused message leaves
// behind; pass `ok` to see the result itself.
TrafficRecord decode(const std::vector<uint8_t>& m, bool* ok = nullptr) {
    TrafficRecord r;
    const bool res = report_decode(m.data(), m.size(), &r);
    if (ok) *ok = res;
    return r;
}

std::vector<uint8_t> hex_bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    // Takes two digits at a time in either case. Testing i + 1 keeps an empty string from
    // underflowing and leaves out an odd last digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Identifier 32/33 message around a Mode S frame.
std::vector<uint8_t> raw_1090(const std::string& hex) {
    const std::vector<uint8_t> frame = hex_bytes(hex);
    // The frame length selects the identifier: 7 bytes make a short message, any other length a
    // long one. Three filler bytes follow, so the frame starts at index 4; with the two CRC bytes
    // a 14-byte frame gives 20 bytes in all.
    std::vector<uint8_t> m = {uint8_t(frame.size() == 7 ? GDL90_ID_1090_BASIC : GDL90_ID_1090_LONG), 1, 2, 3};
    m.insert(m.end(), frame.begin(), frame.end());
    m.push_back(0);
    m.push_back(0);
    return m;
}

class ReportDecodeTest : public ::testing::Test {
protected:
    // Without this, a moving ownship or a GPS fix left by one test could change the result of the
    // next when they run in the same process.
    void SetUp() override {
        report_decoder_init();
        adsb_decoder_init();
    }
};

}  // namespace

TEST_F(ReportDecodeTest, TrafficReportFields) {
    Report r;
    r.alert = 1;
    r.addr_type = 2;
    r.byte27 = 0x52;  // emergency 5, pressure altitude
    r.misc = 0xD;     // airborne, extrapolated, true track
    r.vvel = 0xFFF;   // -64 fpm
    bool ok = false;
    const TrafficRecord t = decode(r.bytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(t.address, 0xA1B2C3u);
    EXPECT_EQ(t.alert_status, 1);
    EXPECT_EQ(t.address_type, 2);
    EXPECT_EQ(t.emergency_code, 5);
    EXPECT_EQ(t.airborne, 1);
    EXPECT_EQ(t.extrapolated, 1);
    EXPECT_EQ(t.pressure_altitude_ft, 11000);
    EXPECT_EQ(t.ground_speed_kt, 120);
    EXPECT_EQ(t.vertical_speed_fpm, -64);
    EXPECT_EQ(t.track_deg, 90);
    EXPECT_EQ(t.emitter_category, 1);
    const uint32_t expected = TRF_ADDRESS | TRF_ADDRESS_TYPE | TRF_ALERT_STATUS | TRF_EMITTER_CATEGORY |
                              TRF_EMERGENCY | TRF_AIRBORNE | TRF_EXTRAPOLATED | TRF_POSITION | TRF_PRESSURE_ALT |
                              TRF_GROUND_SPEED | TRF_VERTICAL_SPEED | TRF_TRACK | TRF_CALLSIGN;
    EXPECT_EQ(t.valid_flags, expected);
}

TEST_F(ReportDecodeTest, LatitudeAndLongitudeScaling) {
    struct Case {
        uint32_t raw;
        int32_t e7;
    };
    // One raw unit is 180 / 2^23 degrees, about 214.58 in units of 1e-7 degrees. The 24-bit value
    // is sign-extended first, so 0xFFFFFF is minus one unit and gives -214, not -215.
    static const Case kCases[] = {
        {0x400000, 900000000},    // 90 degrees
        {0xC00000, -900000000},   // -90 degrees
        {0x000001, 214},          // one unit, truncated
        {0xFFFFFF, -214},         // minus one unit, truncated toward zero
        {0x7FFFFF, 1799999785},   // largest raw value (180 - 1 unit)
        {0x800000, -1800000000},  // -180
    };
    for (const Case& c : kCases) {
        Report r;
        // The last two cases lie beyond 90 degrees and can only be longitudes. Latitude is sent as
        // 0 for them, since an invalid latitude would also void the longitude under test.
        const bool is_latitude = c.e7 >= -900000000 && c.e7 <= 900000000;
        r.lat = is_latitude ? c.raw : 0;
        r.lon = c.raw;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_TRUE(t.valid_flags & TRF_POSITION) << std::hex << c.raw;
        if (is_latitude) {
            EXPECT_EQ(t.latitude, c.e7) << std::hex << c.raw;
        }
        EXPECT_EQ(t.longitude, c.e7) << std::hex << c.raw;
    }
}

// The field reaches 180 degrees; a latitude beyond 90 is no position.
TEST_F(ReportDecodeTest, LatitudeBeyondNinetyIsNoPosition) {
    // 0x400001 and 0xBFFFFF are one unit past +90 and -90; the other two are the ends of the
    // field's range. The longitude stays ordinary, so latitude alone causes the refusal.
    for (uint32_t raw : {0x400001u, 0x7FFFFFu, 0xBFFFFFu, 0x800000u}) {
        Report r;
        r.lat = raw;
        r.lon = 0x100000;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_FALSE(t.valid_flags & TRF_POSITION) << std::hex << raw;
        EXPECT_EQ(t.latitude, TRAFFIC_NO_POSITION) << std::hex << raw;
    }
}

TEST_F(ReportDecodeTest, OwnshipWithZeroPositionHasNoPositionTrafficDoes) {
    Report r;
    // The same bytes are decoded under both identifiers. Zero latitude and longitude stand for a
    // missing position in an ownship report only; for traffic they are a real place.
    r.lat = r.lon = 0;
    const TrafficRecord traffic = decode(r.bytes());
    EXPECT_TRUE(traffic.valid_flags & TRF_POSITION);
    EXPECT_EQ(traffic.latitude, 0);
    r.id = GDL90_ID_OWNSHIP;
    const TrafficRecord own = decode(r.bytes());
    EXPECT_FALSE(own.valid_flags & TRF_POSITION);
    EXPECT_EQ(own.latitude, TRAFFIC_NO_POSITION);
    EXPECT_EQ(own.longitude, TRAFFIC_NO_POSITION);
}

TEST_F(ReportDecodeTest, AltitudeCodes) {
    struct Case {
        uint32_t code;
        uint8_t byte27;
        uint32_t bit;  // 0 = no altitude
        int32_t feet;
    };
    static const Case kCases[] = {
        {0x000, 0x02, TRF_PRESSURE_ALT, -1000},
        {0x028, 0x02, TRF_PRESSURE_ALT, 0},
        {0xFFE, 0x02, TRF_PRESSURE_ALT, 101350},
        {0xFFE, 0x00, TRF_GEO_ALT, 101350},  // the link marks its kinds: bit 1 clear is geometric
        {0xFFF, 0x02, 0, 0},  // no altitude
    };
    for (const Case& c : kCases) {
        Report r;
        r.alt_code = c.code;
        r.byte27 = c.byte27;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_EQ(t.valid_flags & (TRF_GEO_ALT | TRF_PRESSURE_ALT), c.bit) << c.code;
        EXPECT_EQ(c.bit == TRF_GEO_ALT ? t.geo_altitude_ft : t.pressure_altitude_ft, c.feet) << c.code;
    }
}

// Which kind an altitude is. The interface document leaves the low nibble
// of byte 27 spare and calls the altitude pressure altitude, and
// third-party receivers send it so. The instrument's own link module marks
// its reports there (bits 3 and 2 the source, bit 1 a pressure altitude):
// once a link has marked a report, bit 1 clear means geometric.
TEST_F(ReportDecodeTest, AltitudeKinds) {
    struct Step {
        uint8_t byte27;
        uint32_t bit;
        const char* what;
    };
    struct Link {
        const char* name;
        std::vector<Step> steps;
    };
    const Link kLinks[] = {
        {"third-party receiver",
         {{0x00, TRF_PRESSURE_ALT, "spare nibble clear: the document's pressure altitude"},
          {0x10, TRF_PRESSURE_ALT, "an emergency code leaves the nibble clear"},
          {0x00, TRF_PRESSURE_ALT, "and so on"}}},
        {"the instrument's link module",
         {{0x02, TRF_PRESSURE_ALT, "marked pressure"},
          {0x00, TRF_GEO_ALT, "then a clear bit 1 is geometric"},
          {0x06, TRF_PRESSURE_ALT, "source 2, pressure"},
          {0x08, TRF_GEO_ALT, "source 1, geometric"}}},
        {"the link module, a source mark first",
         {{0x04, TRF_GEO_ALT, "source 2, geometric: marked by its source"},
          {0x00, TRF_GEO_ALT, "geometric"}}},
    };
    for (const Link& link : kLinks) {
        report_decoder_init();
        for (const Step& s : link.steps) {
            Report r;
            r.byte27 = s.byte27;
            const TrafficRecord t = decode(r.bytes());
            EXPECT_EQ(t.valid_flags & (TRF_GEO_ALT | TRF_PRESSURE_ALT), s.bit) << link.name << ": " << s.what;
        }
    }
    // A report without an altitude marks the link too.
    report_decoder_init();
    Report none;
    none.alt_code = 0xFFF;
    none.byte27 = 0x08;
    decode(none.bytes());
    Report geo;
    geo.byte27 = 0x00;
    EXPECT_TRUE(decode(geo.bytes()).valid_flags & TRF_GEO_ALT);
}

TEST_F(ReportDecodeTest, VelocityAndTrackCodes) {
    struct Case {
        uint32_t vvel;
        bool valid;
        int16_t fpm;
    };
    static const Case kVertical[] = {
        {0x000, true, 0},       {0x001, true, 64},      {0x1FD, true, 32576}, {0x1FE, true, 32576},
        {0x1FF, false, 0},      {0x800, false, 0},      {0xE01, false, 0},    {0xE02, true, -32576},
        {0xE03, true, -32576},  {0xFFF, true, -64},
    };
    for (const Case& c : kVertical) {
        Report r;
        r.vvel = c.vvel;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_EQ(bool(t.valid_flags & TRF_VERTICAL_SPEED), c.valid) << std::hex << c.vvel;
        EXPECT_EQ(t.vertical_speed_fpm, c.fpm) << std::hex << c.vvel;
    }

    Report r;
    r.hvel = 0xFFF;
    EXPECT_FALSE(decode(r.bytes()).valid_flags & TRF_GROUND_SPEED);

    // Byte 17 in steps of 360/256 degree (the interface document's
    // resolution), to whole degrees: 128 is south, 255 is 358.6.
    struct Track {
        uint8_t byte;
        int16_t deg;
    };
    static const Track kTracks[] = {{0, 0}, {1, 1}, {32, 45}, {128, 180}, {192, 270}, {254, 357}, {255, 359}};
    for (const Track& c : kTracks) {
        Report tr;
        tr.track = c.byte;
        tr.hvel = 0xFFF;  // traffic tracks are valid even without a speed
        const TrafficRecord t = decode(tr.bytes());
        EXPECT_TRUE(t.valid_flags & TRF_TRACK);
        EXPECT_EQ(t.track_deg, c.deg) << int(c.byte);
    }
}

// Every whole degree the link module simulator encodes (to the nearest
// 360/256 step) comes back within a degree: half a step and the rounding to
// whole degrees. Read at 360/255 the error grew to two degrees towards 360.
TEST_F(ReportDecodeTest, TracksFromTheLinkModuleSimulatorComeBackWithinADegree) {
    int worst = 0;
    for (int deg = 0; deg < 360; ++deg) {
        gdl90enc::Report r;
        r.address = 0xA00001;
        r.track_deg = deg;
        const gdl90enc::Bytes m = gdl90enc::report(r);
        const TrafficRecord t = decode(std::vector<uint8_t>(m.begin(), m.end()));
        ASSERT_TRUE(t.valid_flags & TRF_TRACK) << deg;
        int err = std::abs(t.track_deg - deg);
        err = std::min(err, 360 - err);
        worst = std::max(worst, err);
    }
    EXPECT_LE(worst, 1);
}

// The misc field's bits 1-0 say what byte 17 is: nothing valid, a true
// track, a magnetic heading (kept as magnetic for the link to turn true) or
// a true heading. An ownship true track needs the ownship moving; a
// heading does not.
TEST_F(ReportDecodeTest, TrackTypes) {
    struct Case {
        uint8_t id;
        uint8_t tt;
        uint32_t hvel_kt;
        bool track, magnetic;
        const char* what;
    };
    static const Case kCases[] = {
        {GDL90_ID_TRAFFIC, 0, 120, false, false, "not valid: no direction, not a track of 0"},
        {GDL90_ID_TRAFFIC, 1, 120, true, false, "true track"},
        {GDL90_ID_TRAFFIC, 2, 120, false, true, "magnetic heading: not a true track"},
        {GDL90_ID_TRAFFIC, 3, 120, true, false, "true heading"},
        {GDL90_ID_TRAFFIC, 1, 0, true, false, "a stopped target still points its track"},
        {GDL90_ID_OWNSHIP, 0, 120, false, false, "ownship, not valid"},
        {GDL90_ID_OWNSHIP, 1, 120, true, false, "ownship, true track while moving"},
        {GDL90_ID_OWNSHIP, 1, 2, false, false, "ownship, true track while stopped"},
        {GDL90_ID_OWNSHIP, 3, 2, true, false, "ownship, true heading while stopped"},
        {GDL90_ID_OWNSHIP, 2, 2, false, true, "ownship, magnetic heading while stopped"},
    };
    for (const Case& c : kCases) {
        report_decoder_init();
        Report r;
        r.id = c.id;
        r.misc = uint8_t(0x8 | c.tt);
        r.hvel = c.hvel_kt;
        r.track = 64;  // 90 degrees
        const TrafficRecord t = decode(r.bytes());
        EXPECT_EQ(bool(t.valid_flags & TRF_TRACK), c.track) << c.what;
        EXPECT_EQ(bool(t.valid_flags & TRF_MAG_TRACK), c.magnetic) << c.what;
        EXPECT_EQ(t.track_deg, c.track ? 90 : 0) << c.what;
        EXPECT_EQ(t.mag_track_deg, c.magnetic ? 90 : 0) << c.what;
    }
}

// Ownship track validity follows the ground-speed hysteresis (2.57..3.6 m/s).
TEST_F(ReportDecodeTest, OwnshipTrackHysteresis) {
    struct Step {
        uint32_t hvel_kt;
        bool track_valid;
        const char* what;
    };
    static const Step kSteps[] = {
        {10, true, "10 kt: moving"},
        {5, true, "5 kt after 10 kt: inside the band, keeps moving"},
        {2, false, "2 kt: stopped"},
        {5, false, "5 kt after 2 kt: inside the band, stays stopped"},
        {7, true, "7 kt = 3.601 m/s: just above the band, moving again"},
    };
    for (const Step& s : kSteps) {
        Report r;
        r.id = GDL90_ID_OWNSHIP;
        r.hvel = s.hvel_kt;
        r.track = 128;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_EQ(bool(t.valid_flags & TRF_TRACK), s.track_valid) << s.what;
        EXPECT_EQ(t.track_deg, s.track_valid ? 180 : 0) << s.what;
    }
    // Without a speed the track is not valid and the hysteresis is not fed.
    Report r;
    r.id = GDL90_ID_OWNSHIP;
    r.hvel = 20;
    decode(r.bytes());
    r.hvel = 0xFFF;
    EXPECT_FALSE(decode(r.bytes()).valid_flags & TRF_TRACK);
    EXPECT_TRUE(report_ownship_moving());
}

TEST_F(ReportDecodeTest, CallSignTrimming) {
    struct Case {
        const char* raw;
        bool valid;
        // Eight characters with no terminator when the call sign is full, hence memcmp below
        // instead of a string compare.
        const char stored[8];
    };
    // Trailing spaces become zero bytes while leading and inner ones stay. A field of spaces alone
    // is no call sign.
    static const Case kCases[] = {
        {"N123    ", true, {'N', '1', '2', '3', 0, 0, 0, 0}},
        {"        ", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"ABCDEFGH", true, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"A B     ", true, {'A', ' ', 'B', 0, 0, 0, 0, 0}},
        {" X      ", true, {' ', 'X', 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        Report r;
        r.callsign = c.raw;
        const TrafficRecord t = decode(r.bytes());
        EXPECT_EQ(bool(t.valid_flags & TRF_CALLSIGN), c.valid) << c.raw;
        EXPECT_EQ(std::memcmp(t.callsign, c.stored, 8), 0) << c.raw;
    }
}

TEST_F(ReportDecodeTest, ReportSourceMarks) {
    // Bit 3 alone marks source 1. Bit 2 marks source 2 and wins when both are set.
    static const std::pair<uint8_t, int> kCases[] = {{0x00, 0}, {0x08, 1}, {0x04, 2}, {0x0C, 2}};
    for (auto [byte27, source] : kCases) {
        Report r;
        r.byte27 = byte27;
        EXPECT_EQ(decode(r.bytes()).report_source, source) << int(byte27);
    }
}

// A message shorter than its identifier's layout must not be decoded from
// whatever bytes lie behind it.
TEST_F(ReportDecodeTest, ShortMessagesDecodeNothing) {
    struct Case {
        uint8_t id;
        size_t length;
    };
    // The first five lengths are one byte or more below what the identifier needs. The last two
    // messages are refused for their identifiers, however long they are.
    static const Case kCases[] = {{10, 29}, {20, 4}, {39, 44}, {32, 12}, {33, 19}, {11, 30}, {0, 100}};
    for (const Case& c : kCases) {
        std::vector<uint8_t> m(100, 0x55);
        m[0] = c.id;
        TrafficRecord t;
        // Every bit is set beforehand, so the test also proves that a refused message clears the
        // flags instead of leaving the caller's old ones.
        t.valid_flags = 0xFFFFFFFF;
        EXPECT_FALSE(report_decode(m.data(), c.length, &t)) << int(c.id);
        EXPECT_EQ(t.valid_flags, 0u) << int(c.id);
    }
    TrafficRecord t;
    EXPECT_FALSE(report_decode(nullptr, 30, &t));
}

TEST_F(ReportDecodeTest, LinkGpsNoFixGivesTimeAndZeroSpeedOnly) {
    LinkGps g;
    g.fix = 1;
    // 50 m/s is sent on purpose: without a fix the decoder must report speed 0 rather than this
    // value.
    g.vn = 50000;
    bool ok = false;
    const TrafficRecord t = decode(g.bytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(t.valid_flags & (TRF_POSITION | TRF_GEO_ALT), 0u);
    EXPECT_TRUE(t.valid_flags & TRF_GPS_TIME);
    // 315964800 is the number of seconds from the Unix epoch to the GPS epoch. No leap seconds are
    // taken off.
    EXPECT_EQ(t.gps_time, 1000000000 + 315964800);
    EXPECT_EQ(t.gps_fix, 1);
    EXPECT_EQ(t.gps_fix_aux, 9);
    EXPECT_TRUE(t.valid_flags & TRF_GROUND_SPEED);
    EXPECT_EQ(t.ground_speed_kt, 0);
    EXPECT_EQ(link_gps_fix().fix_type, 1);
    EXPECT_EQ(link_gps_fix().latitude, 0);  // position not taken without a fix
}

TEST_F(ReportDecodeTest, LinkGpsVelocityAndTrack) {
    struct Case {
        int32_t vn, ve;
        int32_t knots;
        int16_t track;
    };
    // 100000 mm/s is 194.4 kt. Track is the angle from north towards east, so west is 270. With 1
    // mm/s of west the angle lies just under 360 and rounds up to 360, not to 0.
    static const Case kCases[] = {
        {100000, 0, 194, 0},
        {0, -100000, 194, 270},
        {-100000, 0, 194, 180},
        {70711, 70711, 194, 45},
        {100000, -1, 194, 360},  // rounds up to 360
    };
    for (const Case& c : kCases) {
        LinkGps g;
        g.vn = c.vn;
        g.ve = c.ve;
        const TrafficRecord t = decode(g.bytes());
        EXPECT_EQ(t.ground_speed_kt, c.knots) << c.vn << "," << c.ve;
        ASSERT_TRUE(t.valid_flags & TRF_TRACK);
        EXPECT_EQ(t.track_deg, c.track) << c.vn << "," << c.ve;
        EXPECT_EQ(t.latitude, 473000000);
        EXPECT_EQ(t.geo_altitude_ft, 1000);
    }
    LinkGps slow;
    // About 2 kt, too slow for a track even though the cases above were moving fast.
    slow.vn = 1000;  // 1 m/s
    EXPECT_FALSE(decode(slow.bytes()).valid_flags & TRF_TRACK);
}

TEST_F(ReportDecodeTest, LinkGpsOutOfRangePositionAndTime) {
    // Stores a good fix first, so the loop can show that bad positions do not replace it.
    decode(LinkGps{}.bytes());
    ASSERT_EQ(link_gps_fix().latitude, 473000000);
    struct Case {
        int32_t lat, lon;
    };
    // The first three are one unit outside the limits. INT32_MIN has no positive counterpart in 32
    // bits, so a range check that negates the value would overflow.
    static const Case kBad[] = {{900000001, 0}, {-900000001, 0}, {0, 1800000001}, {0, INT32_MIN}};
    for (const Case& c : kBad) {
        LinkGps g;
        g.lat = c.lat;
        g.lon = c.lon;
        const TrafficRecord t = decode(g.bytes());
        EXPECT_FALSE(t.valid_flags & TRF_POSITION) << c.lat << "," << c.lon;
        EXPECT_EQ(t.latitude, TRAFFIC_NO_POSITION);
        EXPECT_EQ(link_gps_fix().latitude, 473000000);  // reference kept
        EXPECT_TRUE(t.valid_flags & TRF_GEO_ALT);
    }
    // GPS seconds near the top of the unsigned range do not wrap into a past date.
    LinkGps late;
    late.gps_time = 0xFFFFFFF0u;
    EXPECT_FALSE(decode(late.bytes()).valid_flags & TRF_GPS_TIME);
    // The largest GPS time whose Unix value still fits in an int32_t: adding the epoch offset
    // gives exactly INT32_MAX. The stored fix keeps the GPS seconds without the offset.
    late.gps_time = uint32_t(INT32_MAX - 315964800);
    const TrafficRecord t = decode(late.bytes());
    EXPECT_TRUE(t.valid_flags & TRF_GPS_TIME);
    EXPECT_EQ(t.gps_time, INT32_MAX);
    EXPECT_EQ(link_gps_fix().gps_time, uint32_t(INT32_MAX - 315964800));
    // Negative altitude truncates toward zero.
    LinkGps low;
    // -305000 mm is -1000.66 ft, which rounding would turn into -1001.
    low.alt_mm = -305000;
    EXPECT_EQ(decode(low.bytes()).geo_altitude_ft, -1000);
}

TEST_F(ReportDecodeTest, RawFrameAddressTest) {
    struct Case {
        const char* hex;
        bool has_address;
        uint32_t address;
        const char* what;
    };
    // The top five bits of the first byte are the downlink format: 0x8D gives 17 and 0x90 gives
    // 18. In both the address is the next three bytes, and it is taken only if the parity holds.
    static const Case kCases[] = {
        {"8D4840D6202CC371C32CE0576098", true, 0x4840D6, "DF17 identification"},
        {"8D4CA251204994B1C36E60A5343D", false, 0, "parity fails"},
        {"0000000000000000000000000000", false, 0, "parity field 0"},
        {"903a33ff40100858d34ff3cce976", true, 0x3A33FF, "DF18 CF0"},
    };
    for (const Case& c : kCases) {
        bool ok = false;
        const TrafficRecord t = decode(raw_1090(c.hex), &ok);
        EXPECT_EQ(ok, c.has_address) << c.what;
        EXPECT_EQ(bool(t.valid_flags & TRF_ADDRESS), c.has_address) << c.what;
        if (c.has_address) {
            EXPECT_EQ(t.address, c.address) << c.what;
        }
    }
}
