#include "gps/nmea_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace {

constexpr float CLEARED = NAN;     // expectation: the group is cleared
constexpr float KEPT = INFINITY;   // expectation: the sentence leaves the group alone

struct Expect {
    GpsGroup group;
    float value; // CLEARED for a clear
    float tolerance;
};

struct Sample {
    const char* sentence;
    NmeaResult result;
    int fix; // -1: no fix status in this sentence
    Expect expect[8];
    int expect_count;
};

// Expected values from the sources named in tests/data/nmea/samples.txt
// (gpsd's regression output, pynmea2's tests, the published RMB example).
// Positions within a float's reach (1e-5 degree). Directions are still true
// here: the store makes them magnetic. Speed and variation are rounded to
// whole knots and degrees.
static const Sample SAMPLES[] = {
    // S1 gpsd tn204: lat 33.810083333, lon -118.3521, track 209.4 true, variation 13.8 E, speed 0.
    {"$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E*6B", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 33.810083333f, 1e-5f}, {GPS_LONGITUDE, -118.3521f, 1e-5f}, {GPS_TRACK, 209.4f, 1e-4f},
      {GPS_MAGVAR, 14.0f, 0}, {GPS_GROUND_SPEED, 0.0f, 0}}, 5},
    // RMB with status A and every other field empty: no route, everything cleared.
    {"$GPRMB,A,,,,,,,,,,,,V*71", NmeaResult::Rmb, -1,
     {{GPS_WAYPOINT, CLEARED, 0}, {GPS_DISTANCE, CLEARED, 0}, {GPS_XTK, CLEARED, 0}, {GPS_BEARING, CLEARED, 0}}, 4},
    {"$GPRMC,230150,A,3348.606,N,11821.125,W,000.0,209.4,261002,013.8,E*62", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 33.8101f, 1e-5f}, {GPS_LONGITUDE, -118.352083333f, 1e-5f}}, 2},
    // S2 GPSmap in simulator mode: status V with the position filled. Void
    // data is no data: position, track and speed are cleared, the
    // variation (the receiver's model, not its fix) is left alone.
    {"$GPRMC,125106,V,3854.5087,N,07726.4523,W,0.0,0.0,241011,10.5,W,S*28", NmeaResult::Rmc, 0,
     {{GPS_LATITUDE, CLEARED, 0}, {GPS_LONGITUDE, CLEARED, 0}, {GPS_TRACK, CLEARED, 0},
      {GPS_MAGVAR, KEPT, 0}, {GPS_GROUND_SPEED, CLEARED, 0}}, 5},
    {"$GPRMB,V,,,,,,,,,,,,A,S*0E", NmeaResult::Rmb, -1, {{GPS_WAYPOINT, CLEARED, 0}}, 1},
    {"$GPRMC,125108,V,3854.5087,N,07726.4523,W,0.0,0.0,241011,10.5,W,S*26", NmeaResult::Rmc, 0,
     {{GPS_LATITUDE, CLEARED, 0}}, 1},
    // S3 foretrex: no fix, empty position; the variation 1.0 E is not taken
    // from a void sentence.
    {"$GPRMC,,V,,,,,,,260810,1.0,E,N*34", NmeaResult::Rmc, 0,
     {{GPS_LATITUDE, CLEARED, 0}, {GPS_LONGITUDE, CLEARED, 0}, {GPS_TRACK, CLEARED, 0},
      {GPS_GROUND_SPEED, CLEARED, 0}, {GPS_MAGVAR, KEPT, 0}}, 5},
    {"$GPRMB,V,,,,,,,,,,,,A,N*13", NmeaResult::Rmb, -1, {{GPS_DISTANCE, CLEARED, 0}}, 1},
    // S4 magellan: lower-case checksum digits.
    {"$GPRMC,205150.00,V,,,,,,,,,,,V*4a", NmeaResult::Rmc, 0,
     {{GPS_LATITUDE, CLEARED, 0}, {GPS_MAGVAR, KEPT, 0}}, 2},
    {"$GPRMB,V,,,,,,,,,,,,V*66", NmeaResult::Rmb, -1, {}, 0},
    {"$GPRMC,205204.00,V,,,,,,,,,,,V*48", NmeaResult::Rmc, 0, {}, 0},
    {"$GPRMB,A,,,,,,,,,,,,V*71", NmeaResult::Rmb, -1, {}, 0},
    {"$GPRMC,205206.00,A,4405.556,N,12118.398,W,000.0,000.0,090605,0.0,E*49", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 44.0926f, 1e-5f}, {GPS_LONGITUDE, -121.30663f, 1e-5f}, {GPS_MAGVAR, 0.0f, 0}}, 3},
    // S5 chart plotter: 5.6 kt rounds to 6.
    {"$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 52.850155f, 1e-5f}, {GPS_LONGITUDE, 5.313617f, 1e-5f}, {GPS_GROUND_SPEED, 6.0f, 0},
      {GPS_TRACK, 230.5f, 1e-4f}, {GPS_MAGVAR, 1.0f, 0}}, 5},
    {"$GPRMB,,,,,,,,,,,,,,N*04", NmeaResult::Rmb, -1, {{GPS_WAYPOINT, CLEARED, 0}, {GPS_XTK, CLEARED, 0}}, 2},
    {"$GPRMC,094738,A,5251.0084,N,00518.8149,E,5.8,235.1,200818,1.4,E,A*13", NmeaResult::Rmc, 1,
     {{GPS_GROUND_SPEED, 6.0f, 0}, {GPS_TRACK, 235.1f, 1e-4f}}, 2},
    // S6 reference RMB: XTE 0.66 nm steer left (the aircraft is right of course:
    // negative), destination "004", range 1.3 nm, bearing 52.5 true.
    {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20", NmeaResult::Rmb, -1,
     {{GPS_XTK, -0.66f, 1e-6f}, {GPS_DISTANCE, 1.3f, 1e-6f}, {GPS_BEARING, 52.5f, 1e-6f}}, 3},
    {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*0B", NmeaResult::BadChecksum, -1, {}, 0},
    // S7 pynmea2: lat 49.274166666666666, lon -123.18533333333333, 0.5 kt, 54.7 true, 20.3 E.
    {"$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 49.274166666f, 1e-5f}, {GPS_LONGITUDE, -123.185333333f, 1e-5f}, {GPS_GROUND_SPEED, 1.0f, 0},
      {GPS_TRACK, 54.7f, 1e-4f}, {GPS_MAGVAR, 20.0f, 0}}, 5},
    // pynmea2 validity: A valid; V and an empty status not valid. Empty speed,
    // track and variation clear them.
    {"$GPRMC,123519.00,A,4807.038,N,01131.000,E,,,230394,,*33", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 48.1173f, 1e-5f}, {GPS_LONGITUDE, 11.516666667f, 1e-5f}, {GPS_GROUND_SPEED, CLEARED, 0},
      {GPS_TRACK, CLEARED, 0}, {GPS_MAGVAR, CLEARED, 0}}, 5},
    {"$GPRMC,123519.00,V,4807.038,N,01131.000,E,,,230394,,*24", NmeaResult::Rmc, 0, {}, 0},
    {"$GPRMC,123519.00,,4807.038,N,01131.000,E,,,230394,,*72", NmeaResult::Rmc, 0, {}, 0},
    {"$GPRMC,123519.00,A,4807.038,N,01131.000,E,,,230394,,,S*4C", NmeaResult::Rmc, 1, {}, 0},
    // Mode indicator N: void whatever the status says.
    {"$GPRMC,123519.00,A,4807.038,N,01131.000,E,,,230394,,,N,A*3C", NmeaResult::Rmc, 0,
     {{GPS_LATITUDE, CLEARED, 0}}, 1},
    // S8 EFB capture with an active route: RMB to LIPE, PGRMH desired track 341 true.
    {"$GPRMC,184851,A,4311.1168,N,01208.2004,E,001.0,000.0,190925,004.0,E*70", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 43.18528f, 1e-5f}, {GPS_LONGITUDE, 12.13667333f, 1e-5f}, {GPS_GROUND_SPEED, 1.0f, 0},
      {GPS_TRACK, 0.0f, 0}, {GPS_MAGVAR, 4.0f, 0}}, 5},
    {"$GPVTG,0.0,T,356.0,M,1.0,N,1.9,K*47", NmeaResult::Vtg, -1,
     {{GPS_TRACK, 0.0f, 0}, {GPS_GROUND_SPEED, 1.0f, 0}}, 2},
    {"$GPRMB,A,8.77,L,LIQQ,LIPE,4431.8501,N,01117.8167,E,88.5,336.1,1.0,V*18", NmeaResult::Rmb, -1,
     {{GPS_XTK, -8.77f, 1e-6f}, {GPS_DISTANCE, 88.5f, 1e-6f}, {GPS_BEARING, 336.1f, 1e-4f}}, 3},
    {"$GPAPB,A,A,8.77,L,N,V,V,342,M,LIPE,336,M,336,M*38", NmeaResult::Other, -1, {}, 0},
    {"$PGRMH,A,0,-999,0,0,1300,341,0*21", NmeaResult::Rmh, -1, {{GPS_DESIRED_TRACK, 341.0f, 0}}, 1},
    // Fix quality 3 (PPS) is a satellite fix.
    {"$GPGGA,184851,4311.1168,N,01208.2004,E,3,0,0.0,335.3,M,0.0,M,,*43", NmeaResult::Gga, 1,
     {{GPS_LATITUDE, 43.18528f, 1e-5f}, {GPS_LONGITUDE, 12.13667333f, 1e-5f}}, 2},
    // S9: one position digit changed under the old checksum; and no checksum at
    // all, which the talker may omit: accepted.
    {"$GPRMC,230148,A,3348.605,N,11821.127,W,000.0,209.4,261002,013.8,E*6B", NmeaResult::BadChecksum, -1, {}, 0},
    {"$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E", NmeaResult::Rmc, 1,
     {{GPS_LATITUDE, 33.810083333f, 1e-5f}}, 1},
};

