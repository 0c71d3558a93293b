// Track stabilisation: between two GPS fixes a display that shows the GPS
// track adds how far the gyro says the aircraft has turned since the last
// fix, so the track follows a turn at once instead of a second later. Each
// display that does so (heading page, heading tape, traffic page) keeps its
// own accumulator; a new track from the serial GPS or the link clears it.
// Kept with the GPS store, below the pages and the link, so the data modules
// that clear them (the GPS store, the link's ownship and GPS) need not know
// a page.
#pragma once

#include <cstdint>

enum TrackStabiliser : int32_t {
    STAB_HEADING_PAGE = 0,
    STAB_HEADING_TAPE = 1,
    STAB_TRAFFIC = 2,
};
constexpr int TRACK_STABILISERS = 3;

struct TrackStabilisation {
    float turn_since_fix = 0.0f;          // heading page, degrees, -180..180
    float tape_turn_since_fix = 0.0f;     // heading tape, degrees
    float traffic_turn_since_fix = 0.0f;  // traffic page, degrees
    // Device heading at each display's previous stabilised frame, and
    // whether that display stabilised its previous frame at all: a display
    // that starts (or starts again) seeds its heading and counts from 0.
    float last_heading[TRACK_STABILISERS] = {};
    bool running[TRACK_STABILISERS] = {};
    // Whether each display has stabilised in the frame being drawn. A
    // display that is simply not drawn (another page, another layout) never
    // calls track_stabilise_stop, so the frame start takes this over.
    bool this_frame[TRACK_STABILISERS] = {};
};

void track_stabilisation_init();
// A new serial GPS track: the heading page's and the heading tape's turns.
void turn_since_fix_clear();
// A new link ownship track: the traffic page's turn.
void traffic_turn_since_fix_clear();
const TrackStabilisation& track_stabilisation();

// The start of every rendered frame: a display that did not stabilise in
// the frame before starts afresh, so a turn (or a DG ADJ) made while it was
// off the screen is not added when it comes back.
void track_stabilise_frame_start();

// One frame of a display showing a stabilised track: adds the device
// heading's change since that display's previous frame to its turn (kept
// in -180..180) and returns the track plus the turn, in [0, 360). On the
// first frame after a start or a stop the heading is only taken as the
// starting point and the turn is 0.
float track_stabilise(TrackStabiliser display, float track_deg, float device_heading_deg);
// The display shows no stabilised track this frame (stabilisation off, no
// valid track, the demonstration route, another source): the next
// track_stabilise starts afresh.
void track_stabilise_stop(TrackStabiliser display);
