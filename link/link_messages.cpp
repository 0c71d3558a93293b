#include "link/link_messages.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/alerts.h"
#include "flightdata/wmm.h"
#include "gps/track_stabilisation.h"
#include "link/gdl90_framing.h"
#include "link/gdl90_reports.h"
#include "traffic/traffic_store.h"

namespace {

// Software version 2.3.3 and hardware identifier, as the unit reports them.
constexpr uint8_t kVersion[3] = {2, 3, 3};
constexpr uint8_t kHardwareId = 0x37;
// The desktop unit has no serial number.
constexpr uint64_t kUnitSerial = 0;
// The software's build date; the magnetic model is evaluated at its month.
constexpr const char* kBuildDate = "Sep  2 2022";

struct LinkTransmit {
    bool device_info_attempted = false;
    uint32_t seconds = 0;
};

LinkTransmit s_tx;

// Round half away from zero, safely: not-a-number gives 0 and values beyond
// +-2^62 saturate, so no float-to-integer conversion is ever undefined. The
// caller then cuts the result to its field width.
int64_t round_field(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 4.6e18f;
    if (v > kLimit) return static_cast<int64_t>(kLimit);
    if (v < -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::llround(v));
}

// Truncation toward zero with the same protection.
int64_t trunc_field(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 4.6e18f;
    if (v > kLimit) return static_cast<int64_t>(kLimit);
    if (v < -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

void put_be16(uint8_t* p, int64_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u >> 8);
    p[1] = static_cast<uint8_t>(u);
}

void put_be32(uint8_t* p, int64_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u >> 24);
    p[1] = static_cast<uint8_t>(u >> 16);
    p[2] = static_cast<uint8_t>(u >> 8);
    p[3] = static_cast<uint8_t>(u);
}

void put_le(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The device heading may lie below 0 after a DG ADJ; the wire fields carry
// 0..360 only.
float heading_positive(float h) {
    return h < 0.0f ? h + 360.0f : h;
}

// Names of the identifiers the link knows.
struct IdName {
    uint8_t id;
    const char* name;
};
constexpr IdName kIdNames[] = {
    {0, "HEARTBEAT"},       {2, "INITIALIZATION"},   {7, "UPLINK_DATA"},
    {9, "HGHT_ABV_TERRAIN"}, {10, "OWNSHIP_REP"},     {11, "OWN_GEO_ALT"},
    {20, "TRAFFIC_REP"},    {30, "BASIC_REPORT"},    {31, "LONG_REPORT"},
    {32, "1090_BASIC"},     {33, "1090_LONG"},       {34, "RAW_UPLINK_DATA"},
    {35, "RAW_BASIC_REP"},  {36, "RAW_LONG_REP"},    {37, "IDENTIFICATION"},
    {38, "ENCRYPTED"},      {39, "EXT_GPS"},         {40, "SENSOR"},
    {41, "REPLAY_REQ"},     {42, "NMEA_PASSTHRU"},   {48, "UBX_PASSTHRU"},
    {76, "STRATUX_AHRS"},   {101, "FOREFLIGHT"},     {117, "QUILLON"},
    {0, nullptr},
};

// Decoded report into a pool record: the decoder part from the report, the
// list bookkeeping that traffic_alloc set up kept.
void copy_decoder_part(TrafficRecord* dst, const TrafficRecord& src) {
    const TrafficRecord book = *dst;
    *dst = src;
    dst->distance_nm = book.distance_nm;
    dst->age = book.age;
    dst->shown = book.shown;
    dst->index = book.index;
    dst->prev = book.prev;
    dst->next = book.next;
}

// Target reports (20) and raw 1090 MHz frames (32, 33).
bool dispatch_target(const uint8_t* message, size_t length) {
    // Decode first into a local record: a report that decodes nothing then
    // leaves the store as it was, and a repeated report of a known aircraft
    // never evicts another target when the pool is full.
    TrafficRecord fresh{};
    if (!report_decode(message, length, &fresh)) return false;
    link_target_true_direction(&fresh);
    if (TrafficRecord* existing = traffic_find_by_address(fresh.address)) {
        traffic_merge(existing, &fresh);  // a record outside the pool is not released
        return true;
    }
    TrafficRecord* rec = traffic_alloc();
    if (rec == nullptr) return false;
    copy_decoder_part(rec, fresh);
    traffic_insert(rec);
    return true;
}

// Ownship report (10) or link GPS message (39).
bool dispatch_ownship(const uint8_t* message, size_t length, bool merge) {
    TrafficRecord rec{};
    if (!report_decode(message, length, &rec)) return false;
    link_ownship_mag_track(&rec);
    if (merge) {
        ownship_merge(rec);
    } else {
        ownship_set(rec);
    }
    // A fresh ownship track: the traffic page's turn since the last fix restarts.
    traffic_turn_since_fix_clear();
    return true;
}

}  // namespace

const char* link_message_name(uint8_t id) {
    for (const IdName* n = kIdNames; n->name != nullptr; ++n) {
        if (n->id == id) return n->name;
    }
    return nullptr;
}

float build_decimal_year() {
    static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(kBuildDate, kMonths[i], 3) == 0) month = i;
    }
    const int year = std::atoi(kBuildDate + 7);
    return static_cast<float>(year) + static_cast<float>(month) / 12.0f;
}