const Sample* find_sample(const std::string& s)
{
    for (const Sample& row : SAMPLES)
        if (s == row.sentence)
            return &row;
    return nullptr;
}

void check(const Sample& row, const std::string& line)
{
    GpsUpdate u;
    const NmeaResult r = nmea_sentence_decode(line.c_str(), line.size(), u);
    ASSERT_EQ(static_cast<int>(r), static_cast<int>(row.result)) << row.sentence;
    if (row.fix >= 0) {
        EXPECT_TRUE(u.has_fix_status) << row.sentence;
        EXPECT_EQ(u.fix, row.fix == 1) << row.sentence;
    } else {
        EXPECT_FALSE(u.has_fix_status) << row.sentence;
    }
    for (int i = 0; i < row.expect_count; ++i) {
        const Expect& e = row.expect[i];
        const GpsItem& item = u.item[e.group];
        if (std::isnan(e.value)) {
            EXPECT_EQ(item.action, GpsAction::Clear) << row.sentence << " group " << int(e.group);
        } else if (std::isinf(e.value)) {
            EXPECT_EQ(item.action, GpsAction::Keep) << row.sentence << " group " << int(e.group);
        } else {
            EXPECT_EQ(item.action, GpsAction::Set) << row.sentence << " group " << int(e.group);
            EXPECT_NEAR(item.value, e.value, e.tolerance) << row.sentence << " group " << int(e.group);
        }
    }
    if (r == NmeaResult::BadChecksum || r == NmeaResult::Other) {
        for (const GpsItem& item : u.item)
            EXPECT_EQ(item.action, GpsAction::Keep) << row.sentence;
    }
}

