#include "link/gdl90_reports.h"

#include <cmath>
#include <cstring>

#include "link/adsb_decoder.h"
#include "link/modes_parity.h"
#include "util/trig.h"

namespace {

// Seconds from 1970-01-01 to the GPS epoch 1980-01-06.
constexpr int64_t kGpsEpochUnix = 315964800;

struct ReportDecoderState {
    bool ownship_moving = false;  // ground-speed hysteresis of the ownship track
    // The link has marked a report in the low nibble of byte 27, the spare
    // nibble of the public interface document: from then on a clear bit 1
    // means a geometric altitude (altitude_is_pressure).
    bool link_marks_altitude_kind = false;
};

// GDL90 traffic report, byte 12 bits 1-0 ("tt" of the miscellaneous
// indicators): what the track/heading byte 17 holds.
enum : uint8_t {
    TT_NOT_VALID = 0,
    TT_TRUE_TRACK = 1,
    TT_MAGNETIC_HEADING = 2,
    TT_TRUE_HEADING = 3,
};

// Byte 17 in 360/256-degree steps, rounded to whole degrees: 0..359.
int16_t track_byte_degrees(uint8_t b) { return static_cast<int16_t>((uint32_t(b) * 45u + 16u) / 32u); }

uint32_t be24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

int32_t le32(const uint8_t* p) {
    const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    return static_cast<int32_t>(u);
}

// GDL90 traffic report latitude / longitude: 24-bit two's complement in units
// of 180/2^23 degree, to degrees x 1e7 truncated toward zero.
int32_t gdl90_angle_to_e7(uint32_t raw24) {
    const int32_t v = (raw24 & 0x800000u) ? static_cast<int32_t>(raw24) - 0x1000000 : static_cast<int32_t>(raw24);
    return static_cast<int32_t>(int64_t(v) * 3600000000LL / 16777216LL);
}

}  // namespace

static ReportDecoderState s_reports;

void report_decoder_init() {
    s_reports = ReportDecoderState{};
    link_gps_fix_reset();
}

bool report_ownship_moving() { return s_reports.ownship_moving; }

size_t report_min_length(uint8_t id) {
    switch (id) {
    case GDL90_ID_OWNSHIP:
    case GDL90_ID_TRAFFIC: return GDL90_REPORT_LEN;
    case GDL90_ID_1090_BASIC: return GDL90_1090_BASIC_LEN;
    case GDL90_ID_1090_LONG: return GDL90_1090_LONG_LEN;
    case GDL90_ID_LINK_GPS: return GDL90_LINK_GPS_LEN;
    default: return 0;
    }
}

// Below 2.57 m/s (5 kt) the GPS track is noise; above 3.6 m/s (7 kt) it is
// trusted; in between the previous decision holds.
static bool moving_update(double speed_mps) {
    if (speed_mps < 2.57) {
        s_reports.ownship_moving = false;
    } else if (speed_mps > 3.6) {
        s_reports.ownship_moving = true;
    }
    return s_reports.ownship_moving;
}

// Call sign of 8 characters: trailing blanks become NUL; valid when anything
// is left. The record keeps 8 characters, NUL padded, without a terminator.
static bool store_callsign(TrafficRecord* rec, const uint8_t* chars) {
    std::memcpy(rec->callsign, chars, 8);
    for (int i = 7; i >= 0 && rec->callsign[i] == ' '; --i) rec->callsign[i] = '\0';
    if (rec->callsign[0] == '\0') {
        std::memset(rec->callsign, 0, sizeof rec->callsign);
        return false;
    }
    return true;
}

// Byte 27, low nibble: the public interface document leaves it spare (0),
// as third-party receivers send it, and gives the altitude field one
// meaning: pressure altitude. This instrument's link module uses the nibble:
// bits 3 and 2 mark the report's source and bit 1 a pressure altitude, so
// that its reports with bit 1 clear carry a geometric one. A clear bit 1
// means geometric only from a link that has marked some report there;
// from any other it is the document's pressure altitude.
static bool altitude_is_pressure(uint8_t byte27) {
    if (byte27 & 0x0E) s_reports.link_marks_altitude_kind = true;
    return (byte27 & 0x02) != 0 || !s_reports.link_marks_altitude_kind;
}

