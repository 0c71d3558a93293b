/*
 * Holds one fix; references handed out see later stores.
 */
#include "link/link_gps_fix.h"

static LinkGpsFix s_fix;

void link_gps_fix_reset() { s_fix = LinkGpsFix{}; }

const LinkGpsFix& link_gps_fix() { return s_fix; }

void link_gps_fix_store(const LinkGpsFix& fix) { s_fix = fix; }
