#include "gps/gps_nav_store.h"
#include "gps/track_stabilisation.h"

#include "device/param_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

// The heading pages' track-stabilisation clear, counted here in place of the
// pages (this program does not link them).
static int s_track_clears = 0;
void turn_since_fix_clear() { ++s_track_clears; }

namespace {

class GpsNavStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_load_defaults();
        gps_nav_init();
        s_track_clears = 0;
    }

    static void feed(const std::string& bytes)
    {
        for (char c : bytes)
            gps_nav_receive_byte(static_cast<uint8_t>(c));
    }
    static void nmea_mode() { gps_nav_set_input(1, GPS_INPUT_NMEA_4800, 0); }
    static void aviation_mode()
    {
        gps_nav_set_input(1, GPS_INPUT_AVIATION, 0);
        feed("\x03\x02");
    }
};

TEST_F(GpsNavStoreTest, EmptyAtStart)
{
    EXPECT_EQ(gps_nav_input_mode(), GPS_INPUT_NONE);
    EXPECT_FALSE(gps_nav_track_valid());
    EXPECT_FALSE(gps_nav_receiving());
    EXPECT_FALSE(gps_nav_position_valid());
    EXPECT_STREQ(gps_nav_waypoint_id(), "");
    EXPECT_EQ(gps_nav_serial_input(), 2); // "SERIAL 1" default: NMEA at 4800
    // Without an input mode, bytes are not read at all.
    feed("$GPRMC,,A,,,,,10,90,,,\r\n");
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_receiving());
    EXPECT_FALSE(gps_nav_ground_speed_valid());
    // And the serial task without a port reader leaves the store empty.
    nmea_mode();
    gps_nav_task();
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_receiving());
}

TEST_F(GpsNavStoreTest, SetInputChoosesTheMode)
{
    struct Row {
        int32_t nav, s1, s2;
        int32_t mode; // expected, from a start in mode 2
    };
    static const Row rows[] = {
        {1, 1, 0, GPS_INPUT_AVIATION},
        {1, 3, 0, GPS_INPUT_NMEA_9600},
        {1, 4, 0, GPS_INPUT_XPDR},
        {1, 0, 1, GPS_INPUT_NONE},
        {2, 3, 1, GPS_INPUT_XPDR},   // serial 2 with the transponder
        {2, 3, 2, GPS_INPUT_NONE},
        {0, 3, 1, GPS_INPUT_NONE},
        {3, 1, 0, GPS_INPUT_NMEA_4800},  // nav source beyond 2: nothing changes
        {1, 5, 0, GPS_INPUT_NMEA_4800},  // serial value beyond 4: nothing changes
        {1, 1, 5, GPS_INPUT_NMEA_4800},
        {-1, 1, 0, GPS_INPUT_NMEA_4800},
        {1, -1, 0, GPS_INPUT_NMEA_4800},
    };
    for (const Row& r : rows) {
        gps_nav_set_input(1, GPS_INPUT_NMEA_4800, 0);
        gps_nav_set_input(r.nav, r.s1, r.s2);
        EXPECT_EQ(gps_nav_input_mode(), r.mode) << r.nav << " " << r.s1 << " " << r.s2;
    }
}

TEST_F(GpsNavStoreTest, ValueIsValidForFourTicksAfterTheTickFollowingIt)
{
    aviation_mode();
    feed("C209\r\n");
    EXPECT_FALSE(gps_nav_track_valid()) << "flags change only on the tick";
    EXPECT_EQ(gps_nav_track_deg(), 209.0f);
    for (int tick = 1; tick <= 6; ++tick) {
        gps_nav_tick();
        EXPECT_EQ(gps_nav_track_valid(), tick <= 4) << "tick " << tick;
        EXPECT_EQ(gps_nav_receiving(), tick <= 4) << "tick " << tick;
    }
    // Received again: fresh again.
    feed("C210\r");
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_track_valid());
    EXPECT_EQ(gps_nav_track_deg(), 210.0f);
}

TEST_F(GpsNavStoreTest, ClearedValueLosesItsValidityAtOnce)
{
    aviation_mode();
    feed("C209\r");
    gps_nav_tick();
    ASSERT_TRUE(gps_nav_track_valid());
    feed("C361\r");
    EXPECT_FALSE(gps_nav_track_valid());
    EXPECT_EQ(gps_nav_track_deg(), 0.0f);
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_track_valid());
}

