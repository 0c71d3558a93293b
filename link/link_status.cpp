#include "link/link_status.h"

#include "traffic/traffic_store.h"

static LinkStatus s_link_status;

void link_status_init() { s_link_status = LinkStatus{}; }

void ownship_status_tick(int limit) {
    if (traffic_ownship_expire(limit)) {
        const TrafficRecord& own = ownship();
        if (own.valid_flags & TRF_POSITION) {
            const uint32_t any_alt = TRF_OWN_BARO_ALT | TRF_PRESSURE_ALT | TRF_GEO_ALT;
            s_link_status.status = (own.valid_flags & any_alt) ? 3 : 2;
        } else if (own.age > 4) {
            // A report without a position counts as one only after 4 s.
            s_link_status.status = 1;
        }
    } else {
        s_link_status.status = 1;
    }
}

void link_silence_tick(int limit) {
    if (s_link_status.silence_count < limit) ++s_link_status.silence_count;
    if (s_link_status.silence_count >= limit) s_link_status.status = 0;
}

void link_silence_reset() { s_link_status.silence_count = 0; }

uint8_t link_status() { return s_link_status.status; }

const LinkStatus& link_status_state() { return s_link_status; }