// GDL90 ownship (10) and traffic (20) reports share the traffic-report layout.
static void decode_traffic_report(const uint8_t* m, bool is_ownship, TrafficRecord* rec) {
    uint32_t v = TRF_ADDRESS | TRF_ADDRESS_TYPE | TRF_ALERT_STATUS | TRF_EMITTER_CATEGORY | TRF_EMERGENCY |
                 TRF_AIRBORNE | TRF_EXTRAPOLATED;
    const bool pressure_altitude = altitude_is_pressure(m[27]);  // whether or not this one has an altitude
    rec->alert_status = m[1] >> 4;
    rec->address_type = m[1] & 0x0F;
    rec->address = be24(m + 2);

    // Byte 5..10: latitude, longitude. An ownship report with both 0 has no fix.
    const uint32_t lat_raw = be24(m + 5), lon_raw = be24(m + 8);
    // The 24-bit field can hold latitudes up to 180 degrees: beyond 90 it is
    // no position, not a target drawn somewhere.
    const int32_t lat_e7 = gdl90_angle_to_e7(lat_raw);
    const bool lat_ok = lat_e7 >= -900000000 && lat_e7 <= 900000000;
    if ((!is_ownship || lat_raw != 0 || lon_raw != 0) && lat_ok) {
        rec->latitude = lat_e7;
        rec->longitude = gdl90_angle_to_e7(lon_raw);
        v |= TRF_POSITION;
    }

    // Byte 11 and high nibble of 12: altitude in 25 ft steps from -1000 ft;
    // 0xFFF = unknown.
    const uint32_t alt_code = (uint32_t(m[11]) << 4) | (m[12] >> 4);
    if (alt_code != 0xFFF) {
        const int32_t feet = (static_cast<int32_t>(alt_code) - 40) * 25;
        if (pressure_altitude) {
            rec->pressure_altitude_ft = feet;
            v |= TRF_PRESSURE_ALT;
        } else {
            rec->geo_altitude_ft = feet;
            v |= TRF_GEO_ALT;
        }
    }
    // Byte 12 low nibble: bit 3 airborne, bit 2 report extrapolated.
    rec->airborne = (m[12] >> 3) & 1;
    rec->extrapolated = (m[12] >> 2) & 1;

    // Byte 14 and high nibble of 15: horizontal velocity in knots, 0xFFF = none.
    const uint32_t hvel = (uint32_t(m[14]) << 4) | (m[15] >> 4);
    const bool hvel_present = hvel != 0xFFF;
    if (hvel_present) {
        rec->ground_speed_kt = static_cast<int32_t>(hvel);
        v |= TRF_GROUND_SPEED;
    }

    // Low nibble of 15 and byte 16: vertical velocity, 12-bit signed in 64 fpm.
    const uint32_t vvel = ((uint32_t(m[15]) & 0x0F) << 8) | m[16];
    bool vvel_ok = true;
    int32_t fpm = 0;
    if (vvel <= 0x1FD) {
        fpm = static_cast<int32_t>(vvel) * 64;
    } else if (vvel == 0x1FE) {
        fpm = 32576;  // "more than +32,576 fpm"
    } else if (vvel == 0xE02) {
        fpm = -32576;
    } else if (vvel >= 0xE03) {
        fpm = (static_cast<int32_t>(vvel) - 4096) * 64;
    } else {
        vvel_ok = false;  // 0x800 "no data" and the reserved codes 0x1FF..0xE01
    }
    if (vvel_ok) {
        rec->vertical_speed_fpm = static_cast<int16_t>(fpm);
        v |= TRF_VERTICAL_SPEED;
    }

    // Byte 17 with the type the misc field gives it. A true track or heading
    // goes to track_deg; a magnetic heading to mag_track_deg, which the link
    // turns into a true one with the declination where the aircraft is. An
    // ownship true track counts only while the ownship moves (the hysteresis
    // is fed whatever the type); a heading does not need a speed.
    const bool moving = is_ownship && hvel_present && moving_update(hvel / 1.943846);
    const int16_t direction = track_byte_degrees(m[17]);
    switch (m[12] & 0x03) {
    case TT_TRUE_TRACK:
        if (!is_ownship || moving) {
            rec->track_deg = direction;
            v |= TRF_TRACK;
        }
        break;
    case TT_TRUE_HEADING:
        rec->track_deg = direction;
        v |= TRF_TRACK;
        break;
    case TT_MAGNETIC_HEADING:
        rec->mag_track_deg = direction;
        v |= TRF_MAG_TRACK;
        break;
    default: break;  // "tt" not valid: no direction at all
    }

    rec->emitter_category = m[18];
    if (store_callsign(rec, m + 19)) v |= TRF_CALLSIGN;

    // Byte 27: emergency/priority code in the high nibble, source marks below.
    rec->emergency_code = m[27] >> 4;
    rec->report_source = (m[27] & 0x04) ? 2 : (m[27] & 0x08) ? 1 : 0;

    rec->valid_flags = v;
}

