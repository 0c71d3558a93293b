#include "flightdata/track_stabilisation.h"

namespace {

TrackStabilisation s_track;

}  // namespace

void track_stabilisation_init() { s_track = TrackStabilisation{}; }

// The last headings stay, so the next frame counts only the turn made since the display's previous
// one.
void turn_since_fix_clear() {
    s_track.turn_since_fix = 0.0f;
    s_track.tape_turn_since_fix = 0.0f;
}

void traffic_turn_since_fix_clear() { s_track.traffic_turn_since_fix = 0.0f; }

const TrackStabilisation& track_stabilisation() { return s_track; }

void track_stabilisation_add(float heading_page_deg, float tape_deg, float traffic_deg) {
    s_track.turn_since_fix += heading_page_deg;
    s_track.tape_turn_since_fix += tape_deg;
    s_track.traffic_turn_since_fix += traffic_deg;
}
