/*
 * Keeps the set bug and a smoothed copy that moves only when read.
 */
#include "flightdata/heading_bug.h"

#include "device/param_store.h"
#include "util/vec_math.h"

static HeadingBug s_bug;


void heading_bug_init()
{
    s_bug = HeadingBug{};
    s_bug.bug_deg = wrap360(static_cast<float>(param_get(PARAM_HDG_BUG)));
    s_bug.bug_smoothed = s_bug.bug_deg;
}

float heading_bug_deg() { return s_bug.bug_deg; }

void heading_bug_set_deg(float deg) { s_bug.bug_deg = wrap360(deg); }

float heading_bug_smoothed_read()
{
    // wrap180 takes the short way across north: from 350 to 10 is +20, so this read gives 0.
    s_bug.bug_smoothed = wrap360(s_bug.bug_smoothed + 0.5f * wrap180(s_bug.bug_deg - s_bug.bug_smoothed));
    return s_bug.bug_smoothed;
}
