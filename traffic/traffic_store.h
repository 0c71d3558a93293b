// Traffic target list: the ownship record and a fixed pool of 200 target
// records fed by the data link, with merging, aging, eviction of the farthest
// target, distances from the ownship and the link status the traffic page shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Valid bits of TrafficRecord::valid_flags. A value counts only while its bit is set.
enum : uint32_t {
    TRF_MAG_TRACK = 0x1,
    TRF_GPS_TIME = 0x2,
    TRF_ADDRESS = 0x4,
    TRF_POSITION = 0x8,
    TRF_PRESSURE_ALT = 0x10,
    TRF_GEO_ALT = 0x20,
    TRF_TRACK = 0x40,
    TRF_GROUND_SPEED = 0x80,
    TRF_CALLSIGN = 0x100,
    TRF_VERTICAL_SPEED = 0x400,
    TRF_ADDRESS_TYPE = 0x800,
    TRF_EMITTER_CATEGORY = 0x1000,
    TRF_ALERT_STATUS = 0x2000,
    TRF_AIRBORNE = 0x4000,
    TRF_EXTRAPOLATED = 0x8000,
    TRF_GPS_FIX = 0x20000,
    TRF_GPS_FIX_AUX = 0x40000,
    TRF_OWN_BARO_ALT = 0x80000,
    TRF_EMERGENCY = 0x100000,
};

// Stored in latitude and longitude when a report carried no position.
constexpr int32_t TRAFFIC_NO_POSITION = 0x7FFFFFFF;
// Altitude "none" (own_baro_altitude_ft when invalid, traffic_altitude_of).
constexpr int32_t TRAFFIC_NO_ALTITUDE = 0x7FFFFFFF;
// End marker of the one-byte list links.
constexpr uint8_t TRAFFIC_NONE = 255;
constexpr int TRAFFIC_POOL_SIZE = 200;
static_assert(TRAFFIC_POOL_SIZE < TRAFFIC_NONE, "pool indices must fit below the end marker");

// Same layout for the ownship and the targets. valid_flags .. callsign is the
// decoder part (filled by report_decode); the rest is list bookkeeping.
struct TrafficRecord {
    uint32_t valid_flags = 0;
    int32_t gps_time = 0;                           // 0x2, seconds since 1970-01-01
    int32_t latitude = TRAFFIC_NO_POSITION;         // 0x8, degrees x 1e7
    int32_t longitude = TRAFFIC_NO_POSITION;        // 0x8, degrees x 1e7
    int32_t geo_altitude_ft = 0;                    // 0x20
    int32_t pressure_altitude_ft = 0;               // 0x10
    int32_t own_baro_altitude_ft = TRAFFIC_NO_ALTITUDE;  // 0x80000, ownship only
    int16_t track_deg = 0;                          // 0x40, true track 0..360
    int16_t mag_track_deg = 0;                      // 0x1, ownship magnetic track
    int32_t ground_speed_kt = 0;                    // 0x80
    int16_t vertical_speed_fpm = 0;                 // 0x400
    uint32_t address = 0;                           // 0x4, 24-bit; the merge key
    uint8_t address_type = 0;                       // 0x800
    uint8_t emitter_category = 0;                   // 0x1000
    uint8_t emergency_code = 0;                     // 0x100000
    uint8_t alert_status = 0;                       // 0x2000
    uint8_t airborne = 0;                           // 0x4000
    uint8_t extrapolated = 0;                       // 0x8000
    int32_t report_source = 0;                      // 0, 1 or 2
    uint8_t gps_fix = 0;                            // 0x20000, ownship
    uint8_t gps_fix_aux = 0;                        // 0x40000, ownship
    char callsign[8] = {};                          // 0x100, NUL padded, NOT terminated when 8 long
    // Bookkeeping.
    float distance_nm = 0.0f;  // from the ownship; NaN when unknown
    uint16_t age = 0;          // seconds since the last changing report
    uint8_t shown = 0;         // drawn on the traffic page in the last frame
    uint8_t index = 0;         // own index in the pool
    uint8_t prev = TRAFFIC_NONE;
    uint8_t next = TRAFFIC_NONE;
};

// Clears the decoder part (valid_flags .. callsign) as a decoder starts:
// everything 0, no position (0x7FFFFFFF), own baro altitude INT_MAX.
void traffic_clear_decoder_part(TrafficRecord* rec);

// Call sign as a NUL-terminated text (the record's 8 characters have no terminator
// when all are used). out gets at most 8 characters and always a terminator.
void traffic_callsign_text(const TrafficRecord& rec, char (&out)[9]);

struct TrafficStats {
    uint16_t with_position = 0;   // active targets with a valid position
    uint16_t source_1 = 0;        // ... of them with report_source 1
    uint16_t source_0 = 0;        // ... with report_source 0
    uint16_t source_other = 0;    // ... with neither
    double mean_latitude_deg = 0.0;   // of those with a position; 0 when none
    double mean_longitude_deg = 0.0;
};

// The active targets by address, so that a report finds its aircraft
// without walking the list: open addressing with linear probing over more
// than twice the pool, each slot a pool index or TRAFFIC_NONE. Records
// filed under one address (only the receive path merges them) are told
// apart by their insertion number: the newest is the one found.
constexpr size_t TRAFFIC_ADDRESS_SLOTS = 512;
static_assert(TRAFFIC_ADDRESS_SLOTS >= 2 * TRAFFIC_POOL_SIZE && (TRAFFIC_ADDRESS_SLOTS & (TRAFFIC_ADDRESS_SLOTS - 1)) == 0,
              "a power of two with room to spare: probes stay short and always end");
