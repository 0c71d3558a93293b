// The 1090 MHz decoder on untrusted frames. Random bytes almost never pass the
// Mode S parity, so the input is a list of records: an operation byte, then
// either a 14-byte frame (its parity made correct when bit 1 of the operation
// is set, so the fuzzer reaches the message decoders) or a link GPS message
// that moves the reference position and fix type. The operation's top five
// bits move the device tick counter on by that many quarter seconds first, so
// frame pairs and own positions age. Every record must stay inside the table
// and every decoded value inside its range; no track carries a position older
// than the longest reference time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "link/modes_parity.h"
#include "traffic/traffic_store.h"

namespace {

void check_track(const AdsbTrack& t) {
    if (t.valid & ADSB_POSITION) {
        if (t.latitude < -900000000 || t.latitude > 900000000) std::abort();
        if (t.longitude < -1800000000 || t.longitude > 1800000000) std::abort();
    }
    if ((t.valid & ADSB_TRACK) && t.track > 36000) std::abort();
    if (t.source_class > 7 || t.emitter_category > 21 || t.emergency > 7 || t.air_ground > 2) std::abort();
    if (t.freshness != 0 && t.freshness != ADSB_FRESH) std::abort();
}

// A track just applied carries no position older than 50 s (the surface limit).
void check_position_age(const AdsbTrack& t) {
    if ((t.valid & ADSB_POSITION) && dev_ticks() - t.position_time > 5000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    adsb_decoder_init();
    report_decoder_init();
    traffic_store_init();
    dev_init();
    size_t pos = 0;
    while (pos < size) {
        const uint8_t op = data[pos++];
        dev_tick_advance(uint32_t(op >> 3) * 25);
        if ((op & 1) == 0) {
            uint8_t frame[14] = {};
            const size_t n = size - pos < 14 ? size - pos : 14;
            std::memcpy(frame, data + pos, n);
            pos += n;
            if (op & 2) {
                const uint32_t p = modes_parity(frame, 14);
                frame[11] = uint8_t(p >> 16);
                frame[12] = uint8_t(p >> 8);
                frame[13] = uint8_t(p);
            }
            const size_t len = (op & 4) ? 7 : 14;
            const AdsbTrack* t = adsb_apply_frame(frame, len, op);
            if (t) {
                if (t < adsb_tracks().data() || t >= adsb_tracks().data() + ADSB_TRACK_COUNT) std::abort();
                check_track(*t);
                check_position_age(*t);
            }
        } else {
            uint8_t msg[GDL90_LINK_GPS_LEN] = {GDL90_ID_LINK_GPS};
            const size_t n = size - pos < 16 ? size - pos : 16;
            std::memcpy(msg + 1, data + pos, n);  // fix type, satellites, time, latitude, longitude
            pos += n;
            TrafficRecord r;
            report_decode(msg, sizeof msg, &r);
        }
    }
    for (const AdsbTrack& t : adsb_tracks()) check_track(t);
    return 0;
}