void link_air_data_read(LinkAirData* out) {
    if (out == nullptr) return;
    LinkAirData d;
    d.roll_deg = dev_roll();
    d.pitch_deg = dev_pitch();
    d.heading_deg = dev_heading();
    d.ias_kt = dev_ias();
    d.tas_kt = dev_tas();
    d.pressure_alt_ft = dev_pressure_alt();
    d.extra_value = 0.0f;
    d.accel_b_g = dev_accel_b();
    d.accel_c_g = dev_accel_c();
    d.normal_accel_g = dev_normal_accel();
    d.aoa_fraction = aoa_fraction(dev_aoa());
    d.vs_fpm = dev_vs();
    d.oat_c = dev_oat();
    d.density_alt_ft = dev_density_alt();
    d.baro_setting_inhg = dev_baro_setting();
    d.attitude_valid = dev_attitude_valid() != 0;
    d.heading_valid = dev_heading_valid();
    d.ias_valid = dev_ias_valid();
    d.tas_valid = dev_tas_valid();
    *out = d;
}

namespace {

// The attitude message's invalid codes (ForeFlight's GDL90 extension): the
// heading, and either airspeed.
constexpr int64_t kAhrsHeadingInvalid = 0xFFFF;
constexpr int64_t kAhrsAirspeedInvalid = 0xFFFF;
// The instrument-data message's: roll and pitch, heading.
constexpr int64_t kInstAngleInvalid = 0x7FFF;
constexpr int64_t kInstHeadingInvalid = 0xFFFF;

}  // namespace

bool link_build_ahrs(const LinkAirData& d, uint8_t* out) {
    if (out == nullptr) return false;
    // An attitude the sensors no longer give is not sent at all, rather than
    // the last one repeated as current; not a number compares false too.
    if (!d.attitude_valid) return false;
    if (!(std::fabs(d.roll_deg) <= 180.0f) || !(std::fabs(d.pitch_deg) <= 180.0f)) return false;
    float h = d.heading_deg;
    if (std::isnan(h)) h = 0.0f;
    if (std::isinf(h)) h = 0.0f;
    if (std::fabs(h) > 360.0f) {
        // Into -360..360 as repeated steps of 360 would bring it (fmod is exact).
        const float r = std::fmod(h, 360.0f);
        h = r != 0.0f ? r : std::copysign(360.0f, h);
    }
    h = heading_positive(h);
    uint8_t* m = out;
    m[0] = GDL90_ID_FOREFLIGHT;
    m[1] = 0x01;  // attitude sub-identifier
    put_be16(m + 2, round_field(d.roll_deg * 10.0f));
    put_be16(m + 4, round_field(d.pitch_deg * 10.0f));
    // Bit 15 clear: true heading.
    put_be16(m + 6, d.heading_valid ? round_field(h * 10.0f) & 0x7FFF : kAhrsHeadingInvalid);
    m[8] = 0;
    put_be16(m + 9, d.ias_valid ? trunc_field(d.ias_kt) : kAhrsAirspeedInvalid);
    put_be16(m + 11, d.tas_valid ? trunc_field(d.tas_kt) : kAhrsAirspeedInvalid);
    gdl90_crc_append(m, LINK_AHRS_LEN);
    return true;
}

