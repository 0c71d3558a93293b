// The link's status as the traffic page shows it: whether link frames arrive
// at all, and what the link module's ownship report gives (no position, a
// position, a position with an altitude). Worked out once a second from the
// traffic store's ownship and a count of the seconds without a frame.
#pragma once

#include <cstdint>

struct LinkStatus {
    uint16_t silence_count = 0;  // seconds without a complete link frame
    uint8_t status = 0;          // 0 no link, 1 no ownship position, 2 position, 3 position + altitude
};

// No link: status 0, nothing counted.
void link_status_init();

// Once-per-second service after the traffic store's aging, called in this
// order with 13 and 5: the ownship's validity (no report for 13 s makes it
// invalid) and the status from it, then the silence count (5 s without a
// frame is no link).
void ownship_status_tick(int limit);
void link_silence_tick(int limit);
// Every complete link frame, whatever its CRC: the link is not silent.
void link_silence_reset();

uint8_t link_status();
// Read-only view (the silence count).
const LinkStatus& link_status_state();