struct TrafficAddressIndex {
    std::array<uint8_t, TRAFFIC_ADDRESS_SLOTS> slot{};          // filled with TRAFFIC_NONE at start-up
    std::array<uint32_t, TRAFFIC_POOL_SIZE> filed_under{};     // the address each active record is filed under
    std::array<uint32_t, TRAFFIC_POOL_SIZE> inserted{};        // its insertion number
    uint32_t insertions = 0;
};

struct TrafficStore {
    TrafficRecord ownship{};
    std::array<TrafficRecord, TRAFFIC_POOL_SIZE> targets{};
    uint8_t free_head = 0;
    uint8_t active_head = TRAFFIC_NONE;  // newest
    uint8_t active_tail = TRAFFIC_NONE;  // oldest
    uint16_t active_count = 0;
    bool ownship_valid = false;      // ownship younger than 13 s
    TrafficStats stats{};            // refreshed by traffic_age_tick
    TrafficAddressIndex by_address{};
    // Counts every change of the targets or the ownship that a display can
    // show (not the ages); it goes on counting across a restart of the
    // store, so that a display comparing it never takes a new store for the
    // one it drew.
    uint32_t changes = 0;
};

// Clears the whole store: free list 0..199 in order, active list empty.
void traffic_store_init();
// Read-only view of the store (counts, list heads, the pool).
const TrafficStore& traffic_store();
// TrafficStore::changes.
uint32_t traffic_store_changes();
// Both lists walk every record exactly once between them, the links agree in
// both directions and the counts match: the invariant the receive path must
// keep whatever it is fed (fuzzers and tests check it).
bool traffic_store_consistent();

// A fresh record from the free list; when the pool is full the farthest active
// target is evicted first (NaN distances never compare farther, so a newest
// target without distance stays the candidate and is the one evicted).
// Returns nullptr only if nothing could be freed (an empty pool cannot be full).
TrafficRecord* traffic_alloc();
// First active record (newest first) whose address equals addr (valid bit not checked).
TrafficRecord* traffic_find_by_address(uint32_t addr);
// Distance from the ownship (NaN unless the ownship is valid), linked as newest.
void traffic_insert(TrafficRecord* rec);
// Copies each field group whose bit the fresh record has, clears those it has not;
// any copy restarts the age and recomputes the distance. Releases fresh.
void traffic_merge(TrafficRecord* existing, TrafficRecord* fresh);
// Puts a record that is not in the active list back at the front of the free list.
void traffic_release(TrafficRecord* rec);
// Unlinks an active record and releases it.
void traffic_remove(TrafficRecord* rec);

// Once-per-second service, called with 13 before the link's status
// (link/link_status) is worked out from the ownship.
void traffic_age_tick(int limit);
// The ownship is valid while it is younger than limit seconds; an invalid
// one keeps only the own baro altitude. Returns whether it is valid.
bool traffic_ownship_expire(int limit);

// Ownship report (identifier 10): replaces the decoder part, keeping the own
// baro altitude; marks the ownship valid.
void ownship_set(const TrafficRecord& report);
// Link GPS message (identifier 39): merges the GPS fields; recomputes every
// target distance.
void ownship_merge(const TrafficRecord& report);
// The instrument's own pressure altitude, once per second from the air data.
void ownship_own_altitude_update(bool valid, float feet);

// Traversal of the active list.
TrafficRecord* traffic_first();                      // newest
TrafficRecord* traffic_next(const TrafficRecord* rec);  // older; nullptr at the end
// Only records drawn in the last frame (shown != 0).
TrafficRecord* traffic_first_shown(bool from_oldest);
TrafficRecord* traffic_next_shown(const TrafficRecord* rec, bool towards_newer);

// Altitude for one record: geometric, else own baro, else pressure, else INT_MAX.
int32_t traffic_altitude_of(const TrafficRecord* rec);
// Kinds of traffic_relative_altitude.
enum : int {
    REL_ALT_PRESSURE = 0,
    REL_ALT_GEOMETRIC = 1,
    REL_ALT_OWN_BARO = 2,
    REL_ALT_NONE = 3,
};
// Target minus ownship altitude (feet) from the first valid pair; INT_MAX and
// REL_ALT_NONE when there is none (also for a missing record). kind may be null.
int32_t traffic_relative_altitude(const TrafficRecord* own, const TrafficRecord* target, int* kind);

// Great-circle distance in nautical miles; NaN unless both records have a valid position.
float traffic_distance_nm(const TrafficRecord& a, const TrafficRecord& b);
// Haversine between two positions in degrees x 1e7 (single precision, whole
// metres, / 1852). NaN when either position is the "no position" value.
float traffic_distance_between_nm(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2);
// East / north offset of the target from the ownship, negative west / south
// (stored integers compared, so no special case at the 180-degree meridian).
float traffic_east_offset_nm(const TrafficRecord& own, const TrafficRecord& target);
float traffic_north_offset_nm(const TrafficRecord& own, const TrafficRecord& target);

// Queries.
bool ownship_valid();
const TrafficRecord& ownship();
bool ownship_gps_3d();  // ownship valid and fix type above 2
const TrafficStats& traffic_stats();
// Mean position (degrees) of the targets with a position at the last aging
// tick; both 0 when there were none.
void traffic_mean_position(double* lat_deg, double* lon_deg);
