// A scripted flight for the test senders: a light aircraft flying a fixed
// sequence of manoeuvres (straight and level, a 30-degree right bank turn
// through north, a climb, a left turn back through north, a descent), again
// and again. The state is integrated in fixed 20 ms steps from the start, so
// the same time gives the same state on every run.
#pragma once

#include <cstdint>

namespace flight {

// An angle in degrees brought into [0, 360).
double wrap360(double deg);

struct FlightState {
    double t = 0.0;              // seconds since the start
    double lat = 52.30;          // degrees, north positive
    double lon = 4.76;           // degrees, east positive
    double alt_ft = 3000.0;      // pressure altitude
    double heading_true = 300.0; // degrees
    double magvar = 2.0;         // degrees, east positive: magnetic = true - magvar
    double ias_kt = 110.0;
    double tas_kt = 115.0;
    double gs_kt = 115.0;        // no wind: the track is the heading
    double roll = 0.0;           // degrees, right wing down positive
    double pitch = 2.0;          // degrees, nose up positive
    double vs_fpm = 0.0;
    double load_factor = 1.0;    // g
    double slip = 0.0;           // the ball's share of the way to the tube's end, right positive (coordinated: 0)
    double aoa = 4.0;            // degrees
    double oat_c = 9.0;
    double baro_inhg = 29.92;

    double heading_mag() const;
};

// The length of one round of the script.
constexpr double SCRIPT_ROUND_S = 110.0;

// The state at time t (seconds, t >= 0), integrated from the start.
class FlightScript {
public:
    FlightScript();
    // Advances to time t (never backwards) and returns the state there.
    const FlightState& at(double t);

private:
    void step();
    FlightState s_;
};

}  // namespace flight