TEST_F(GpsNavStoreTest, AviationBlockFillsTheStore)
{
    gps_nav_set_input(1, GPS_INPUT_AVIATION, 0);
    // A block as a navigator sends it, blanks between the fields, preceded by
    // the tail of an earlier block.
    feed("E 00123\r\n\x03\x02"
         "A N 33 48 36\r\nB W 118 21 07\r\nC 209\r\nD 123\r\nE 00123\r\nG R 0066\r\n"
         "I 2050\r\nK LIPE \r\nL 2100\r\nQ E138\r\n\x03");
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_NEAR(gps_nav_latitude_deg(), 33.0f + 48.36f / 60.0f, 1e-5f);
    EXPECT_NEAR(gps_nav_longitude_deg(), -(118.0f + 21.07f / 60.0f), 1e-4f);
    EXPECT_TRUE(gps_nav_track_valid());
    EXPECT_EQ(gps_nav_track_deg(), 209.0f);     // magnetic as sent
    EXPECT_TRUE(gps_nav_track_magvar_valid());
    EXPECT_EQ(gps_nav_true_track_deg(), 223.0f);  // + 14 east
    EXPECT_EQ(gps_nav_ground_speed_kt(), 123);
    EXPECT_NEAR(gps_nav_distance_nm(), 12.3f, 1e-5f);
    EXPECT_NEAR(gps_nav_xtk_nm(), -0.66f, 1e-6f);
    EXPECT_NEAR(gps_nav_desired_track_deg(), 205.0f, 1e-4f);
    EXPECT_STREQ(gps_nav_waypoint_id(), "LIPE");
    EXPECT_TRUE(gps_nav_waypoint_valid());
    EXPECT_NEAR(gps_nav_bearing_deg(), 210.0f, 1e-4f);
    EXPECT_EQ(gps_nav_magvar_deg(), 14);
    EXPECT_TRUE(gps_nav_distance_valid() && gps_nav_xtk_valid() && gps_nav_bearing_valid()
                && gps_nav_desired_track_valid() && gps_nav_ground_speed_valid());
}

TEST_F(GpsNavStoreTest, NmeaCaptureWithAnActiveRoute)
{
    nmea_mode();
    // The EFB capture of the fixture file, with the CR LF of the wire.
    feed("$GPRMC,184851,A,4311.1168,N,01208.2004,E,001.0,000.0,190925,004.0,E*70\r\n"
         "$GPVTG,0.0,T,356.0,M,1.0,N,1.9,K*47\r\n"
         "$GPRMB,A,8.77,L,LIQQ,LIPE,4431.8501,N,01117.8167,E,88.5,336.1,1.0,V*18\r\n");
    // The bearing became the desired track, its own having run out.
    EXPECT_NEAR(gps_nav_desired_track_deg(), 332.1f, 1e-4f);
    feed("$GPAPB,A,A,8.77,L,N,V,V,342,M,LIPE,336,M,336,M*38\r\n"
         "$PGRMH,A,0,-999,0,0,1300,341,0*21\r\n"
         "$GPGGA,184851,4311.1168,N,01208.2004,E,3,0,0.0,335.3,M,0.0,M,,*43\r\n");
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_NEAR(gps_nav_latitude_deg(), 43.18528f, 1e-5f);
    EXPECT_NEAR(gps_nav_longitude_deg(), 12.136673f, 1e-5f);
    EXPECT_EQ(gps_nav_magvar_deg(), 4);
    EXPECT_EQ(gps_nav_track_deg(), 356.0f);      // 0 true - 4 east
    EXPECT_EQ(gps_nav_true_track_deg(), 360.0f);  // brought into 0..360, 360 included
    EXPECT_EQ(gps_nav_ground_speed_kt(), 1);
    EXPECT_STREQ(gps_nav_waypoint_id(), "LIPE");
    EXPECT_NEAR(gps_nav_distance_nm(), 88.5f, 1e-5f);
    EXPECT_NEAR(gps_nav_xtk_nm(), -8.77f, 1e-5f);
    EXPECT_NEAR(gps_nav_bearing_deg(), 332.1f, 1e-4f);      // 336.1 true - 4
    EXPECT_NEAR(gps_nav_desired_track_deg(), 337.0f, 1e-4f); // PGRMH 341 true - 4

    // While the desired track is fresh, a new bearing leaves it alone.
    feed("$GPRMB,A,8.77,L,LIQQ,LIPE,4431.8501,N,01117.8167,E,88.5,300.0,1.0,V\r\n");
    EXPECT_NEAR(gps_nav_bearing_deg(), 296.0f, 1e-4f);
    EXPECT_NEAR(gps_nav_desired_track_deg(), 337.0f, 1e-4f);
}

