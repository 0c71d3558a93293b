#include "traffic/traffic_store.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "util/bit_cast.h"
#include "util/trig.h"

namespace {

// The "unknown distance" value: a quiet NaN, bit pattern 0xFFC00000.
const float kNoDistance = bit_cast_of<float>(0xFFC00000u);

constexpr float kEarthRadiusM = 6371008.0f;
constexpr float kMetresPerNm = 1852.0f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

static TrafficStore s_store;

// ---------------------------------------------------------------------------
// Records

void traffic_clear_decoder_part(TrafficRecord* rec) {
    if (!rec) return;
    rec->valid_flags = 0;
    rec->gps_time = 0;
    rec->latitude = TRAFFIC_NO_POSITION;
    rec->longitude = TRAFFIC_NO_POSITION;
    rec->geo_altitude_ft = 0;
    rec->pressure_altitude_ft = 0;
    rec->own_baro_altitude_ft = TRAFFIC_NO_ALTITUDE;
    rec->track_deg = 0;
    rec->mag_track_deg = 0;
    rec->ground_speed_kt = 0;
    rec->vertical_speed_fpm = 0;
    rec->address = 0;
    rec->address_type = 0;
    rec->emitter_category = 0;
    rec->emergency_code = 0;
    rec->alert_status = 0;
    rec->airborne = 0;
    rec->extrapolated = 0;
    rec->report_source = 0;
    rec->gps_fix = 0;
    rec->gps_fix_aux = 0;
    std::memset(rec->callsign, 0, sizeof rec->callsign);
}

static void copy_decoder_part(TrafficRecord* dst, const TrafficRecord& src) {
    dst->valid_flags = src.valid_flags;
    dst->gps_time = src.gps_time;
    dst->latitude = src.latitude;
    dst->longitude = src.longitude;
    dst->geo_altitude_ft = src.geo_altitude_ft;
    dst->pressure_altitude_ft = src.pressure_altitude_ft;
    dst->own_baro_altitude_ft = src.own_baro_altitude_ft;
    dst->track_deg = src.track_deg;
    dst->mag_track_deg = src.mag_track_deg;
    dst->ground_speed_kt = src.ground_speed_kt;
    dst->vertical_speed_fpm = src.vertical_speed_fpm;
    dst->address = src.address;
    dst->address_type = src.address_type;
    dst->emitter_category = src.emitter_category;
    dst->emergency_code = src.emergency_code;
    dst->alert_status = src.alert_status;
    dst->airborne = src.airborne;
    dst->extrapolated = src.extrapolated;
    dst->report_source = src.report_source;
    dst->gps_fix = src.gps_fix;
    dst->gps_fix_aux = src.gps_fix_aux;
    std::memcpy(dst->callsign, src.callsign, sizeof dst->callsign);
}

void traffic_callsign_text(const TrafficRecord& rec, char (&out)[9]) {
    std::memcpy(out, rec.callsign, 8);
    out[8] = '\0';
}

// Index of a record of the pool, or -1 for any other pointer (the ownship, a
// local record): list operations only ever touch pool records.
static int pool_index(const TrafficRecord* rec) {
    if (!rec) return -1;
    const TrafficRecord* base = s_store.targets.data();
    if (rec < base || rec >= base + TRAFFIC_POOL_SIZE) return -1;
    return static_cast<int>(rec - base);
}

static TrafficRecord* at(uint8_t index) {
    return index < TRAFFIC_POOL_SIZE ? &s_store.targets[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Address index

namespace {

constexpr size_t kSlotMask = TRAFFIC_ADDRESS_SLOTS - 1;

// Multiplicative hashing: the 24-bit addresses of one area share their high
// bits, the product spreads them over the slots.
size_t home_slot(uint32_t address) { return (address * 2654435761u) >> 23 & kSlotMask; }

void index_file(int idx) {
    TrafficAddressIndex& x = s_store.by_address;
    const uint32_t address = s_store.targets[static_cast<size_t>(idx)].address;
    x.filed_under[static_cast<size_t>(idx)] = address;
    size_t i = home_slot(address);
    while (x.slot[i] != TRAFFIC_NONE) i = (i + 1) & kSlotMask;
    x.slot[i] = static_cast<uint8_t>(idx);
}

// Takes the record out; the probe sequences of the records after it are
// closed up (backward shift), so that no lookup stops short.
void index_unfile(int idx) {
    TrafficAddressIndex& x = s_store.by_address;
    size_t i = home_slot(x.filed_under[static_cast<size_t>(idx)]);
    for (size_t n = 0; x.slot[i] != idx; ++n, i = (i + 1) & kSlotMask) {
        if (x.slot[i] == TRAFFIC_NONE || n == TRAFFIC_ADDRESS_SLOTS) return;  // not filed
    }
    for (size_t j = (i + 1) & kSlotMask; x.slot[j] != TRAFFIC_NONE; j = (j + 1) & kSlotMask) {
        const size_t home = home_slot(x.filed_under[x.slot[j]]);
        // The record in slot j may move to the hole at i unless its home lies
        // cyclically in (i, j].
        const bool home_between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!home_between) {
            x.slot[i] = x.slot[j];
            i = j;
        }
    }
    x.slot[i] = TRAFFIC_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pool and lists

// A pool record is in the active list when it is its head or has a newer one.
static bool in_active_list(int idx) {
    return s_store.active_head == idx || s_store.targets[static_cast<size_t>(idx)].prev != TRAFFIC_NONE;
}

void traffic_store_init() {
    const uint32_t changes = s_store.changes;
    s_store = TrafficStore{};
    s_store.changes = changes + 1;
    s_store.by_address.slot.fill(TRAFFIC_NONE);
    for (int i = 0; i < TRAFFIC_POOL_SIZE; ++i) {
        TrafficRecord& r = s_store.targets[i];
        r.index = static_cast<uint8_t>(i);
        r.prev = TRAFFIC_NONE;
        r.next = (i + 1 < TRAFFIC_POOL_SIZE) ? static_cast<uint8_t>(i + 1) : TRAFFIC_NONE;
        r.age = 0;
    }
    s_store.free_head = 0;
}

const TrafficStore& traffic_store() { return s_store; }
uint32_t traffic_store_changes() { return s_store.changes; }

TrafficRecord* traffic_alloc() {
    if (!at(s_store.free_head)) {
        // Pool full: make room by evicting the farthest target. Walking from the
        // newest to older records, a record replaces the candidate only when it
        // is strictly farther; NaN never compares greater, so a newest target
        // without a distance stays the candidate and is evicted itself.
        TrafficRecord* cand = at(s_store.active_head);
        for (TrafficRecord* r = cand ? traffic_next(cand) : nullptr; r; r = traffic_next(r)) {
            if (r->distance_nm > cand->distance_nm) cand = r;
        }
        if (cand) traffic_remove(cand);
    }
    TrafficRecord* rec = at(s_store.free_head);
    if (!rec) return nullptr;
    s_store.free_head = rec->next;
    rec->distance_nm = kNoDistance;
    rec->age = 0;
    rec->shown = 0;
    rec->prev = TRAFFIC_NONE;
    rec->next = TRAFFIC_NONE;
    return rec;
}

TrafficRecord* traffic_find_by_address(uint32_t addr) {
    const TrafficAddressIndex& x = s_store.by_address;
    TrafficRecord* found = nullptr;
    uint32_t newest = 0;
    for (size_t i = home_slot(addr), n = 0; x.slot[i] != TRAFFIC_NONE && n < TRAFFIC_ADDRESS_SLOTS;
         i = (i + 1) & kSlotMask, ++n) {
        const uint8_t idx = x.slot[i];
        if (x.filed_under[idx] == addr && (found == nullptr || x.inserted[idx] > newest)) {
            found = &s_store.targets[idx];
            newest = x.inserted[idx];
        }
    }
    return found;
}

static float distance_from_ownship(const TrafficRecord& rec) {
    return s_store.ownship_valid ? traffic_distance_nm(s_store.ownship, rec) : kNoDistance;
}

void traffic_insert(TrafficRecord* rec) {
    const int idx = pool_index(rec);
    if (idx < 0) return;
    rec->distance_nm = distance_from_ownship(*rec);
    rec->prev = TRAFFIC_NONE;
    rec->next = s_store.active_head;
    if (TrafficRecord* head = at(s_store.active_head)) {
        head->prev = static_cast<uint8_t>(idx);
    } else {
        s_store.active_tail = static_cast<uint8_t>(idx);
    }
    s_store.active_head = static_cast<uint8_t>(idx);
    ++s_store.active_count;
    s_store.by_address.inserted[static_cast<size_t>(idx)] = ++s_store.by_address.insertions;
    index_file(idx);
    ++s_store.changes;
}

void traffic_merge(TrafficRecord* existing, TrafficRecord* fresh) {
    if (!existing || !fresh || existing == fresh) return;
    bool copied = false;
    // Validity follows the latest report: each group's bit becomes the fresh
    // record's, and its value is copied when that bit is set.
    auto group = [&](uint32_t bit, auto copy) {
        if (fresh->valid_flags & bit) {
            existing->valid_flags |= bit;
            copy();
            copied = true;
        } else {
            existing->valid_flags &= ~bit;
        }
    };
    group(TRF_GPS_TIME, [&] { existing->gps_time = fresh->gps_time; });
    group(TRF_ADDRESS, [&] { existing->address = fresh->address; });
    group(TRF_POSITION, [&] {
        existing->latitude = fresh->latitude;
        existing->longitude = fresh->longitude;
    });
    group(TRF_PRESSURE_ALT, [&] { existing->pressure_altitude_ft = fresh->pressure_altitude_ft; });
    group(TRF_GEO_ALT, [&] { existing->geo_altitude_ft = fresh->geo_altitude_ft; });
    group(TRF_TRACK, [&] { existing->track_deg = fresh->track_deg; });
    group(TRF_GROUND_SPEED, [&] { existing->ground_speed_kt = fresh->ground_speed_kt; });
    group(TRF_CALLSIGN, [&] { std::memcpy(existing->callsign, fresh->callsign, sizeof existing->callsign); });
    group(TRF_VERTICAL_SPEED, [&] { existing->vertical_speed_fpm = fresh->vertical_speed_fpm; });
    group(TRF_ADDRESS_TYPE, [&] { existing->address_type = fresh->address_type; });
    group(TRF_EMITTER_CATEGORY, [&] { existing->emitter_category = fresh->emitter_category; });
    group(TRF_ALERT_STATUS, [&] { existing->alert_status = fresh->alert_status; });
    group(TRF_EMERGENCY, [&] { existing->emergency_code = fresh->emergency_code; });
    group(TRF_AIRBORNE, [&] { existing->airborne = fresh->airborne; });
    group(TRF_EXTRAPOLATED, [&] { existing->extrapolated = fresh->extrapolated; });
    if (copied) {
        existing->age = 0;
        existing->distance_nm = distance_from_ownship(*existing);
    }
    // Filed again under a new address (the receive path merges only records
    // of one address); it keeps its insertion number, as its place in the list.
    const int idx = pool_index(existing);
    if (idx >= 0 && in_active_list(idx) && s_store.by_address.filed_under[static_cast<size_t>(idx)] != existing->address) {
        index_unfile(idx);
        index_file(idx);
    }
    ++s_store.changes;
    traffic_release(fresh);
}

void traffic_release(TrafficRecord* rec) {
    const int idx = pool_index(rec);
    if (idx < 0) return;
    rec->prev = TRAFFIC_NONE;
    rec->next = s_store.free_head;
    s_store.free_head = static_cast<uint8_t>(idx);
}

void traffic_remove(TrafficRecord* rec) {
    const int idx = pool_index(rec);
    if (idx < 0) return;
    const bool in_list = in_active_list(idx);
    if (in_list) {
        index_unfile(idx);
        ++s_store.changes;
        if (TrafficRecord* p = at(rec->prev)) {
            p->next = rec->next;
        } else {
            s_store.active_head = rec->next;
        }
        if (TrafficRecord* n = at(rec->next)) {
            n->prev = rec->prev;
        } else {
            s_store.active_tail = rec->prev;
        }
        if (s_store.active_count > 0) --s_store.active_count;
    }
    traffic_release(rec);
}

// ---------------------------------------------------------------------------
// Once-per-second service

void traffic_age_tick(int limit) {
    if (s_store.ownship.age < limit) ++s_store.ownship.age;

    TrafficStats st{};
    double lat_sum = 0.0, lon_sum = 0.0;
    for (TrafficRecord* r = traffic_first(); r; r = traffic_next(r)) {
        if (r->age < UINT16_MAX) ++r->age;
        if (r->valid_flags & TRF_POSITION) {
            ++st.with_position;
            if (r->report_source == 1) {
                ++st.source_1;
            } else if (r->report_source == 0) {
                ++st.source_0;
            } else {
                ++st.source_other;
            }
            lat_sum += r->latitude * 1e-7;
            lon_sum += r->longitude * 1e-7;
        }
    }
    if (st.with_position > 0) {
        st.mean_latitude_deg = lat_sum / st.with_position;
        st.mean_longitude_deg = lon_sum / st.with_position;
    }
    s_store.stats = st;

    for (TrafficRecord* r = traffic_first(); r;) {
        TrafficRecord* older = traffic_next(r);
        if (r->age >= limit) traffic_remove(r);
        r = older;
    }
}

bool traffic_ownship_expire(int limit) {
    TrafficRecord& own = s_store.ownship;
    s_store.ownship_valid = own.age < limit;
    if (!s_store.ownship_valid && (own.valid_flags & ~TRF_OWN_BARO_ALT) != 0) {
        own.valid_flags &= TRF_OWN_BARO_ALT;
        ++s_store.changes;
    }
    return s_store.ownship_valid;
}

// ---------------------------------------------------------------------------
// Ownship

void ownship_set(const TrafficRecord& report) {
    TrafficRecord& own = s_store.ownship;
    const uint32_t baro_bit = own.valid_flags & TRF_OWN_BARO_ALT;
    const int32_t baro = own.own_baro_altitude_ft;
    copy_decoder_part(&own, report);
    own.valid_flags = (report.valid_flags & ~TRF_OWN_BARO_ALT) | baro_bit;
    if (baro_bit) own.own_baro_altitude_ft = baro;
    s_store.ownship_valid = true;
    own.age = 0;
    ++s_store.changes;
}

void ownship_merge(const TrafficRecord& report) {
    TrafficRecord& own = s_store.ownship;
    auto group = [&](uint32_t bit, auto copy) {
        if (report.valid_flags & bit) {
            own.valid_flags |= bit;
            copy();
        } else {
            own.valid_flags &= ~bit;
        }
    };
    group(TRF_GPS_TIME, [&] { own.gps_time = report.gps_time; });
    group(TRF_POSITION, [&] {
        own.latitude = report.latitude;
        own.longitude = report.longitude;
    });
    group(TRF_PRESSURE_ALT, [&] { own.pressure_altitude_ft = report.pressure_altitude_ft; });
    group(TRF_GEO_ALT, [&] { own.geo_altitude_ft = report.geo_altitude_ft; });
    group(TRF_TRACK, [&] { own.track_deg = report.track_deg; });
    group(TRF_MAG_TRACK, [&] { own.mag_track_deg = report.mag_track_deg; });
    group(TRF_GPS_FIX_AUX, [&] { own.gps_fix_aux = report.gps_fix_aux; });
    group(TRF_GPS_FIX, [&] { own.gps_fix = report.gps_fix; });
    // Distances follow the new ownship position, whether or not the ownship is
    // currently valid (an ownship without a position gives NaN).
    for (TrafficRecord* r = traffic_first(); r; r = traffic_next(r)) {
        r->distance_nm = traffic_distance_nm(own, *r);
    }
    own.age = 0;
    ++s_store.changes;
}

void ownship_own_altitude_update(bool valid, float feet) {
    TrafficRecord& own = s_store.ownship;
    const uint32_t bits_before = own.valid_flags;
    const int32_t feet_before = own.own_baro_altitude_ft;
    // The air data can be anything while a sensor is failing: a value that
    // does not fit the field counts as invalid rather than wrapping.
    if (valid && std::isfinite(feet) && std::fabs(feet) < 2.0e9f) {
        own.valid_flags |= TRF_OWN_BARO_ALT;
        own.own_baro_altitude_ft = static_cast<int32_t>(std::lround(feet));
    } else {
        own.valid_flags &= ~TRF_OWN_BARO_ALT;
        own.own_baro_altitude_ft = TRAFFIC_NO_ALTITUDE;
    }
    if (own.valid_flags != bits_before || own.own_baro_altitude_ft != feet_before) ++s_store.changes;
}

// ---------------------------------------------------------------------------
// Traversal

TrafficRecord* traffic_first() { return at(s_store.active_head); }

TrafficRecord* traffic_next(const TrafficRecord* rec) {
    return pool_index(rec) < 0 ? nullptr : at(rec->next);
}

TrafficRecord* traffic_first_shown(bool from_oldest) {
    TrafficRecord* r = at(from_oldest ? s_store.active_tail : s_store.active_head);
    while (r && !r->shown) r = at(from_oldest ? r->prev : r->next);
    return r;
}

TrafficRecord* traffic_next_shown(const TrafficRecord* rec, bool towards_newer) {
    if (pool_index(rec) < 0) return nullptr;
    TrafficRecord* r = at(towards_newer ? rec->prev : rec->next);
    while (r && !r->shown) r = at(towards_newer ? r->prev : r->next);
    return r;
}

// ---------------------------------------------------------------------------
// Altitudes and distances

int32_t traffic_altitude_of(const TrafficRecord* rec) {
    if (!rec) return TRAFFIC_NO_ALTITUDE;
    if (rec->valid_flags & TRF_GEO_ALT) return rec->geo_altitude_ft;
    if (rec->valid_flags & TRF_OWN_BARO_ALT) return rec->own_baro_altitude_ft;
    if (rec->valid_flags & TRF_PRESSURE_ALT) return rec->pressure_altitude_ft;
    return TRAFFIC_NO_ALTITUDE;
}

int32_t traffic_relative_altitude(const TrafficRecord* own, const TrafficRecord* target, int* kind) {
    struct Pair {
        uint32_t own_bit;
        uint32_t target_bit;
        int kind;
    };
    static const Pair kPairs[] = {
        {TRF_OWN_BARO_ALT, TRF_OWN_BARO_ALT, REL_ALT_OWN_BARO},
        {TRF_OWN_BARO_ALT, TRF_PRESSURE_ALT, REL_ALT_PRESSURE},
        {TRF_PRESSURE_ALT, TRF_PRESSURE_ALT, REL_ALT_PRESSURE},
        {TRF_PRESSURE_ALT, TRF_OWN_BARO_ALT, REL_ALT_PRESSURE},
        {TRF_GEO_ALT, TRF_GEO_ALT, REL_ALT_GEOMETRIC},
    };
    auto value = [](const TrafficRecord* r, uint32_t bit) -> int64_t {
        if (bit == TRF_OWN_BARO_ALT) return r->own_baro_altitude_ft;
        if (bit == TRF_PRESSURE_ALT) return r->pressure_altitude_ft;
        return r->geo_altitude_ft;
    };
    if (own && target) {
        for (const Pair& p : kPairs) {
            if ((own->valid_flags & p.own_bit) && (target->valid_flags & p.target_bit)) {
                int64_t d = value(target, p.target_bit) - value(own, p.own_bit);
                // INT_MAX means "none": keep a real difference just below it.
                if (d > INT_MAX - 1) d = INT_MAX - 1;
                if (d < INT_MIN) d = INT_MIN;
                if (kind) *kind = p.kind;
                return static_cast<int32_t>(d);
            }
        }
    }
    if (kind) *kind = REL_ALT_NONE;
    return TRAFFIC_NO_ALTITUDE;
}

float traffic_distance_between_nm(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
    if (lat1 == TRAFFIC_NO_POSITION || lon1 == TRAFFIC_NO_POSITION || lat2 == TRAFFIC_NO_POSITION ||
        lon2 == TRAFFIC_NO_POSITION) {
        return kNoDistance;
    }
    const float phi1 = static_cast<float>(lat1) / 1e7f * kDegToRad;
    const float phi2 = static_cast<float>(lat2) / 1e7f * kDegToRad;
    const float dphi = phi2 - phi1;
    const float dlam = (static_cast<float>(lon2) / 1e7f - static_cast<float>(lon1) / 1e7f) * kDegToRad;
    const float s1 = trig_sin(dphi * 0.5f);
    const float s2 = trig_sin(dlam * 0.5f);
    float a = s1 * s1 + trig_cos(phi1) * trig_cos(phi2) * s2 * s2;
    // Rounding can push the haversine term just outside 0..1 (antipodal points),
    // where the square root of 1 - a would be NaN.
    if (!(a >= 0.0f)) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    const float c = 2.0f * trig_atan2(std::sqrt(a), std::sqrt(1.0f - a));
    const float metres = std::round(kEarthRadiusM * c);  // 0 .. 2.0e7, fits unsigned
    return static_cast<float>(static_cast<uint32_t>(metres)) / kMetresPerNm;
}

static bool has_position(const TrafficRecord& r) {
    return (r.valid_flags & TRF_POSITION) && r.latitude != TRAFFIC_NO_POSITION &&
           r.longitude != TRAFFIC_NO_POSITION;
}

float traffic_distance_nm(const TrafficRecord& a, const TrafficRecord& b) {
    if (!has_position(a) || !has_position(b)) return kNoDistance;
    return traffic_distance_between_nm(a.latitude, a.longitude, b.latitude, b.longitude);
}

float traffic_east_offset_nm(const TrafficRecord& own, const TrafficRecord& target) {
    if (!has_position(own) || !has_position(target)) return kNoDistance;
    const float d = traffic_distance_between_nm(own.latitude, own.longitude, own.latitude, target.longitude);
    return target.longitude < own.longitude ? -d : d;
}

float traffic_north_offset_nm(const TrafficRecord& own, const TrafficRecord& target) {
    if (!has_position(own) || !has_position(target)) return kNoDistance;
    const float d =
        traffic_distance_between_nm(target.latitude, target.longitude, own.latitude, target.longitude);
    return target.latitude < own.latitude ? -d : d;
}

// ---------------------------------------------------------------------------
// Queries

bool ownship_valid() { return s_store.ownship_valid; }
const TrafficRecord& ownship() { return s_store.ownship; }
bool ownship_gps_3d() {
    return s_store.ownship_valid && (s_store.ownship.valid_flags & TRF_GPS_FIX) && s_store.ownship.gps_fix > 2;
}
const TrafficStats& traffic_stats() { return s_store.stats; }
void traffic_mean_position(double* lat_deg, double* lon_deg) {
    if (lat_deg) *lat_deg = s_store.stats.mean_latitude_deg;
    if (lon_deg) *lon_deg = s_store.stats.mean_longitude_deg;
}

bool traffic_store_consistent() {
    const TrafficStore& s = traffic_store();
    bool seen[TRAFFIC_POOL_SIZE] = {};
    int active = 0;
    uint8_t prev = TRAFFIC_NONE;
    for (uint8_t i = s.active_head; i != TRAFFIC_NONE; i = s.targets[i].next) {
        if (i >= TRAFFIC_POOL_SIZE || seen[i] || s.targets[i].prev != prev) return false;
        seen[i] = true;
        prev = i;
        ++active;
    }
    if (prev != s.active_tail || active != s.active_count) return false;
    int free_count = 0;
    for (uint8_t i = s.free_head; i != TRAFFIC_NONE; i = s.targets[i].next) {
        if (i >= TRAFFIC_POOL_SIZE || seen[i]) return false;
        seen[i] = true;
        ++free_count;
    }
    if (active + free_count != TRAFFIC_POOL_SIZE) return false;
    // The address index holds exactly the active records, each filed under
    // its address and reached from its home slot without a gap.
    const TrafficAddressIndex& x = s.by_address;
    int filed = 0;
    for (size_t i = 0; i < TRAFFIC_ADDRESS_SLOTS; ++i) {
        const uint8_t idx = x.slot[i];
        if (idx == TRAFFIC_NONE) continue;
        if (idx >= TRAFFIC_POOL_SIZE || (s.targets[idx].prev == TRAFFIC_NONE && s.active_head != idx)) return false;
        if (x.filed_under[idx] != s.targets[idx].address) return false;
        for (size_t j = home_slot(x.filed_under[idx]); j != i; j = (j + 1) & kSlotMask)
            if (x.slot[j] == TRAFFIC_NONE) return false;
        ++filed;
    }
    return filed == active;
}
