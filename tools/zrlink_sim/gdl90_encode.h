// Building GDL90 messages the way the link module sends them: the CRC, the
// framing with flags and escapes, and the report layouts the instrument
// receives (heartbeat, ownship and traffic reports, the module's GPS message).
// Header only and independent of the instrument's own code, so the tests can
// use it to cross-check the receiver.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gdl90enc {

using Bytes = std::vector<uint8_t>;

// CRC of the GDL90 data interface, bit by bit: the remainder of the message
// polynomial (each byte MSB first) divided by x^16 + x^12 + x^5 + 1, register
// starting at 0, no final XOR. 0xBEEF over "123456789".
inline uint16_t crc16(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = (crc & 0x8000) != 0;
            crc = ((crc << 1) | ((p[i] >> bit) & 1)) & 0xFFFF;
            if (top) crc ^= 0x1021;
        }
    }
    return static_cast<uint16_t>(crc);
}

// Appends the CRC, low byte first.
inline Bytes with_crc(Bytes m) {
    const uint16_t c = crc16(m.data(), m.size());
    m.push_back(static_cast<uint8_t>(c & 0xFF));
    m.push_back(static_cast<uint8_t>(c >> 8));
    return m;
}

// Flag, escaped message, flag.
inline Bytes frame(const Bytes& message) {
    Bytes f;
    f.reserve(message.size() * 2 + 2);
    f.push_back(0x7E);
    for (uint8_t b : message) {
        if (b == 0x7E || b == 0x7D) {
            f.push_back(0x7D);
            f.push_back(static_cast<uint8_t>(b ^ 0x20));
        } else {
            f.push_back(b);
        }
    }
    f.push_back(0x7E);
    return f;
}

// The message of one whole frame, flags dropped and escapes undone (the
// inverse of frame() for a frame that came as one datagram; a frame's CRC
// stays in the message).
inline Bytes unframe(const Bytes& f) {
    Bytes m;
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        if (f[i] == 0x7D && i + 2 < f.size()) {
            m.push_back(static_cast<uint8_t>(f[++i] ^ 0x20));
        } else {
            m.push_back(f[i]);
        }
    }
    return m;
}

// Heartbeat (identifier 0): status bytes, seconds since midnight UTC, message counts.
inline Bytes heartbeat(uint32_t seconds_of_day, bool gps_valid = true) {
    Bytes m(7, 0);
    m[0] = 0;
    m[1] = static_cast<uint8_t>((gps_valid ? 0x80 : 0x00) | 0x01);  // GPS position valid, initialised
    m[2] = static_cast<uint8_t>((seconds_of_day >> 16) & 1) << 7;    // time stamp bit 16
    m[3] = static_cast<uint8_t>(seconds_of_day & 0xFF);             // time stamp, LSB first
    m[4] = static_cast<uint8_t>((seconds_of_day >> 8) & 0xFF);
    return with_crc(m);
}

// Fields of an ownship (10) or traffic (20) report.
struct Report {
    uint8_t id = 20;
    uint8_t alert_status = 0;
    uint8_t address_type = 0;   // 0 ADS-B with ICAO address
    uint32_t address = 0;
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    bool has_position = true;
    bool has_altitude = true;
    int32_t altitude_ft = 0;
    bool pressure_altitude = true;  // byte 27 bit 1 of this instrument's link
    bool airborne = true;
    bool extrapolated = false;
    uint8_t nic = 8, nacp = 9;
    bool has_speed = true;
    int32_t speed_kt = 0;
    bool has_vs = true;
    int32_t vs_fpm = 0;
    double track_deg = 0.0;
    // What byte 17 holds (misc field bits 1-0): 0 not valid, 1 true track,
    // 2 magnetic heading, 3 true heading.
    uint8_t track_type = 1;
    uint8_t emitter = 1;        // light aircraft
    char callsign[9] = "";
    uint8_t emergency = 0;
    uint8_t source_marks = 0;   // bits 3 and 2 of byte 27
};

// An ownship report of a light aircraft east-bound over Albuquerque at
// 6500 ft: what tests and tools send when any valid ownship will do.
inline Report example_ownship() {
    Report r;
    r.id = 10;
    r.address = 0xC0FFEE;
    r.lat_deg = 35.04;
    r.lon_deg = -106.61;
    r.altitude_ft = 6500;
    r.speed_kt = 120;
    r.track_deg = 90;
    return r;
}