// Void data is no data: the CH-4711 loses its fix and goes on sending its
// dead-reckoned positions as $GPRMC status V mode N (and GGA quality 0).
// What the fix gave is cleared at once, and nothing of the void sentences
// becomes valid, however long they come.
TEST_F(GpsNavStoreTest, VoidSentencesClearTheFixAndGiveNothing)
{
    nmea_mode();
    feed("$GNGGA,135657.997,5543.0328,N,03724.7204,E,1,06,01.8,165.6,M,14.6,M,,*73\r\n"
         "$GNRMC,135657.997,A,5543.0328,N,03724.7204,E,00.79,159.0,051209,,,A*75\r\n");
    gps_nav_tick();
    ASSERT_TRUE(gps_nav_position_valid());
    ASSERT_TRUE(gps_nav_track_valid() && gps_nav_ground_speed_valid());
    EXPECT_FALSE(gps_nav_fix_void());
    for (int second = 0; second < 8; ++second) {
        feed("$GPGGA,135658.997,5543.0326,N,03724.7205,E,0,,,165.6,M,14.6,M,,*7D\r\n"
             "$GPRMC,135658.997,V,5543.0326,N,03724.7205,E,00.79,159.0,051209,,,N*73\r\n");
        EXPECT_FALSE(gps_nav_track_valid()) << second;
        gps_nav_tick();
        EXPECT_FALSE(gps_nav_position_valid()) << second;
        EXPECT_FALSE(gps_nav_track_valid()) << second;
        EXPECT_FALSE(gps_nav_ground_speed_valid()) << second;
        EXPECT_TRUE(gps_nav_fix_void()) << second;
    }
    EXPECT_EQ(gps_nav_latitude_deg(), 0.0f);

    // A VTG without a mode indicator has no validity of its own: the TN-200
    // without a fix sends a speed of 0 in it, right after its void RMC.
    feed("$GPRMC,000452.981,V,36000.0000,N,72000.0000,E,0.000000,,190120,,*32\r\n"
         "$GPVTG,,T,,M,0.000000,N,0.000000,K*4E\r\n");
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_ground_speed_valid());
    // With a fix the same sentence counts.
    feed("$GNRMC,135657.997,A,5543.0328,N,03724.7204,E,00.79,159.0,051209,,,A*75\r\n"
         "$GPVTG,,T,,M,0.000000,N,0.000000,K*4E\r\n");
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_ground_speed_valid());
    EXPECT_EQ(gps_nav_ground_speed_kt(), 0);
    EXPECT_TRUE(gps_nav_track_valid());  // held: standing still
}

// A receiver standing still sends its speed and no track: the last track it
// had stays (and stays valid), none before the first.
TEST_F(GpsNavStoreTest, StandingStillKeepsTheLastTrack)
{
    nmea_mode();
    // The u-blox ZED-F9P, standing still from the start: position and a
    // ground speed of 0, no track.
    for (int second = 0; second < 3; ++second) {
        feed("$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07\r\n"
             "$GNVTG,,T,,M,0.025,N,0.045,K,A*3B\r\n");
        gps_nav_tick();
    }
    EXPECT_TRUE(gps_nav_position_valid());
    EXPECT_TRUE(gps_nav_ground_speed_valid());
    EXPECT_EQ(gps_nav_ground_speed_kt(), 0);
    EXPECT_FALSE(gps_nav_track_valid());

    // Moving on 129.5 true, then stopping for longer than a track stays fresh.
    feed("$GLRMC,135654.997,A,5543.0328,N,03724.7197,E,00.00,129.5,051209,,,A*71\r\n");
    for (int second = 0; second < 10; ++second) {
        feed("$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07\r\n");
        gps_nav_tick();
        EXPECT_TRUE(gps_nav_track_valid()) << second;
        EXPECT_EQ(gps_nav_true_track_deg(), 130.0f) << second;
    }
    // A fix lost clears it: after it the track is unknown again.
    feed("$GPRMC,000416.984,V,36000.0000,N,72000.0000,E,0.000000,,260120,,*3B\r\n"
         "$GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V*07\r\n");
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_track_valid());
    EXPECT_TRUE(gps_nav_position_valid());
}

