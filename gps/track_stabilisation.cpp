#include "gps/track_stabilisation.h"

#include "util/vec_math.h"

namespace {

TrackStabilisation s_track;

bool known(TrackStabiliser d) { return d >= 0 && d < TRACK_STABILISERS; }

float& turn_of(TrackStabiliser d)
{
    switch (d) {
    case STAB_HEADING_TAPE:
        return s_track.tape_turn_since_fix;
    case STAB_TRAFFIC:
        return s_track.traffic_turn_since_fix;
    default:
        return s_track.turn_since_fix;
    }
}

// A turn is kept within half a circle either way.
float turn_reduced(float turn)
{
    while (turn > 180.0f)
        turn -= 360.0f;
    while (turn < -180.0f)
        turn += 360.0f;
    return turn;
}

}  // namespace

void track_stabilisation_init() { s_track = TrackStabilisation{}; }

void turn_since_fix_clear() {
    s_track.turn_since_fix = 0.0f;
    s_track.tape_turn_since_fix = 0.0f;
}

void traffic_turn_since_fix_clear() { s_track.traffic_turn_since_fix = 0.0f; }

const TrackStabilisation& track_stabilisation() { return s_track; }

void track_stabilise_frame_start()
{
    for (int d = 0; d < TRACK_STABILISERS; ++d) {
        s_track.running[d] = s_track.this_frame[d];
        s_track.this_frame[d] = false;
    }
}

float track_stabilise(TrackStabiliser display, float track_deg, float device_heading_deg)
{
    if (!known(display))
        return wrap360(track_deg);
    // The directional gyro's heading is not kept within a circle (DG ADJ
    // adds to it without bound), so it is reduced before it is compared.
    const float heading = wrap360(device_heading_deg);
    float& turn = turn_of(display);
    if (!s_track.running[display]) {
        s_track.running[display] = true;
        s_track.last_heading[display] = heading;
        turn = 0.0f;
    }
    s_track.this_frame[display] = true;
    turn = turn_reduced(turn + wrap360(heading - s_track.last_heading[display]));
    s_track.last_heading[display] = heading;
    return wrap360(track_deg + turn);
}

void track_stabilise_stop(TrackStabiliser display)
{
    if (known(display)) {
        s_track.running[display] = false;
        s_track.this_frame[display] = false;
    }
}
