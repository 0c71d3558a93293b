// NMEA 0183 sentences of a flight state, as a panel GPS navigator with an
// active waypoint sends them once a second: $GPRMC (position, speed, true
// track, variation), $GPGGA (fix and altitude) and $GPRMB (route to the
// active waypoint). Each comes with its checksum and without a line end.
#pragma once

#include <string>
#include <vector>

#include "tools/flight_sender/flight_script.h"

namespace flight {

// The active waypoint of the scripted flight.
struct Waypoint {
    const char* id = "SPY";
    double lat = 52.5400;
    double lon = 4.8540;
};

// "$...*hh" around the body (the characters between '$' and '*').
std::string nmea_sentence(const std::string& body);

// The sentences of one second at state s; utc_s is the time of day.
std::vector<std::string> nmea_epoch(const FlightState& s, double utc_s, const Waypoint& wpt = Waypoint{});

}  // namespace flight