// Every sentence of the fixture file has a row, and decodes as the row says
// (with the CR LF the line had on the wire).
TEST(NmeaInput, CapturedSentencesDecodeAsOtherDecodersReport)
{
    std::ifstream in(std::string(ZR_SOURCE_DIR) + "/tests/data/nmea/samples.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::set<std::string> seen;
    int sentences = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ++sentences;
        const Sample* row = find_sample(line);
        ASSERT_NE(row, nullptr) << "no expectation for fixture line " << line;
        seen.insert(line);
        check(*row, line + "\r");
    }
    EXPECT_GT(sentences, 30);
    for (const Sample& row : SAMPLES)
        EXPECT_EQ(seen.count(row.sentence), 1u) << "table row not in the fixture: " << row.sentence;
}

TEST(NmeaInput, WaypointIdentifierTakesUpToFiveLettersDigitsOrBlanks)
{
    struct Row {
        const char* id;
        const char* expected; // nullptr: cleared
    };
    static const Row rows[] = {
        {"LIPE", "LIPE"},
        {"KOSH1X", "KOSH1"},   // longer identifiers keep their first five characters
        {"AB CD", "AB CD"},
        {"AB-CD", "AB"},       // stops at a character that is not a letter, digit or blank
        {"", nullptr},
        {"-X", nullptr},
    };
    for (const Row& r : rows) {
        std::string s = std::string("$GPRMB,A,0.10,R,,") + r.id + ",,,,,5.0,090.0,,A";
        GpsUpdate u;
        ASSERT_EQ(nmea_sentence_decode(s.c_str(), s.size(), u), NmeaResult::Rmb) << s;
        if (r.expected == nullptr) {
            EXPECT_EQ(u.item[GPS_WAYPOINT].action, GpsAction::Clear) << s;
        } else {
            EXPECT_EQ(u.item[GPS_WAYPOINT].action, GpsAction::Set) << s;
            EXPECT_STREQ(u.waypoint, r.expected) << s;
        }
        EXPECT_FLOAT_EQ(u.item[GPS_XTK].value, 0.10f) << "steer right: positive";
    }
}

