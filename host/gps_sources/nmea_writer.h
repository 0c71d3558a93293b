// NMEA 0183 sentences as a GPS receiver writes them: $GPRMC (recommended
// minimum: time, status, position, speed, true track, variation) and $GPGGA
// (fix and altitude), each with its "*hh" checksum and CR LF. Used where the
// simulator has to play a GPS itself: the position of a flight simulator fed
// to the serial GPS input, and the test senders.
#pragma once

#include <cstddef>

struct NmeaFix {
    double utc_s = 0.0;        // seconds since midnight UTC
    double lat = 0.0;          // degrees, north positive
    double lon = 0.0;          // degrees, east positive
    double speed_kt = 0.0;
    double track_true = 0.0;   // degrees
    bool has_track = true;
    double magvar = 0.0;       // degrees, east positive (magnetic = true - variation)
    bool has_magvar = false;
    double alt_ft = 0.0;       // above sea level
    const char* date = "180925";  // ddmmyy
};

constexpr size_t NMEA_SENTENCE_MAX = 96;  // with CR LF and the NUL

// "$<body>*hh\r\n" into out; returns its length (0 when it does not fit).
size_t nmea_sentence(const char* body, char* out, size_t cap);
// ddmm.mmmm,N / dddmm.mmmm,E into out (at least 16 bytes).
void nmea_angle(double deg, int degree_digits, char positive, char negative, char* out, size_t cap);
// hhmmss.00 into out (at least 10 bytes).
void nmea_time(double utc_s, char* out, size_t cap);

size_t nmea_rmc(const NmeaFix& fix, char* out, size_t cap);
size_t nmea_gga(const NmeaFix& fix, char* out, size_t cap);
