// A GPS receiver on a serial port (a USB GPS mouse, a navigator's RS-232
// output): opened non-blocking, raw 8N1 at the given rate, read a bounded
// number of bytes per tick. A port that cannot be opened, or that vanishes
// (unplugged), gets one report; the port is tried again every
// SERIAL_GPS_RETRY_MS, so a receiver plugged back in is picked up. A path
// that is not a serial device is reported once and not tried again.
#pragma once

#include <cstdint>
#include <string>

#include "host/gps_sources/gps_byte_sink.h"

constexpr uint32_t SERIAL_GPS_DEFAULT_BAUD = 4800;
constexpr uint64_t SERIAL_GPS_RETRY_MS = 3000;

// The line rates the port can be set to.
bool serial_gps_baud_supported(uint32_t baud);

// The first attempt happens at the first poll.
void serial_gps_start(const std::string& path, uint32_t baud);
void serial_gps_poll(uint64_t now_ms, GpsByteSink& sink);
void serial_gps_stop();
bool serial_gps_open();
uint64_t serial_gps_bytes();  // read so far