// Directions arrive true; the store gives them magnetic with the input's
// variation while it is current, else the magnetic model's at the fix, else
// true, and says so.
TEST_F(GpsNavStoreTest, MagneticValuesFromTheInputOrTheModel)
{
    nmea_mode();
    // The BU-353-S4 at Hamilton, New Zealand, sends no variation.
    feed("$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D\r\n"
         "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V\r\n");
    gps_nav_tick();
    EXPECT_EQ(gps_nav_track_deg(), 181.0f);
    EXPECT_TRUE(gps_nav_directions_true());
    EXPECT_FALSE(gps_nav_track_magvar_valid());
    GpsDate d;
    ASSERT_TRUE(gps_nav_date(&d));
    EXPECT_EQ(d.year, 2014);

    gps_nav_model_variation_set(20.4f);
    EXPECT_EQ(gps_nav_track_deg(), 161.0f);
    EXPECT_NEAR(gps_nav_bearing_deg(), 32.5f, 1e-4f);
    EXPECT_NEAR(gps_nav_desired_track_deg(), 32.5f, 1e-4f);
    EXPECT_EQ(gps_nav_true_track_deg(), 181.0f);
    EXPECT_EQ(gps_nav_magvar_deg(), 20);
    EXPECT_FALSE(gps_nav_directions_true());
    EXPECT_TRUE(gps_nav_track_magvar_valid());

    // The input's own variation comes first while it is current.
    feed("$INRMC,194101,A,4426.1130,N,07140.5596,W,5.2,77.3,160906,15.8,W*60\r\n");
    EXPECT_EQ(gps_nav_magvar_deg(), -16);
    EXPECT_EQ(gps_nav_track_deg(), 93.0f);
    for (int i = 0; i < GPS_FRESH_TICKS; ++i)
        gps_nav_tick();
    EXPECT_EQ(gps_nav_magvar_deg(), 20);

    // Where the model is not defined (near the poles) they stay true.
    gps_nav_model_variation_set(NAN);
    EXPECT_EQ(gps_nav_track_deg(), 77.0f);
    EXPECT_TRUE(gps_nav_directions_true());
}

// The RMB bearing stands in for a desired track while the navigator sends
// none of its own, and follows every RMB: no countdown to wait for.
TEST_F(GpsNavStoreTest, DesiredTrackFollowsEveryRouteSentence)
{
    nmea_mode();
    const auto rmb = [](int bearing) {
        return "$GPRMB,A,0.10,R,,WPT,,,,,5.0," + std::to_string(bearing) + ".0,,A\r\n";
    };
    for (int b = 60; b < 70; ++b) {
        feed(rmb(b));
        EXPECT_NEAR(gps_nav_desired_track_deg(), static_cast<float>(b), 1e-4f) << b;
        gps_nav_tick();
    }
    // The navigator's own desired track wins while it is current ...
    feed("$PGRMH,A,0,-999,0,0,1300,341,0*21\r\n");
    for (int b = 70; b < 75; ++b) {
        feed(rmb(b));
        EXPECT_NEAR(gps_nav_desired_track_deg(), 341.0f, 1e-4f) << b;
        gps_nav_tick();
    }
    // ... and the bearing takes over again when it has stopped.
    feed(rmb(75));
    EXPECT_NEAR(gps_nav_desired_track_deg(), 75.0f, 1e-4f);
    // A void route sentence takes the desired track it gave with it.
    feed("$GPRMB,V,,,,,,,,,,,,A,S*0E\r\n");
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_desired_track_valid());
    EXPECT_FALSE(gps_nav_xtk_valid());
}

