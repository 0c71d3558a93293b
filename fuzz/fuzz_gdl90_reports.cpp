// The report decoder and the traffic store on untrusted messages. The input
// is a list of messages (a length byte, then that many bytes); the first
// byte of each picks one of the decoded identifiers, so every decoder path is
// reached. Each decoded target goes through the store's receive flow (find,
// merge or insert), ownship reports and GPS messages into the ownship, with an
// aging tick now and then. The store's lists must stay consistent and no
// decoded value may leave its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "link/link_status.h"
#include "traffic/traffic_store.h"

namespace {

void check_store() {
    if (!traffic_store_consistent()) std::abort();
}

// fresh: straight from the decoder, where a missing position is 0x7FFFFFFF.
void check_record(const TrafficRecord& r, bool fresh) {
    if ((r.valid_flags & TRF_TRACK) && (r.track_deg < 0 || r.track_deg > 360)) std::abort();
    if ((r.valid_flags & TRF_MAG_TRACK) && (r.mag_track_deg < 0 || r.mag_track_deg > 360)) std::abort();
    if (r.valid_flags & TRF_POSITION) {
        if (r.latitude == TRAFFIC_NO_POSITION || r.longitude == TRAFFIC_NO_POSITION) std::abort();
    } else if (fresh && (r.latitude != TRAFFIC_NO_POSITION || r.longitude != TRAFFIC_NO_POSITION)) {
        std::abort();
    }
    if ((r.valid_flags & TRF_CALLSIGN) && r.callsign[0] == '\0') std::abort();
}

const uint8_t kIds[] = {GDL90_ID_OWNSHIP, GDL90_ID_TRAFFIC, GDL90_ID_1090_BASIC, GDL90_ID_1090_LONG,
                        GDL90_ID_LINK_GPS, GDL90_ID_1090_LONG, GDL90_ID_TRAFFIC, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    traffic_store_init();
    link_status_init();
    report_decoder_init();
    adsb_decoder_init();
    uint8_t msg[64];
    size_t pos = 0;
    while (pos < size) {
        const size_t len = data[pos++] % sizeof msg;
        const size_t n = len < size - pos ? len : size - pos;
        std::memset(msg, 0xA5, sizeof msg);  // stale bytes behind a short message
        std::memcpy(msg, data + pos, n);
        pos += n;
        if (n > 0) msg[0] = kIds[msg[0] & 7] ? kIds[msg[0] & 7] : msg[0];

        TrafficRecord fresh;
        const bool ok = report_decode(msg, n, &fresh);
        if (ok != (fresh.valid_flags != 0)) std::abort();
        if (!ok) continue;
        check_record(fresh, true);
        if (msg[0] == GDL90_ID_OWNSHIP) {
            ownship_set(fresh);
        } else if (msg[0] == GDL90_ID_LINK_GPS) {
            ownship_merge(fresh);
        } else if (TrafficRecord* rec = traffic_alloc()) {
            std::memcpy(rec->callsign, fresh.callsign, 8);
            rec->valid_flags = fresh.valid_flags;
            rec->address = fresh.address;
            rec->latitude = fresh.latitude;
            rec->longitude = fresh.longitude;
            rec->report_source = fresh.report_source;
            if (TrafficRecord* existing = traffic_find_by_address(rec->address)) {
                traffic_merge(existing, rec);
            } else {
                traffic_insert(rec);
            }
        }
        if (n > 0 && (msg[n - 1] & 0x1F) == 0) {
            traffic_age_tick(13);
            ownship_status_tick(13);
            link_silence_tick(5);
        }
        check_store();
        for (const TrafficRecord* r = traffic_first(); r; r = traffic_next(r)) {
            check_record(*r, false);
            if (!std::isnan(r->distance_nm) && !(r->distance_nm >= 0.0f && r->distance_nm < 10808.0f)) std::abort();
        }
    }
    return 0;
}
