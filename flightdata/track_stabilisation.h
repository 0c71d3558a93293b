// The track-stabilisation accumulators of the heading page, the heading tape
// and the traffic page: how far the aircraft has turned (gyro) since the last
// GPS track. The pages add to them each frame; a new track from the serial
// GPS or the link clears them. Kept apart from the pages so the data modules
// that clear them need not know a page.
#pragma once

struct TrackStabilisation {
    float turn_since_fix = 0.0f;          // heading page, degrees
    float tape_turn_since_fix = 0.0f;     // heading tape, degrees
    float traffic_turn_since_fix = 0.0f;  // traffic page, degrees
};

void track_stabilisation_init();
// A new serial GPS track: the heading page's and the heading tape's turns.
void turn_since_fix_clear();
// A new link ownship track: the traffic page's turn.
void traffic_turn_since_fix_clear();
const TrackStabilisation& track_stabilisation();
void track_stabilisation_add(float heading_page_deg, float tape_deg, float traffic_deg);