TEST_F(GpsNavStoreTest, CorruptedSentenceDoesNotMoveTheAircraft)
{
    nmea_mode();
    feed("$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E*6B\r\n");
    const float lon = gps_nav_longitude_deg();
    // A changed digit under the old checksum, and a line cut short by noise.
    feed("$GPRMC,230148,A,3348.605,N,11821.127,W,000.0,209.4,261002,013.8,E*6B\r\n"
         "$GPRMC,230148,A,3348.605,N,11821.126,W,000.0,209.4,261002,013.8,E*\r\n");
    EXPECT_EQ(gps_nav_longitude_deg(), lon);
    EXPECT_EQ(gps_nav_track_deg(), 195.0f);  // round(209.4 - 14)
}

TEST_F(GpsNavStoreTest, PositionNeedsBothHalvesFresh)
{
    aviation_mode();
    feed("AN334836\r");
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_position_valid()) << "latitude alone";
    feed("BW1182107\r");
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_position_valid());
    feed("A-000000\r");  // no hemisphere: latitude cleared
    gps_nav_tick();
    EXPECT_FALSE(gps_nav_position_valid());
    EXPECT_EQ(gps_nav_latitude_deg(), 0.0f);
}

TEST_F(GpsNavStoreTest, TransponderModeWithoutFixClearsDataSeen)
{
    nmea_mode();
    feed("$GPRMC,,A,,,,,,090.0,,,\r\n");
    gps_nav_tick();
    ASSERT_TRUE(gps_nav_track_valid());
    // The simulated transponder reports no fix.
    gps_nav_set_input(2, 0, 1);
    ASSERT_EQ(gps_nav_input_mode(), GPS_INPUT_XPDR);
    gps_nav_task();
    EXPECT_FALSE(gps_nav_track_valid());
    // Serial bytes are not taken in this mode.
    feed("$GPRMC,,A,,,,,,180.0,,,\r\n");
    EXPECT_EQ(gps_nav_track_deg(), 90.0f);
}

// A port reader that hands out a text, then reports no byte.
const char* s_port_text = "";
bool port_reader(uint8_t& byte)
{
    if (*s_port_text == '\0')
        return false;
    byte = static_cast<uint8_t>(*s_port_text++);
    return true;
}
bool endless_reader(uint8_t& byte)
{
    byte = 'x';
    return true;
}

TEST_F(GpsNavStoreTest, SerialTaskDrainsThePortReader)
{
    nmea_mode();
    s_port_text = "$GPRMC,,A,,,,,042,,,,*\r\n$GPRMC,,A,,,,,042,,,,\r\n";
    gps_nav_set_byte_reader(port_reader);
    gps_nav_task();
    gps_nav_tick();
    EXPECT_TRUE(gps_nav_receiving());
    EXPECT_EQ(gps_nav_ground_speed_kt(), 42);
    // A reader that never runs dry does not hold the task forever.
    gps_nav_set_byte_reader(endless_reader);
    gps_nav_task();
    gps_nav_set_byte_reader(nullptr);
}

TEST_F(GpsNavStoreTest, ChangingTheInputRestartsTheLineAssembly)
{
    nmea_mode();
    feed("$GPRMC,,A,,,,,042");       // half a sentence
    aviation_mode();
    feed("C100\r");
    nmea_mode();
    feed(",,,,\r\n");                // the rest of the old sentence: not taken
    gps_nav_tick();
    EXPECT_EQ(gps_nav_ground_speed_kt(), 0);
    EXPECT_EQ(gps_nav_track_deg(), 100.0f);
}

TEST_F(GpsNavStoreTest, EveryStoredTrackRestartsTheTrackStabilisation)
{
    aviation_mode();
    feed("C209\r");
    EXPECT_EQ(s_track_clears, 1);
    feed("C361\rC209\rD100\r");  // a cleared track is no new track; other records are not tracks
    EXPECT_EQ(s_track_clears, 2);
    feed("C209");                  // ended by LF only below: ignored
    feed("\n");
    EXPECT_EQ(s_track_clears, 2);

    nmea_mode();
    // Every recommended-minimum sentence, even one without a track.
    feed("$GPRMC,,V,,,,,,,,,\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n");
    EXPECT_EQ(s_track_clears, 3);
    feed("$GPRMC,,V,,,,,,,,,*00\r\n");  // wrong checksum: nothing
    EXPECT_EQ(s_track_clears, 3);
}

} // namespace