// The link module's own GPS message (39), little-endian fields.
static void decode_link_gps(const uint8_t* m, TrafficRecord* rec) {
    uint32_t v = TRF_GPS_FIX | TRF_GPS_FIX_AUX | TRF_GROUND_SPEED;
    const uint8_t fix = m[1];
    rec->gps_fix = fix;
    rec->gps_fix_aux = m[2];

    // GPS seconds are unsigned 32-bit: adding the epoch offset can pass both the
    // unsigned and the signed 32-bit range, so it is formed in 64 bits and only
    // kept when it fits the record's signed field.
    const uint32_t gps_seconds = static_cast<uint32_t>(le32(m + 3));
    const int64_t unix_time = int64_t(gps_seconds) + kGpsEpochUnix;
    if (unix_time <= INT32_MAX) {
        rec->gps_time = static_cast<int32_t>(unix_time);
        v |= TRF_GPS_TIME;
    }

    const int32_t lat = le32(m + 7), lon = le32(m + 11);
    const int32_t vn = le32(m + 15), ve = le32(m + 19);
    const int32_t alt_mm = le32(m + 27);
    // A position outside the globe is no position.
    const bool position_ok = lat >= -900000000 && lat <= 900000000 && lon >= -1800000000 && lon <= 1800000000;

    LinkGpsFix g = link_gps_fix();
    g.gps_time = gps_seconds;
    g.fix_type = fix;
    g.satellites = m[2];
    g.differential = fix >= 4;

    if (fix >= 2) {
        if (position_ok) {
            rec->latitude = lat;
            rec->longitude = lon;
            v |= TRF_POSITION;
            g.latitude = lat;
            g.longitude = lon;
        }
        rec->geo_altitude_ft = static_cast<int32_t>(alt_mm / 304.8);
        v |= TRF_GEO_ALT;
        g.altitude_mm = alt_mm;
        g.north_velocity_mms = vn;
        g.east_velocity_mms = ve;
        const double speed_mms = std::sqrt(double(vn) * vn + double(ve) * ve);
        rec->ground_speed_kt = static_cast<int32_t>(speed_mms / 514.444);
    } else {
        rec->ground_speed_kt = 0;
    }
    link_gps_fix_store(g);

    const double n = vn / 1000.0, e = ve / 1000.0;
    if (moving_update(std::sqrt(n * n + e * e))) {
        double deg = trig_atan2(e, n) * (180.0 / 3.14159265358979323846);
        while (deg < 0.0) deg += 360.0;
        rec->track_deg = static_cast<int16_t>(std::lround(deg));
        v |= TRF_TRACK;
    }
    rec->valid_flags = v;
}

// GDL90 address type for a 1090 MHz track's source class: ADS-B with ICAO
// address (0), ADS-B self-assigned (1), TIS-B ICAO (2), TIS-B track file (3).
static const uint8_t kAddressTypeOfClass[8] = {0, 1, 2, 1, 2, 3, 3, 1};

