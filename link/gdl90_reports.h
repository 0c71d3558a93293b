// Decoding of received GDL90 reports into a TrafficRecord: ownship (10) and
// traffic (20) reports, raw 1090 MHz frames (32, 33) and the link module's GPS
// message (39), with the ground-speed hysteresis of the ownship track and the
// link GPS fix that the 1090 MHz decoder uses as its reference position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/link_gps_fix.h"  // the fix message 39 leaves for the 1090 MHz decoder
#include "traffic/traffic_store.h"

// Message identifiers decoded here.
enum : uint8_t {
    GDL90_ID_OWNSHIP = 10,
    GDL90_ID_TRAFFIC = 20,
    GDL90_ID_1090_BASIC = 32,
    GDL90_ID_1090_LONG = 33,
    GDL90_ID_LINK_GPS = 39,
};

// Shortest message (identifier through CRC) each identifier's fixed layout needs.
constexpr size_t GDL90_REPORT_LEN = 30;      // 10 and 20
constexpr size_t GDL90_LINK_GPS_LEN = 45;    // 39
constexpr size_t GDL90_1090_BASIC_LEN = 13;  // 32: id, 3-byte time stamp, 7-byte frame, CRC
constexpr size_t GDL90_1090_LONG_LEN = 20;   // 33: id, 3-byte time stamp, 14-byte frame, CRC
// Minimum length for an identifier, 0 for identifiers not decoded here.
size_t report_min_length(uint8_t id);

// Resets the ownship hysteresis and the link GPS fix (start-up, tests).
void report_decoder_init();

// Decodes message[0..length) (identifier first, CRC included in length) into
// the decoder part of record. Returns true when at least one valid bit is set.
// A message shorter than report_min_length of its identifier decodes nothing.
// Identifiers 32 and 33 apply the frame to the 1090 MHz track table (once per call).
bool report_decode(const uint8_t* message, size_t length, TrafficRecord* record);

// The ownship ground-speed hysteresis (shared by identifiers 10 and 39).
bool report_ownship_moving();
