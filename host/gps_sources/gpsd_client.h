// A client of the gpsd daemon over TCP: it asks for the receivers' raw NMEA
// sentences (?WATCH={"enable":true,"nmea":true};) and hands them on with
// their CR LF, as a serial port would carry them. Everything is
// non-blocking: a connection attempt is followed up on later ticks, and one
// tick reads a bounded number of bytes. A daemon that is not there, goes away
// or restarts gets one report each time and a new attempt every
// GPSD_RETRY_MS; the client reconnects by itself.
#pragma once

#include <cstdint>

#include "host/gps_sources/gps_byte_sink.h"

constexpr uint16_t GPSD_DEFAULT_PORT = 2947;
constexpr uint64_t GPSD_RETRY_MS = 3000;
constexpr uint64_t GPSD_CONNECT_TIMEOUT_MS = 3000;
constexpr size_t GPSD_READ_PER_TICK = 4096;  // bytes; far more than a receiver sends in 20 ms

struct GpsdClientStats {
    uint64_t connections = 0;    // established
    uint64_t sentences = 0;      // handed on
    uint64_t dropped = 0;        // sentences with no room left this tick
    uint64_t junk_lines = 0;     // neither a sentence nor a gpsd object
};

// addr: IPv4 in host byte order. The first attempt happens at the first poll.
void gpsd_client_start(uint32_t addr, uint16_t port);
void gpsd_client_poll(uint64_t now_ms, GpsByteSink& sink);
void gpsd_client_stop();
bool gpsd_client_connected();
GpsdClientStats gpsd_client_stats();