void link_build_instrument_data(const LinkAirData& d, uint8_t* out) {
    if (out == nullptr) return;
    uint8_t* m = out;
    m[0] = GDL90_ID_QUILLON;
    m[1] = 0x41;
    m[2] = 0x38;  // message type: instrument data
    m[3] = 0x01;
    // A value the sensors no longer give goes out as its invalid code, as
    // one out of range does.
    if (d.attitude_valid && std::fabs(d.roll_deg) <= 180.0f) {
        int64_t r = round_field(d.roll_deg * 10.0f);
        if (r == -1800) r = 1800;
        put_be16(m + 4, r);
    } else {
        put_be16(m + 4, kInstAngleInvalid);
    }
    if (d.attitude_valid && std::fabs(d.pitch_deg) <= 90.0f) {
        put_be16(m + 6, round_field(d.pitch_deg * 10.0f));
    } else {
        put_be16(m + 6, kInstAngleInvalid);
    }
    if (d.heading_valid && std::fabs(d.heading_deg) <= 360.0f) {
        int64_t h = round_field(heading_positive(d.heading_deg) * 10.0f);
        if (h == 0) h = 3600;  // north is sent as 360.0
        put_be16(m + 8, h);
    } else {
        put_be16(m + 8, kInstHeadingInvalid);
    }
    put_be16(m + 10, round_field(d.ias_kt * 10.0f));
    put_be32(m + 12, round_field(d.pressure_alt_ft));
    put_be16(m + 16, round_field(d.extra_value * 10.0f));
    put_be16(m + 18, round_field(d.accel_b_g * 1000.0f));
    put_be16(m + 20, round_field(d.accel_c_g * 1000.0f));
    put_be16(m + 22, round_field(d.normal_accel_g * 1000.0f));
    m[24] = static_cast<uint8_t>(round_field(d.aoa_fraction * 100.0f));
    put_be16(m + 25, round_field(d.vs_fpm));
    m[27] = static_cast<uint8_t>(round_field(d.oat_c));
    put_be16(m + 28, round_field(d.tas_kt * 10.0f));
    put_be32(m + 30, round_field(d.density_alt_ft));
    put_be16(m + 34, round_field(d.baro_setting_inhg * 100.0f));
    gdl90_crc_append(m, LINK_INSTRUMENT_DATA_LEN);
}

void link_build_identification(uint64_t serial, uint8_t* out) {
    if (out == nullptr) return;
    std::memset(out, 0, LINK_IDENTIFICATION_LEN);
    out[0] = GDL90_ID_IDENTIFICATION;
    out[1] = 0x01;
    std::memcpy(out + 2, kVersion, 3);
    out[5] = kHardwareId;
    put_le(out + 6, serial, 8);
    gdl90_crc_append(out, LINK_IDENTIFICATION_LEN);
}

void link_build_device_info(uint64_t serial, uint8_t* out) {
    if (out == nullptr) return;
    out[0] = GDL90_ID_QUILLON;
    out[1] = 0x41;
    out[2] = 0x0B;  // message type: device information
    out[3] = 0x01;
    std::memcpy(out + 4, kVersion, 3);
    out[7] = kHardwareId;
    put_le(out + 8, serial, 8);
    // The module's network settings (SSID, pass phrase, authentication, MAC):
    // the instrument never sets them, 0xFF means "not set".
    std::memset(out + 16, 0xFF, 103);
    gdl90_crc_append(out, LINK_DEVICE_INFO_LEN);
}

void link_build_reset_command(uint8_t* out) {
    if (out == nullptr) return;
    out[0] = GDL90_ID_QUILLON;
    out[1] = 0x41;
    out[2] = 0x0F;  // message type: command
    out[3] = 0x01;
    put_le(out + 4, 26, 2);  // command: reset
    put_le(out + 6, 1, 4);
    gdl90_crc_append(out, LINK_RESET_COMMAND_LEN);
}

void link_send_device_info() {
    uint8_t* m = link_send_buffer();
    link_build_device_info(kUnitSerial, m);
    link_frame_send(m, LINK_DEVICE_INFO_LEN);
}

void link_send_ahrs() {
    LinkAirData d;
    link_air_data_read(&d);
    uint8_t* m = link_send_buffer();
    if (link_build_ahrs(d, m)) link_frame_send(m, LINK_AHRS_LEN);
}

void link_send_instrument_data() {
    LinkAirData d;
    link_air_data_read(&d);
    uint8_t* m = link_send_buffer();
    link_build_instrument_data(d, m);
    link_frame_send(m, LINK_INSTRUMENT_DATA_LEN);
}

void link_send_identification() {
    uint8_t* m = link_send_buffer();
    link_build_identification(kUnitSerial, m);
    link_frame_send(m, LINK_IDENTIFICATION_LEN);
}

bool link_send_reset_command() {
    uint8_t* m = link_send_buffer();
    link_build_reset_command(m);
    return link_frame_send(m, LINK_RESET_COMMAND_LEN);
}