// Raw 1090 MHz frame (32: 7 bytes, 33: 14 bytes) after a 3-byte time stamp.
static void decode_raw_1090(const uint8_t* m, size_t frame_len, TrafficRecord* rec) {
    const uint8_t* frame = m + 4;
    if (!modes_parity_ok(frame, frame_len)) return;
    const uint8_t df = frame[0] >> 3, cf = frame[0] & 7;
    if (!(df == 17 || df == 19 || (df == 18 && cf != 4))) return;
    const uint32_t address = be24(frame + 1);
    if (address == 0 || address == 0xFFFFFF) return;
    rec->address = address;
    uint32_t v = TRF_ADDRESS;

    // Time stamp: 24-bit little-endian at offset 1.
    const uint32_t stamp = uint32_t(m[1]) | (uint32_t(m[2]) << 8) | (uint32_t(m[3]) << 16);
    const AdsbTrack* t = adsb_apply_frame(frame, frame_len, stamp);
    if (t) {
        rec->report_source = 2;
        rec->address_type = kAddressTypeOfClass[t->source_class & 7];
        rec->emitter_category = t->emitter_category;
        rec->emergency_code = t->emergency;
        rec->airborne = t->air_ground == ADSB_ON_SURFACE ? 0 : 1;
        v |= TRF_ADDRESS_TYPE | TRF_EMITTER_CATEGORY | TRF_EMERGENCY | TRF_AIRBORNE;
        if (t->valid & ADSB_POSITION) {
            rec->latitude = t->latitude;
            rec->longitude = t->longitude;
            v |= TRF_POSITION;
        }
        if (t->valid & ADSB_ALTITUDE) {
            if (t->alt_is_gnss) {
                // A GNSS height goes out as geometric altitude as it is; with a
                // GNSS-minus-baro difference the pressure altitude follows too.
                rec->geo_altitude_ft = t->altitude;
                v |= TRF_GEO_ALT;
                if (t->valid & ADSB_GNSS_BARO_DIFF) {
                    rec->pressure_altitude_ft = t->altitude - t->gnss_baro_diff;
                    v |= TRF_PRESSURE_ALT;
                }
            } else {
                rec->pressure_altitude_ft = t->altitude;
                v |= TRF_PRESSURE_ALT;
            }
        }
        if (t->valid & ADSB_TRACK) {
            rec->track_deg = static_cast<int16_t>((t->track + 50u) / 100u);
            v |= TRF_TRACK;
        }
        if (t->valid & ADSB_SPEED) {
            rec->ground_speed_kt = static_cast<int32_t>(t->speed / 1000u);
            v |= TRF_GROUND_SPEED;
        }
        if (t->valid & ADSB_VERTICAL_RATE) {
            rec->vertical_speed_fpm = t->vertical_rate;
            v |= TRF_VERTICAL_SPEED;
        }
        if ((t->valid & ADSB_CALLSIGN) && store_callsign(rec, reinterpret_cast<const uint8_t*>(t->callsign))) {
            v |= TRF_CALLSIGN;
        }
    }
    rec->valid_flags = v;
}

bool report_decode(const uint8_t* message, size_t length, TrafficRecord* record) {
    if (!message || !record || length == 0) return false;
    traffic_clear_decoder_part(record);
    const uint8_t id = message[0];
    const size_t need = report_min_length(id);
    if (need == 0 || length < need) return false;
    switch (id) {
    case GDL90_ID_OWNSHIP: decode_traffic_report(message, true, record); break;
    case GDL90_ID_TRAFFIC: decode_traffic_report(message, false, record); break;
    case GDL90_ID_LINK_GPS: decode_link_gps(message, record); break;
    case GDL90_ID_1090_BASIC: decode_raw_1090(message, 7, record); break;
    case GDL90_ID_1090_LONG: decode_raw_1090(message, 14, record); break;
    default: break;
    }
    return record->valid_flags != 0;
}
