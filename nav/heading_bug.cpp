#include "nav/heading_bug.h"

#include "device/param_store.h"

static HeadingBug s_bug;

namespace {

float wrap180(float a)
{
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    return a;
}

float wrap360(float a)
{
    while (a >= 360.0f)
        a -= 360.0f;
    while (a < 0.0f)
        a += 360.0f;
    return a;
}

} // namespace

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
    s_bug.bug_smoothed = wrap360(s_bug.bug_smoothed + 0.5f * wrap180(s_bug.bug_deg - s_bug.bug_smoothed));
    return s_bug.bug_smoothed;
}
