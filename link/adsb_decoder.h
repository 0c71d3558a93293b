// 1090 MHz extended squitter decoding: a table of 256 aircraft tracks keyed by
// 24-bit address, filled from DF 17/18/19 frames (identification, airborne and
// surface position, velocity, emergency status). The link module's own GPS fix
// is the reference position for CPR decoding and distances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// AdsbTrack::valid bits.
enum : uint16_t {
    ADSB_POSITION = 0x1,  // current: dropped at the first frame 10 s (airborne) or 50 s (surface) after its decode
    ADSB_ALTITUDE = 0x2,
    ADSB_TRACK = 0x4,
    ADSB_SPEED = 0x8,
    ADSB_CALLSIGN = 0x10,
    ADSB_VERTICAL_RATE = 0x80,
    ADSB_GNSS_BARO_DIFF = 0x100,
    // A single frame's position around the link GPS, not reported: it waits
    // for the next frame to confirm it (proposed_latitude, proposed_longitude).
    ADSB_PROPOSED_POSITION = 0x200,
};

// AdsbTrack::air_ground.
enum : uint8_t {
    ADSB_AIRBORNE = 0,
    ADSB_AIRBORNE_SUPERSONIC = 1,
    ADSB_ON_SURFACE = 2,
};

constexpr int ADSB_TRACK_COUNT = 256;
constexpr uint8_t ADSB_FRESH = 60;      // freshness after every accepted frame
constexpr uint8_t ADSB_FRAME_AGE = 25;  // age of a stored CPR frame

struct AdsbTrack {
    uint32_t address = 0;          // 24 bits; the key
    uint32_t distance = 0;         // metres from the reference at the last position; all ones = unknown
    int32_t latitude = 0;          // degrees x 1e7, truncated toward zero
    int32_t longitude = 0;
    int32_t altitude = 0;          // feet
    uint32_t speed = 0;            // thousandths of a knot (ground speed or airspeed)
    uint16_t track = 0;            // hundredths of a degree (ground track or heading)
    int16_t vertical_rate = 0;     // feet per minute
    uint32_t odd_lat = 0, even_lat = 0, odd_lon = 0, even_lon = 0;  // last CPR frame of each parity
    int16_t gnss_baro_diff = 0;    // feet
    uint8_t source_class = 0;      // 0 (best) .. 7
    uint8_t odd_age = 0, even_age = 0;  // 25 once a frame of that parity is stored
    uint32_t odd_time = 0, even_time = 0;  // device ticks (10 ms) when each stored frame arrived
    uint32_t position_time = 0;    // device ticks of the last position decode
    int32_t proposed_latitude = 0, proposed_longitude = 0;  // degrees x 1e7, see ADSB_PROPOSED_POSITION
    uint32_t proposed_time = 0;    // device ticks of the frame that proposed it
    bool proposed_odd = false;     // that frame's parity
    uint16_t valid = 0;            // ADSB_... bits
    uint8_t emergency = 0;         // emergency/priority status, 3 bits
    uint8_t alt_is_gnss = 0;       // altitude from a GNSS-height position message
    uint8_t emitter_category = 0;  // GDL90 emitter category
    uint8_t air_ground = ADSB_AIRBORNE;
    uint8_t freshness = 0;         // 0 = free record
    char callsign[8] = {};         // 8 characters, blank padded, no terminator
};

// Clears the track table (start-up, tests).
void adsb_decoder_init();

// Applies one Mode S frame (7 or 14 bytes) to the track table. Returns the
// track it was applied to, or nullptr when the frame is not a valid extended
// squitter (length, parity, format, address) or no record can be had.
// Frames are timed by the device tick counter, which the host's frame tick
// advances; the link module's receive time stamp is not used.
const AdsbTrack* adsb_apply_frame(const uint8_t* frame, size_t length, uint32_t timestamp);

// The track with this address, or nullptr.
const AdsbTrack* adsb_find_track(uint32_t address);
// Read-only view of the whole table.
const std::array<AdsbTrack, ADSB_TRACK_COUNT>& adsb_tracks();

// Gillham (Mode C) altitude of the 11 data bits of a 12-bit altitude field
// with Q = 0 (bit layout C1 A1 C2 A2 C4 A4 B1 Q B2 D2 B4 D4). Returns false
// for an undecodable code.
bool adsb_gillham_altitude(uint32_t field12, int32_t* feet);
