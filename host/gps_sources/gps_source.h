// The GPS of the run, chosen on the command line: a gpsd daemon, a receiver on
// a serial port, a recorded NMEA log, or the position of the flight simulator
// that drives the sensors (host/gps_sources/flight_nmea). Its bytes reach the instrument as on
// serial port 1: through the GPS store's port reader, read by gps_nav_task in
// the input mode that "SERIAL 1" sets. Nothing in the instrument knows where
// they come from.
//
// Each frame tick moves a bounded number of bytes from the source into a
// fixed queue; gps_nav_task takes them from there. While the input mode is
// not a serial GPS input (the settings say so), the bytes are read and thrown
// away, as a port nobody listens to would.
#pragma once

#include <cstdint>
#include <string>

enum class GpsSourceKind : uint8_t { None, Gpsd, Serial, File, FlightData };

struct GpsSourceSettings {
    GpsSourceKind kind = GpsSourceKind::None;
    uint32_t gpsd_addr = 0x7F000001;  // IPv4, host byte order
    uint16_t gpsd_port = 2947;
    std::string path;                 // the serial device or the log file
    uint32_t baud = 0;                // serial: 0 for the rate "SERIAL 1" sets
};

constexpr size_t GPS_QUEUE_BYTES = 8192;
constexpr size_t GPS_BYTES_PER_TICK = 2048;  // taken from the source in one frame tick

// The values of --gps (gpsd[:HOST[:PORT]] or DEVICE[:BAUD]) and --gps-file
// FILE; either may be null. At most one of them. False with a readable reason.
bool gps_source_parse(const char* gps, const char* gps_file, GpsSourceSettings* out, std::string* error);

// Opens the source for the run and sets the GPS input from "GPS NAV SRC" and
// "SERIAL 1" (the parameters must be loaded): when "GPS NAV SRC" is "NONE"
// the run reads "SERIAL 1", without storing it. Says so, or which setting
// stops the GPS from being read, once. False only for a log that cannot be
// read (reason in *error); a gpsd or a port that is not there is retried.
bool gps_source_open(const GpsSourceSettings& settings, uint64_t now_ms, std::string* error);
// Each frame tick, before gps_nav_task.
void gps_source_poll(uint64_t now_ms);
// Each second tick, after gps_nav_tick: reports a position gained or lost.
void gps_source_second_tick(uint64_t now_ms);
void gps_source_close();
GpsSourceKind gps_source_kind();
uint64_t gps_source_bytes_fed();  // handed to the instrument so far
