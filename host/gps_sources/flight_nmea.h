// The GPS a flight simulator makes: once a second, while its position is
// fresh, $GPGGA and $GPRMC from the simulator's latitude, longitude,
// altitude, ground track and speed, with the variation between its true and
// magnetic headings. They reach the instrument through the serial GPS input
// like a real receiver's sentences. The time of day is 12:00:00 UTC plus the
// run's clock, so a headless run replays the same sentences.
#pragma once

#include <cstdint>

#include "host/gps_sources/gps_byte_sink.h"

constexpr uint64_t FLIGHT_NMEA_PERIOD_MS = 1000;

void flight_nmea_start(uint64_t now_ms);
// Hands over the sentences of a second that has come round.
void flight_nmea_poll(uint64_t now_ms, GpsByteSink& sink);
uint64_t flight_nmea_epochs();  // seconds sent so far
