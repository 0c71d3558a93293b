// Traffic scenes for the traffic page's tests and benchmark: an ownship and
// targets placed by their offset from it, fed through the traffic store's
// own receive flow (alloc, fill, merge or insert), as the link would.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "link/link_status.h"
#include "traffic/traffic_store.h"

namespace scene {

constexpr double kDeg = 1e7;  // stored positions: degrees x 1e7
// The ownship of every scene, near Albuquerque.
constexpr double kOwnLat = 35.0;
constexpr double kOwnLon = -106.6;
constexpr int32_t kOwnAlt = 6500;

struct Own {
    double lat = kOwnLat;
    double lon = kOwnLon;
    int32_t pressure_alt_ft = kOwnAlt;
    bool has_altitude = true;
    int16_t track_deg = 0;
    bool has_track = true;
};

// The ownship report and the second's status tick: link status 3 with an
// altitude, 2 without.
inline void ownship(const Own& o = Own{}) {
    TrafficRecord r;
    traffic_clear_decoder_part(&r);
    r.valid_flags = TRF_POSITION | TRF_ADDRESS;
    r.address = 0xC0FFEE;
    r.latitude = static_cast<int32_t>(std::lround(o.lat * kDeg));
    r.longitude = static_cast<int32_t>(std::lround(o.lon * kDeg));
    if (o.has_altitude) {
        r.valid_flags |= TRF_PRESSURE_ALT;
        r.pressure_altitude_ft = o.pressure_alt_ft;
    }
    if (o.has_track) {
        r.valid_flags |= TRF_TRACK;
        r.track_deg = o.track_deg;
    }
    ownship_set(r);
    ownship_status_tick(13);
}

struct Target {
    uint32_t address = 0xA00001;
    double north_nm = 0.0;  // offset from the scene's ownship
    double east_nm = 0.0;
    int32_t relative_alt_ft = 0;  // pressure altitude above the ownship's
    bool has_altitude = true;
    int16_t track_deg = 0;
    bool has_track = true;
    int32_t speed_kt = 120;
    int16_t vs_fpm = 0;
    bool airborne = true;
    uint8_t alert = 0;
    uint8_t emergency = 0;
    uint8_t emitter = 1;
    uint8_t address_type = 0;
    const char* callsign = "";  // up to 8 characters
};

// Latitude and longitude of a point north_nm and east_nm from the scene's
// ownship (a nautical mile is a minute of latitude).
inline void position_of(double north_nm, double east_nm, double* lat, double* lon) {
    *lat = kOwnLat + north_nm / 60.0;
    *lon = kOwnLon + east_nm / (60.0 * std::cos(kOwnLat * 3.14159265358979 / 180.0));
}

inline TrafficRecord* target(const Target& t) {
    TrafficRecord* r = traffic_alloc();
    if (r == nullptr) return nullptr;
    traffic_clear_decoder_part(r);
    double lat = 0, lon = 0;
    position_of(t.north_nm, t.east_nm, &lat, &lon);
    r->valid_flags = TRF_ADDRESS | TRF_POSITION | TRF_GROUND_SPEED | TRF_VERTICAL_SPEED | TRF_AIRBORNE |
                     TRF_ALERT_STATUS | TRF_EMITTER_CATEGORY | TRF_ADDRESS_TYPE | TRF_EMERGENCY;
    r->address = t.address;
    r->latitude = static_cast<int32_t>(std::lround(lat * kDeg));
    r->longitude = static_cast<int32_t>(std::lround(lon * kDeg));
    if (t.has_altitude) {
        r->valid_flags |= TRF_PRESSURE_ALT;
        r->pressure_altitude_ft = kOwnAlt + t.relative_alt_ft;
    }
    if (t.has_track) {
        r->valid_flags |= TRF_TRACK;
        r->track_deg = t.track_deg;
    }
    r->ground_speed_kt = t.speed_kt;
    r->vertical_speed_fpm = t.vs_fpm;
    r->airborne = t.airborne ? 1 : 0;
    r->alert_status = t.alert;
    r->emergency_code = t.emergency;
    r->emitter_category = t.emitter;
    r->address_type = t.address_type;
    const size_t n = strnlen(t.callsign, 8);
    if (n > 0) {
        r->valid_flags |= TRF_CALLSIGN;
        std::memcpy(r->callsign, t.callsign, n);
    }
    if (TrafficRecord* existing = traffic_find_by_address(t.address)) {
        traffic_merge(existing, r);
        return existing;
    }
    traffic_insert(r);
    return r;
}

}  // namespace scene