void link_messages_init() {
    s_tx = LinkTransmit{};
}

void link_transmit_task() {
    if (!s_tx.device_info_attempted) {
        // Once only, and not retried: goes out only if the peer is already talking.
        s_tx.device_info_attempted = true;
        link_send_device_info();
    }
    if (param_get_byte(PARAM_SERIAL_3) == 1) {
        link_send_ahrs();
        link_send_instrument_data();
        if (s_tx.seconds % 5 == 0) link_send_identification();
    }
    ++s_tx.seconds;
}

namespace {

// 0..360 as whole degrees, 360 kept (the magnetic track can read 360).
int16_t whole_degrees_0_360(float deg) {
    while (deg < 0.0f) deg += 360.0f;
    while (deg > 360.0f) deg -= 360.0f;
    return static_cast<int16_t>(std::lround(deg));
}

// The magnetic model's declination where a report puts the aircraft, at its
// altitude (geometric, own baro or pressure, in that order; sea level when
// sea_level_without_altitude and it has none). False without a position or
// an altitude, and near the poles, where the model gives no declination:
// no direction there rather than a false one.
bool declination_at(const TrafficRecord& rec, bool sea_level_without_altitude, float* decl) {
    if (!(rec.valid_flags & TRF_POSITION)) return false;
    float alt_ft = 0.0f;
    if (rec.valid_flags & TRF_GEO_ALT) {
        alt_ft = static_cast<float>(rec.geo_altitude_ft);
    } else if (rec.valid_flags & TRF_OWN_BARO_ALT) {
        alt_ft = static_cast<float>(rec.own_baro_altitude_ft);
    } else if (rec.valid_flags & TRF_PRESSURE_ALT) {
        alt_ft = static_cast<float>(rec.pressure_altitude_ft);
    } else if (!sea_level_without_altitude) {
        return false;
    }
    const float d = wmm_declination_deg(rec.latitude, rec.longitude, alt_ft * 304.8f, build_decimal_year());
    if (!std::isfinite(d) || std::fabs(d) > 180.0f) return false;
    *decl = d;
    return true;
}

}  // namespace

void link_ownship_mag_track(TrafficRecord* rec) {
    if (rec == nullptr) return;
    float decl = 0.0f;
    if (rec->valid_flags & TRF_TRACK) {
        rec->valid_flags &= ~TRF_MAG_TRACK;
        if (!declination_at(*rec, false, &decl)) return;
        rec->mag_track_deg = whole_degrees_0_360(static_cast<float>(rec->track_deg) - decl);
        rec->valid_flags |= TRF_MAG_TRACK;
    } else if ((rec->valid_flags & TRF_MAG_TRACK) && declination_at(*rec, false, &decl)) {
        // An ownship report giving a magnetic heading: the page turns with
        // the true one, the arc keeps the magnetic one.
        rec->track_deg = static_cast<int16_t>(whole_degrees_0_360(static_cast<float>(rec->mag_track_deg) + decl) % 360);
        rec->valid_flags |= TRF_TRACK;
    }
}

void link_target_true_direction(TrafficRecord* rec) {
    if (rec == nullptr || !(rec->valid_flags & TRF_MAG_TRACK)) return;
    rec->valid_flags &= ~TRF_MAG_TRACK;
    float decl = 0.0f;
    if ((rec->valid_flags & TRF_TRACK) || !declination_at(*rec, true, &decl)) return;
    rec->track_deg = static_cast<int16_t>(whole_degrees_0_360(static_cast<float>(rec->mag_track_deg) + decl) % 360);
    rec->valid_flags |= TRF_TRACK;
}

bool link_message_dispatch(const uint8_t* message, size_t length) {
    if (message == nullptr || length == 0 || !gdl90_crc_check(message, length)) return false;
    const uint8_t id = message[0];
    // The decoders read fixed offsets: a shorter message would be decoded from
    // whatever the buffer held before, so it is dropped.
    if (length < report_min_length(id)) return false;
    switch (id) {
    case GDL90_ID_OWNSHIP:
        return dispatch_ownship(message, length, false);
    case GDL90_ID_LINK_GPS:
        return dispatch_ownship(message, length, true);
    case GDL90_ID_TRAFFIC:
    case GDL90_ID_1090_BASIC:
    case GDL90_ID_1090_LONG:
        return dispatch_target(message, length);
    case GDL90_ID_IDENTIFICATION:
    case GDL90_ID_SENSOR:
        return true;
    default:
        return false;
    }
}