// What each sentence a receiver sends gives the store: recorded sentences of
// real receivers (tests/data/nmea/receivers/, named in the comments) and a
// few made from them where no recording has the case.
TEST(NmeaInput, TalkersAndVoidData)
{
    using A = GpsAction;
    constexpr A K = A::Keep, S = A::Set, C = A::Clear, H = A::Hold;
    struct Row {
        const char* sentence;
        NmeaResult result;
        int fix;              // -1: the sentence says nothing of a fix
        A position, track, speed;
    };
    static const Row rows[] = {
        // Every GNSS talker and the integrated-navigation IN.
        {"$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07", NmeaResult::Rmc, 1, S, H, S},
        {"$GLRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A*71", NmeaResult::Rmc, 1, S, S, S},
        {"$INRMC,194101,A,4426.1130,N,07140.5596,W,5.2,77.3,160906,15.8,W*60", NmeaResult::Rmc, 1, S, S, S},
        {"$GARMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        {"$GBRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        {"$BDRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        {"$GQRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        {"$QZRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        {"$GIRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Rmc, 1, S, S, S},
        // Other talkers are not satellite receivers: a depth sounder's chart
        // position, a Loran, a made-up talker, a lower-case one.
        {"$ECGLL,4426.1130,N,07140.5579,W,194102,A", NmeaResult::Other, -1, K, K, K},
        {"$LCRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Other, -1, K, K, K},
        {"$XXGGA,194104,4426.1138,N,07140.5536,W,2,10,0.9,267.9,M,,,,", NmeaResult::Other, -1, K, K, K},
        {"$gpRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A", NmeaResult::Other, -1, K, K, K},
        // Void is no data: RMC status V (CH-4711 dead reckoning, a TN-200
        // without a fix at 360 N 720 E) or mode N with status A.
        {"$GPRMC,135658.997,V,5543.0326,N,03724.7205,E,00.79,159.0,051209,,,N*73", NmeaResult::Rmc, 0, C, C, C},
        {"$GPRMC,000416.984,V,36000.0000,N,72000.0000,E,0.000000,,260120,,*3B", NmeaResult::Rmc, 0, C, C, C},
        {"$GPRMC,135658.997,A,5543.0326,N,03724.7205,E,00.79,159.0,051209,,,N", NmeaResult::Rmc, 0, C, C, C},
        // GGA: a satellite fix (qualities 1 to 5) gives the position; no
        // fix, dead reckoning, entered by hand or a simulator (the Geko's
        // demonstration mode) clear it.
        {"$INGGA,194104,4426.1138,N,07140.5536,W,2,10,0.9,267.9,M,,,,*13", NmeaResult::Gga, 1, S, K, K},
        {"$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56", NmeaResult::Gga, 1, S, K, K},
        {"$GNGGA,003956.00,4552.65403,S,17030.00668,E,4,12,0.64,14.2,M,1.8,M,,", NmeaResult::Gga, 1, S, K, K},
        {"$GNGGA,003956.00,4552.65403,S,17030.00668,E,5,12,0.64,14.2,M,1.8,M,,", NmeaResult::Gga, 1, S, K, K},
        {"$GPGGA,,,,,,0,,,,M,,M,,*66", NmeaResult::Gga, 0, C, K, K},
        {"$GPGGA,165010.000,4143.6057,N,08338.0788,W,6,00,50.0,203.8,M,-33.7,M,,0000*5D", NmeaResult::Gga, 0, C, K, K},
        {"$GPGGA,165010.000,4143.6057,N,08338.0788,W,7,00,50.0,203.8,M,-33.7,M,,0000", NmeaResult::Gga, 0, C, K, K},
        {"$GPGGA,214350,4023.8600,N,00339.1630,W,8,09,2.0,695.7,M,51.6,M,,*5A", NmeaResult::Gga, 0, C, K, K},
        {"$GPGGA,214350,4023.8600,N,00339.1630,W,,09,2.0,695.7,M,51.6,M,,", NmeaResult::Gga, 0, C, K, K},
        // GLL: status A gives the position; V (and mode N) clear it.
        {"$INGLL,4426.1130,N,07140.5579,W,194102,A*2C", NmeaResult::Gll, 1, S, K, K},
        {"$GNGLL,4552.65403,S,17030.00668,E,003956.00,A,A*6C", NmeaResult::Gll, 1, S, K, K},
        {"$GPGLL,4023.8600,N,00339.1630,W,214350,V,S*57", NmeaResult::Gll, 0, C, K, K},
        {"$GPGLL,4023.8600,N,00339.1630,W,214350,A,N", NmeaResult::Gll, 0, C, K, K},
        {"$GPGLL,4023.8600,N,00339.1630,W,214350*52", NmeaResult::Gll, 0, C, K, K},  // no status at all
        // Cut off on the way (the GPS-320FW's log), no checksum to show it:
        // nothing changes.
        {"$GPRMC,000346.03,A,4808", NmeaResult::CutShort, -1, K, K, K},
        // ... also inside the last field read: "08" of a track of 08x.x, "00"
        // of a speed of 00x.x would be taken as whole.
        {"$GPRMC,000346.03,A,4808.1234,N,01131.0,E,022.4,08", NmeaResult::CutShort, -1, K, K, K},
        {"$GPVTG,054.7,T,034.4,M,00", NmeaResult::CutShort, -1, K, K, K},
        // VTG: track and speed; mode N clears both. A receiver standing
        // still (speed, no track) holds its last track.
        {"$INVTG,77.5,T,93.3,M,5.2,N,9.7,K*5B", NmeaResult::Vtg, -1, K, S, S},
        {"$GNVTG,,T,,M,0.025,N,0.045,K,A*3B", NmeaResult::Vtg, -1, K, H, S},
        {"$GPVTG,,T,,M,,N,,K,N*2C", NmeaResult::Vtg, -1, K, C, C},
        {"$GPVTG,330.63,T,345.26,M,0.00,N,0.00,K,N", NmeaResult::Vtg, -1, K, C, C},
        {"$GPVTG,,T,,M,,N,,K", NmeaResult::Vtg, -1, K, C, C},   // empty, no mode: nothing to hold
        {"$GPVTG,74.45,T,89.09,M,,N,18.52,K,A", NmeaResult::Vtg, -1, K, S, S},  // km/h only: 10 kt
        // ZDA: a date, nothing else.
        {"$GNZDA,003956.00,12,04,2019,00,00*7C", NmeaResult::Zda, -1, K, K, K},
        // Sentences the store does not read from any talker.
        {"$GNGNS,003956.00,4552.65403,S,17030.00668,E,AAAN,12,0.64,14.2,1.8,,,V", NmeaResult::Other, -1, K, K, K},
    };
    for (const Row& r : rows) {
        GpsUpdate u;
        const NmeaResult got = nmea_sentence_decode(r.sentence, std::strlen(r.sentence), u);
        ASSERT_EQ(static_cast<int>(got), static_cast<int>(r.result)) << r.sentence;
        EXPECT_EQ(u.has_fix_status, r.fix >= 0) << r.sentence;
        if (r.fix >= 0) {
            EXPECT_EQ(u.fix, r.fix == 1) << r.sentence;
        }
        EXPECT_EQ(u.item[GPS_LATITUDE].action, r.position) << r.sentence;
        EXPECT_EQ(u.item[GPS_LONGITUDE].action, r.position) << r.sentence;
        EXPECT_EQ(u.item[GPS_TRACK].action, r.track) << r.sentence;
        EXPECT_EQ(u.item[GPS_GROUND_SPEED].action, r.speed) << r.sentence;
        const size_t name = std::strcspn(r.sentence + 1, ",");
        EXPECT_EQ(nmea_sentence_read(r.sentence + 1, name), r.result != NmeaResult::Other) << r.sentence;
        if (r.result == NmeaResult::CutShort) {
            for (const GpsItem& item : u.item)
                EXPECT_EQ(item.action, GpsAction::Keep) << r.sentence;
        }
    }

    // The values of the u-blox ZED-F9P's RMC (standing still at Dunedin) and
    // of the kilometres-an-hour VTG.
    GpsUpdate u;
    const char* rmc = rows[0].sentence;
    nmea_sentence_decode(rmc, std::strlen(rmc), u);
    EXPECT_NEAR(u.item[GPS_LATITUDE].value, -(45.0f + 52.65403f / 60.0f), 1e-5f);
    EXPECT_NEAR(u.item[GPS_LONGITUDE].value, 170.0f + 30.00668f / 60.0f, 1e-5f);
    EXPECT_EQ(u.item[GPS_GROUND_SPEED].value, 0.0f);
    EXPECT_EQ(u.item[GPS_MAGVAR].action, GpsAction::Clear);  // it sends none
    EXPECT_EQ(u.date.year, 2019);
    EXPECT_EQ(u.date.month, 4);
    EXPECT_EQ(u.date.day, 12);
    const char* kmh = "$GPVTG,74.45,T,89.09,M,,N,18.52,K,A";
    nmea_sentence_decode(kmh, std::strlen(kmh), u);
    EXPECT_EQ(u.item[GPS_GROUND_SPEED].value, 10.0f);
    EXPECT_NEAR(u.item[GPS_TRACK].value, 74.45f, 1e-4f);
    EXPECT_TRUE(u.directions_true);
}

// The navigator's route: any talker, and its "data void" clears it.
TEST(NmeaInput, RouteSentenceFromAnyTalkerAndItsVoid)
{
    const char* valid = "$LCRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V";
    const char* void_status = "$GPRMB,V,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V";
    const char* void_mode = "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V,N";
    GpsUpdate u;
    ASSERT_EQ(nmea_sentence_decode(valid, std::strlen(valid), u), NmeaResult::Rmb);
    EXPECT_EQ(u.item[GPS_XTK].action, GpsAction::Set);
    EXPECT_STREQ(u.waypoint, "004");
    for (const char* s : {void_status, void_mode}) {
        ASSERT_EQ(nmea_sentence_decode(s, std::strlen(s), u), NmeaResult::Rmb) << s;
        for (GpsGroup g : {GPS_XTK, GPS_WAYPOINT, GPS_DISTANCE, GPS_BEARING})
            EXPECT_EQ(u.item[g].action, GpsAction::Clear) << s << " group " << int(g);
    }
}

// Dates: RMC's ddmmyy (80..99 the 1900s) and ZDA's; nonsense gives none.
TEST(NmeaInput, DatesOfRmcAndZda)
{
    struct Row {
        const char* sentence;
        int year, month, day;  // year 0: no date
    };
    static const Row rows[] = {
        {"$INRMC,194101,A,4426.1130,N,07140.5596,W,5.2,77.3,160906,15.8,W*60", 2006, 9, 16},
        {"$GPRMC,000231.42,A,4829.0005,N,00022.0016,E,0.16,212.28,220899,,,A*59", 1999, 8, 22},
        {"$GPRMC,000231.099,A,4829.0005,N,00022.0015,E,0.15,212.28,2208-1,,,A*73", 0, 0, 0},
        {"$GPRMC,000231.42,A,4829.0005,N,00022.0016,E,0.16,212.28,321399,,,A", 0, 0, 0},
        {"$GPRMC,000416.984,V,36000.0000,N,72000.0000,E,0.000000,,260120,,*3B", 0, 0, 0},  // void: no date
        {"$GPZDA,051134.000,04,07,2012,,*56", 2012, 7, 4},
        {"$GPZDA,193913.00,07,09,2018,00,00*63", 2018, 9, 7},
        {"$GPZDA,193913.00,,,,00,00", 0, 0, 0},
        {"$GPZDA,193913.00,07,09,96201200000,00,00", 0, 0, 0},  // a year no int holds (found by fuzzing)
        {"$GPZDA,193913.00,1e12,09,2018,00,00", 0, 0, 0},
    };
    for (const Row& r : rows) {
        GpsUpdate u;
        nmea_sentence_decode(r.sentence, std::strlen(r.sentence), u);
        EXPECT_EQ(u.date.year, r.year) << r.sentence;
        EXPECT_EQ(u.date.month, r.month) << r.sentence;
        EXPECT_EQ(u.date.day, r.day) << r.sentence;
    }
}

// Values outside their ranges, malformed numbers and malformed checksums.
TEST(NmeaInput, RangesAndMalformedFields)
{
    struct Row {
        const char* sentence;
        NmeaResult result;
        GpsGroup group;
        float value; // CLEARED for a clear
    };
    static const Row rows[] = {
        {"$GPRMC,,A,,,,,999.4,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, 999.0f},
        {"$GPRMC,,A,,,,,999.5,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, CLEARED},  // rounds to 1000
        {"$GPRMC,,A,,,,,-1,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, CLEARED},
        {"$GPRMC,,A,,,,,1.2.3,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, CLEARED},  // two points
        {"$GPRMC,,A,,,,,12a,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, CLEARED},
        {"$GPRMC,,A,,,,,.,,,,", NmeaResult::Rmc, GPS_GROUND_SPEED, CLEARED},      // no digit
        {"$GPRMC,,A,,,,,,360.0,,,", NmeaResult::Rmc, GPS_TRACK, 360.0f},
        {"$GPRMC,,A,,,,,,360.1,,,", NmeaResult::Rmc, GPS_TRACK, CLEARED},
        {"$GPRMC,,A,,,,,,,,90.4,W", NmeaResult::Rmc, GPS_MAGVAR, -90.0f},
        {"$GPRMC,,A,,,,,,,,90.5,W", NmeaResult::Rmc, GPS_MAGVAR, CLEARED},        // rounds to 91
        {"$GPRMC,,A,,,,,,,,5.0,", NmeaResult::Rmc, GPS_MAGVAR, CLEARED},          // no side
        {"$GPRMC,,A,9000.00,N,,,,,,,", NmeaResult::Rmc, GPS_LATITUDE, 90.0f},
        {"$GPRMC,,A,9000.01,N,,,,,,,", NmeaResult::Rmc, GPS_LATITUDE, CLEARED},
        {"$GPRMC,,A,4860.00,N,,,,,,,", NmeaResult::Rmc, GPS_LATITUDE, CLEARED},   // 60 minutes
        {"$GPRMC,,A,4807.038,X,,,,,,,", NmeaResult::Rmc, GPS_LATITUDE, CLEARED},  // no hemisphere
        {"$GPRMC,,A,4807.038,S,,,,,,,", NmeaResult::Rmc, GPS_LATITUDE, -48.1173f},
        {"$GPRMC,,A,,,18000.00,W,,,,,", NmeaResult::Rmc, GPS_LONGITUDE, -180.0f},
        {"$GPRMC,,A,,,18000.01,E,,,,,", NmeaResult::Rmc, GPS_LONGITUDE, CLEARED},
        {"$GPRMB,A,200.0,L,,,,,,,,,", NmeaResult::Rmb, GPS_XTK, -200.0f},
        {"$GPRMB,A,200.1,L,,,,,,,,,", NmeaResult::Rmb, GPS_XTK, CLEARED},
        {"$GPRMB,A,,,,,,,,,1000.0,,", NmeaResult::Rmb, GPS_DISTANCE, 1000.0f},
        {"$GPRMB,A,,,,,,,,,1000.1,,", NmeaResult::Rmb, GPS_DISTANCE, CLEARED},
        {"$GPRMB,A,,,,,,,,,,-0.1,", NmeaResult::Rmb, GPS_BEARING, CLEARED},
        {"$PGRMH,A,,,,,,361,", NmeaResult::Rmh, GPS_DESIRED_TRACK, CLEARED},
        {"$PGRMH,A*2D", NmeaResult::Rmh, GPS_DESIRED_TRACK, CLEARED},  // what a whole sentence leaves out reads empty
        {"$PGRMH,A", NmeaResult::CutShort, GPS_DESIRED_TRACK, 0},      // without a checksum: a line cut off
        {"$PGRMH,A,,,,,,36", NmeaResult::CutShort, GPS_DESIRED_TRACK, 0},  // ... inside the desired track
        {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,05", NmeaResult::CutShort, GPS_BEARING, 0},
        {"$GPRMC,,A,,,,,5,,,,*", NmeaResult::BadChecksum, GPS_GROUND_SPEED, 0},  // '*' without digits
        {"$GPRMC,,A,,,,,5,,,,*1", NmeaResult::BadChecksum, GPS_GROUND_SPEED, 0},
        {"$GPRMC,,A,,,,,5,,,,*1G", NmeaResult::BadChecksum, GPS_GROUND_SPEED, 0},
        {"$GPRMC,,A,,,,,5,,,,*123", NmeaResult::BadChecksum, GPS_GROUND_SPEED, 0},
        {"GPRMC,,A,,,,,5,,,,", NmeaResult::NotSentence, GPS_GROUND_SPEED, 0},
        {"$GPRMCX,,A,,,,,5,,,,", NmeaResult::Other, GPS_GROUND_SPEED, 0},
    };
    for (const Row& r : rows) {
        GpsUpdate u;
        const NmeaResult got = nmea_sentence_decode(r.sentence, std::strlen(r.sentence), u);
        ASSERT_EQ(static_cast<int>(got), static_cast<int>(r.result)) << r.sentence;
        const GpsItem& item = u.item[r.group];
        if (r.result == NmeaResult::Other || r.result == NmeaResult::BadChecksum
            || r.result == NmeaResult::CutShort || r.result == NmeaResult::NotSentence) {
            EXPECT_EQ(item.action, GpsAction::Keep) << r.sentence;
        } else if (std::isnan(r.value)) {
            EXPECT_EQ(item.action, GpsAction::Clear) << r.sentence;
        } else {
            EXPECT_EQ(item.action, GpsAction::Set) << r.sentence;
            EXPECT_NEAR(item.value, r.value, 1e-4f) << r.sentence;
        }
    }
}

} // namespace