// 24-bit signed fraction of 180 degrees.
inline uint32_t semicircle24(double deg) {
    double v = std::round(deg * 8388608.0 / 180.0);
    if (v > 8388607.0) v = 8388607.0;
    if (v < -8388608.0) v = -8388608.0;
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFFFF;
}

inline Bytes report(const Report& r) {
    Bytes m(28, 0);
    m[0] = r.id;
    m[1] = static_cast<uint8_t>((r.alert_status << 4) | (r.address_type & 0x0F));
    m[2] = static_cast<uint8_t>(r.address >> 16);
    m[3] = static_cast<uint8_t>(r.address >> 8);
    m[4] = static_cast<uint8_t>(r.address);
    const uint32_t lat = r.has_position ? semicircle24(r.lat_deg) : 0;
    const uint32_t lon = r.has_position ? semicircle24(r.lon_deg) : 0;
    m[5] = static_cast<uint8_t>(lat >> 16);
    m[6] = static_cast<uint8_t>(lat >> 8);
    m[7] = static_cast<uint8_t>(lat);
    m[8] = static_cast<uint8_t>(lon >> 16);
    m[9] = static_cast<uint8_t>(lon >> 8);
    m[10] = static_cast<uint8_t>(lon);
    uint32_t alt = 0xFFF;
    if (r.has_altitude) {
        long code = std::lround((r.altitude_ft + 1000) / 25.0);
        if (code < 0) code = 0;
        if (code > 0xFFE) code = 0xFFE;
        alt = static_cast<uint32_t>(code);
    }
    const uint8_t misc =
        static_cast<uint8_t>((r.airborne ? 0x8 : 0) | (r.extrapolated ? 0x4 : 0) | (r.track_type & 0x3));
    m[11] = static_cast<uint8_t>(alt >> 4);
    m[12] = static_cast<uint8_t>(((alt & 0xF) << 4) | misc);
    m[13] = static_cast<uint8_t>((r.nic << 4) | (r.nacp & 0xF));
    uint32_t hv = 0xFFF;
    if (r.has_speed) hv = static_cast<uint32_t>(std::min<int32_t>(std::max<int32_t>(r.speed_kt, 0), 0xFFE));
    uint32_t vv = 0x800;
    if (r.has_vs) {
        long v = std::lround(r.vs_fpm / 64.0);
        if (v > 0x1FD) v = 0x1FD;
        if (v < -0x1FD) v = -0x1FD;
        vv = static_cast<uint32_t>(v) & 0xFFF;
    }
    m[14] = static_cast<uint8_t>(hv >> 4);
    m[15] = static_cast<uint8_t>(((hv & 0xF) << 4) | (vv >> 8));
    m[16] = static_cast<uint8_t>(vv);
    double t = std::fmod(r.track_deg, 360.0);
    if (t < 0) t += 360.0;
    m[17] = static_cast<uint8_t>(static_cast<int>(std::lround(t * 256.0 / 360.0)) & 0xFF);
    m[18] = r.emitter;
    // Call sign: 8 characters, blank padded.
    const size_t n = strnlen(r.callsign, 8);
    for (size_t i = 0; i < 8; ++i) m[19 + i] = i < n ? static_cast<uint8_t>(r.callsign[i]) : ' ';
    m[27] = static_cast<uint8_t>((r.emergency << 4) | ((r.source_marks & 0x3) << 2) |
                                 (r.pressure_altitude ? 0x2 : 0));
    return with_crc(m);
}

// Fields of the link module's GPS message (identifier 39).
struct LinkGps {
    uint8_t fix_type = 3;
    uint8_t satellites = 9;
    uint32_t gps_time = 0;      // seconds since 1980-01-06
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    int32_t north_mms = 0;      // velocities, millimetres per second
    int32_t east_mms = 0;
    int32_t altitude_mm = 0;
};

inline void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline Bytes link_gps(const LinkGps& g) {
    Bytes m(43, 0);
    m[0] = 39;
    m[1] = g.fix_type;
    m[2] = g.satellites;
    put_le32(&m[3], g.gps_time);
    put_le32(&m[7], static_cast<uint32_t>(static_cast<int32_t>(std::lround(g.lat_deg * 1e7))));
    put_le32(&m[11], static_cast<uint32_t>(static_cast<int32_t>(std::lround(g.lon_deg * 1e7))));
    put_le32(&m[15], static_cast<uint32_t>(g.north_mms));
    put_le32(&m[19], static_cast<uint32_t>(g.east_mms));
    put_le32(&m[27], static_cast<uint32_t>(g.altitude_mm));
    return with_crc(m);
}

}  // namespace gdl90enc
