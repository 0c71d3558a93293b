#include "traffic/traffic_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An int32_t reaches about 214.7 degrees at this scale, so 180 * kDeg (1800000000) still fits.
constexpr int32_t kDeg = 10000000;  // degrees x 1e7

// The defaults let a test name only what it needs: {0x3} is a report without position, {address,
// lat, lon} one without altitude. An altitude counts only if extra_flags carries its bit too.
struct Fix {
    uint32_t address;
    int32_t lat = TRAFFIC_NO_POSITION;
    int32_t lon = TRAFFIC_NO_POSITION;
    uint32_t extra_flags = 0;  // altitude bits etc.
    int32_t pressure_alt = 0;
};

// The receive flow of a decoded target report: alloc, fill, merge or insert.
TrafficRecord* receive(const Fix& f) {
    // With a full pool this call has to make room itself, so an eviction can happen even before it
    // is known whether the address is already listed.
    TrafficRecord* fresh = traffic_alloc();
    if (!fresh) return nullptr;
    traffic_clear_decoder_part(fresh);
    fresh->address = f.address;
    fresh->valid_flags = TRF_ADDRESS | f.extra_flags;
    if (f.lat != TRAFFIC_NO_POSITION) {
        fresh->latitude = f.lat;
        fresh->longitude = f.lon;
        fresh->valid_flags |= TRF_POSITION;
    }
    fresh->pressure_altitude_ft = f.pressure_alt;
    // Looked up only after the allocation: an eviction there could otherwise take the very record
    // that had been found.
    if (TrafficRecord* existing = traffic_find_by_address(f.address)) {
        // The merge gives the fresh record back to the pool, so only the existing one may be used
        // from here on.
        traffic_merge(existing, fresh);
        return existing;
    }
    traffic_insert(fresh);
    return fresh;
}

// Call this before receive() when a test needs distances: ownship_set does not recompute those of
// targets already listed, while an insert measures against the ownship held at that moment.
void set_ownship(int32_t lat, int32_t lon) {
    TrafficRecord own;
    traffic_clear_decoder_part(&own);
    own.valid_flags = TRF_POSITION | TRF_ADDRESS;
    own.latitude = lat;
    own.longitude = lon;
    ownship_set(own);
}

// Goes from head to tail, which is newest first because inserts go to the head.
std::vector<uint32_t> active_addresses() {
    std::vector<uint32_t> out;
    for (TrafficRecord* r = traffic_first(); r; r = traffic_next(r)) out.push_back(r->address);
    return out;
}

int free_count() {
    const TrafficStore& s = traffic_store();
    int n = 0;
    // The bound on n ends the walk if the free list has become a ring; the result is then
    // TRAFFIC_POOL_SIZE + 1, which no caller accepts as a count.
    for (uint8_t i = s.free_head; i != TRAFFIC_NONE && n <= TRAFFIC_POOL_SIZE; i = s.targets[i].next) ++n;
    return n;
}

// Active list walked both ways agrees with the count and the heads.
void expect_list_consistent() {
    const TrafficStore& s = traffic_store();
    int forward = 0;
    uint8_t last = TRAFFIC_NONE;
    for (uint8_t i = s.active_head; i != TRAFFIC_NONE; i = s.targets[i].next) {
        // Checked before the index is used on the array. A failed ASSERT leaves only this helper,
        // not the calling test.
        ASSERT_LT(i, TRAFFIC_POOL_SIZE);
        // Since last starts as TRAFFIC_NONE, this also demands that the head has no predecessor.
        EXPECT_EQ(s.targets[i].prev, last);
        last = i;
        ASSERT_LE(++forward, TRAFFIC_POOL_SIZE);
    }
    EXPECT_EQ(last, s.active_tail);
    EXPECT_EQ(forward, s.active_count);
    // Each record must be on exactly one list, so one that was allocated but neither inserted nor
    // released makes the sum fall short.
    EXPECT_EQ(forward + free_count(), TRAFFIC_POOL_SIZE);
    EXPECT_TRUE(traffic_store_consistent());
}

class TrafficStoreTest : public ::testing::Test {
protected:
    // Tests also count on this to clear the ownship and the link status:
    // DistancesFollowOwnshipValidity, for one, needs to start without an ownship position.
    void SetUp() override { traffic_store_init(); }
};

}  // namespace

TEST_F(TrafficStoreTest, InitGivesOrderedFreeListAndEmptyActiveList) {
    const TrafficStore& s = traffic_store();
    EXPECT_EQ(s.active_head, TRAFFIC_NONE);
    EXPECT_EQ(s.active_tail, TRAFFIC_NONE);
    EXPECT_EQ(s.active_count, 0);
    EXPECT_EQ(free_count(), TRAFFIC_POOL_SIZE);
    for (int i = 0; i < 3; ++i) {
        TrafficRecord* r = traffic_alloc();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->index, i);
        EXPECT_TRUE(std::isnan(r->distance_nm));
        EXPECT_EQ(r->prev, TRAFFIC_NONE);
        EXPECT_EQ(r->next, TRAFFIC_NONE);
    }
    // Three records are allocated by now, yet none is listed: only traffic_insert does that.
    EXPECT_EQ(traffic_first(), nullptr);
}

TEST_F(TrafficStoreTest, RepeatedReportMergesAndValidityFollowsLatestReport) {
    TrafficRecord* a = receive({0xABCDEF, 45 * kDeg, 7 * kDeg, TRF_PRESSURE_ALT, 5500});
    receive({0x111111, 46 * kDeg, 7 * kDeg});
    traffic_age_tick(13);
    traffic_age_tick(13);
    ASSERT_EQ(a->age, 2);
    EXPECT_TRUE(a->valid_flags & TRF_PRESSURE_ALT);

    // Same address again, new position, no altitude.
    TrafficRecord* b = receive({0xABCDEF, 45 * kDeg + 1000, 7 * kDeg + 2000});
    EXPECT_EQ(b, a);
    EXPECT_EQ(traffic_store().active_count, 2);
    EXPECT_EQ(a->latitude, 45 * kDeg + 1000);
    EXPECT_EQ(a->longitude, 7 * kDeg + 2000);
    // The merge replaces the validity flags instead of adding to them; otherwise the old 5500 ft
    // would still pass as current beside the new position.
    EXPECT_FALSE(a->valid_flags & (TRF_PRESSURE_ALT | TRF_GEO_ALT));
    EXPECT_EQ(a->age, 0);
    // The fresh record went back to the pool.
    EXPECT_EQ(free_count(), TRAFFIC_POOL_SIZE - 2);
    expect_list_consistent();
}

TEST_F(TrafficStoreTest, MergeKeepsFieldsThatAreNotMerged) {
    TrafficRecord* a = receive({0x42, 45 * kDeg, 7 * kDeg});
    a->report_source = 1;
    a->gps_fix = 3;
    TrafficRecord* fresh = traffic_alloc();
    traffic_clear_decoder_part(fresh);
    fresh->address = 0x42;
    fresh->valid_flags = TRF_ADDRESS | TRF_CALLSIGN;
    std::memcpy(fresh->callsign, "ABCDEFGH", 8);
    // Differs from the 1 in the listed record, so the check below can tell a kept source from a
    // copied one.
    fresh->report_source = 2;
    traffic_merge(a, fresh);
    EXPECT_EQ(a->report_source, 1);
    EXPECT_EQ(a->gps_fix, 3);
    EXPECT_EQ(std::memcmp(a->callsign, "ABCDEFGH", 8), 0);
    char text[9];
    traffic_callsign_text(*a, text);
    EXPECT_STREQ(text, "ABCDEFGH");  // 8 characters, terminated only in the copy
}

// Pool full: the 201st aircraft takes the place of the farthest target.
TEST_F(TrafficStoreTest, FullPoolEvictsFarthestTarget) {
    // Must come before the fill, so that every target gets a finite distance on insertion.
    set_ownship(45 * kDeg, 7 * kDeg);
    // Addresses run from 0x100 to 0x1C7, so 0x999 below is new and takes the insert path. Target
    // 57 lies in the middle of the list, about 120 nm away against at most 12 nm for the others,
    // so only a choice by distance can pick it.
    for (uint32_t i = 0; i < TRAFFIC_POOL_SIZE; ++i) {
        // Target 57 is the farthest (2 degrees north), the rest within 0.2 degree.
        const int32_t dlat = (i == 57) ? 2 * kDeg : int32_t(i) * 10000;
        ASSERT_NE(receive({0x100 + i, 45 * kDeg + dlat, 7 * kDeg}), nullptr);
    }
    EXPECT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    EXPECT_EQ(free_count(), 0);

    TrafficRecord* r = receive({0x999, 45 * kDeg, 7 * kDeg + 1000});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(traffic_store().active_count, TRAFFIC_POOL_SIZE);
    EXPECT_EQ(traffic_find_by_address(0x100 + 57), nullptr);
    EXPECT_NE(traffic_find_by_address(0x999), nullptr);
    expect_list_consistent();
}

// A newest target with no distance (NaN) can never be replaced as candidate,
// so it is the one evicted even though older targets are farther.
TEST_F(TrafficStoreTest, FullPoolEvictsNewestWhenItHasNoDistance) {
    set_ownship(45 * kDeg, 7 * kDeg);
    // Leaves one slot for 0x777. The farthest target is the last of this loop, i = 198, at 0.198
    // degree or about 11.9 nm.
    for (uint32_t i = 0; i < TRAFFIC_POOL_SIZE - 1; ++i) {
        receive({0x100 + i, 45 * kDeg + int32_t(i) * 10000, 7 * kDeg});
    }
    receive({0x777, TRAFFIC_NO_POSITION, TRAFFIC_NO_POSITION});  // newest, no position
    // The case depends on this: 0x777 must be the head and have NaN as its distance. Ordered
    // comparisons with NaN are false, so no other target ever counts as farther.
    ASSERT_TRUE(std::isnan(traffic_first()->distance_nm));
    receive({0x999, 45 * kDeg, 7 * kDeg});
    EXPECT_EQ(traffic_find_by_address(0x777), nullptr);
    EXPECT_NE(traffic_find_by_address(0x100 + TRAFFIC_POOL_SIZE - 2), nullptr);  // the farthest stays
    expect_list_consistent();
}

TEST_F(TrafficStoreTest, TargetDisappearsAfterThirteenSilentSecondsAndReturnsFresh) {
    TrafficRecord* a = receive({0x1, 45 * kDeg, 7 * kDeg});
    receive({0x2, 45 * kDeg, 7 * kDeg});
    // Target 0x1 ages by one per tick and stands at 12 after the loop. Target 0x2 is set back to 0
    // just before the sixth tick, so it ends at 7 and is 8 when 0x1 reaches the limit of 13.
    for (int s = 1; s <= 12; ++s) {
        if (s == 6) receive({0x2, 45 * kDeg, 7 * kDeg + 10});  // keeps 0x2 alive
        traffic_age_tick(13);
    }
    ASSERT_NE(traffic_find_by_address(0x1), nullptr);
    EXPECT_EQ(a->age, 12);
    traffic_age_tick(13);  // 13th second
    // The record behind a is back in the pool now, so the pointer must not be read as target 0x1
    // any more.
    EXPECT_EQ(traffic_find_by_address(0x1), nullptr);
    EXPECT_NE(traffic_find_by_address(0x2), nullptr);
    expect_list_consistent();

    TrafficRecord* again = receive({0x1, 45 * kDeg, 7 * kDeg});
    EXPECT_EQ(again->age, 0);
    EXPECT_EQ(traffic_first(), again);
}

TEST_F(TrafficStoreTest, RemovingHeadMiddleTailAndOnlyKeepsListsConsistent) {
    TrafficRecord* r[4];
    // r[i] holds address i + 1, and each insert goes to the head: r[3] is the head and r[0] the
    // tail.
    for (uint32_t i = 0; i < 4; ++i) r[i] = receive({i + 1, 45 * kDeg, 7 * kDeg});
    EXPECT_EQ(active_addresses(), (std::vector<uint32_t>{4, 3, 2, 1}));
    traffic_remove(r[2]);  // middle
    EXPECT_EQ(active_addresses(), (std::vector<uint32_t>{4, 2, 1}));
    expect_list_consistent();
    traffic_remove(r[0]);  // tail
    traffic_remove(r[3]);  // head
    EXPECT_EQ(active_addresses(), (std::vector<uint32_t>{2}));
    expect_list_consistent();
    // Here the record is head and tail at once, so both ends have to be reset.
    traffic_remove(r[1]);  // the only one
    const TrafficStore& s = traffic_store();
    EXPECT_EQ(s.active_head, TRAFFIC_NONE);
    EXPECT_EQ(s.active_tail, TRAFFIC_NONE);
    EXPECT_EQ(s.active_count, 0);
    EXPECT_EQ(free_count(), TRAFFIC_POOL_SIZE);
}

TEST_F(TrafficStoreTest, DistancesFollowOwnshipValidity) {
    TrafficRecord* before = receive({0x1, 46 * kDeg, 7 * kDeg});
    set_ownship(45 * kDeg, 7 * kDeg);
    TrafficRecord* after = receive({0x2, 46 * kDeg, 7 * kDeg});
    TrafficRecord* no_pos = receive({0x3});
    EXPECT_TRUE(std::isnan(before->distance_nm));
    EXPECT_NEAR(after->distance_nm, 60.04f, 0.01f);  // one degree of latitude
    // A target without a position must never get a finite distance.
    EXPECT_TRUE(std::isnan(no_pos->distance_nm));

    TrafficRecord gps;
    traffic_clear_decoder_part(&gps);
    gps.valid_flags = TRF_POSITION;
    gps.latitude = 45 * kDeg;
    gps.longitude = 8 * kDeg;
    // Unlike ownship_set, the merge recomputes the distances of listed targets, so the first
    // target gets one only now.
    ownship_merge(gps);
    // One degree of latitude is 60.04 nm and one of longitude at 45 N is 60.04 * cos 45 = 42.46
    // nm. The flat sum gives 73.5 nm, the great circle about 73.3 nm, hence the wider tolerance.
    EXPECT_NEAR(before->distance_nm, std::sqrt(60.04f * 60.04f + 42.46f * 42.46f), 0.3f);
    EXPECT_TRUE(std::isnan(no_pos->distance_nm));

    // An ownship without position gives NaN for everyone.
    gps.valid_flags = 0;
    // The record still holds 45 N 8 E; the cleared flag alone makes the position invalid.
    ownship_merge(gps);
    EXPECT_TRUE(std::isnan(before->distance_nm));
}

TEST(TrafficDistance, HaversineCases) {
    struct Case {
        int32_t lat1, lon1, lat2, lon2;
        float nm;
        const char* what;
    };
    // All values follow from 60.04 nm per degree: times cos 60 it is 30.02, times 180 it is
    // 10807.3, and 179.9 E to 179.9 W is 0.2 degree or 12.01. In that last row the raw difference,
    // 3598000000, exceeds int32_t, so the subtraction needs a wider type.
    static const Case kCases[] = {
        {0, 0, 0, 0, 0.0f, "same point"},
        {0, 0, 1 * kDeg, 0, 60.04f, "one degree of latitude"},
        {60 * kDeg, 0, 60 * kDeg, 1 * kDeg, 30.02f, "one degree of longitude at 60 N"},
        {0, 0, 0, 180 * kDeg, 10807.3f, "antipodal: term clamped, no NaN"},
        {90 * kDeg, 0, -90 * kDeg, 0, 10807.3f, "pole to pole"},
        {0, 1799000000, 0, -1799000000, 12.01f, "across the 180-degree meridian"},
    };
    for (const Case& c : kCases) {
        const float d = traffic_distance_between_nm(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(d, c.nm, 0.05f) << c.what;
    }
    // One missing coordinate is enough for NaN, whether it is a latitude or a longitude and on
    // either side.
    EXPECT_TRUE(std::isnan(traffic_distance_between_nm(TRAFFIC_NO_POSITION, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(traffic_distance_between_nm(0, 0, 0, TRAFFIC_NO_POSITION)));
}

TEST(TrafficDistance, OffsetsTakeTheSignOfTheStoredIntegers) {
    TrafficRecord own, tgt;
    own.valid_flags = tgt.valid_flags = TRF_POSITION;
    own.latitude = 0;
    own.longitude = 1795000000;   // 179.5 E
    tgt.latitude = -1 * kDeg;
    tgt.longitude = -1795000000;  // 179.5 W, one degree east across the meridian
    // Stored integers compare: the target one degree east counts as west.
    EXPECT_NEAR(traffic_east_offset_nm(own, tgt), -60.04f, 0.05f);
    EXPECT_NEAR(traffic_north_offset_nm(own, tgt), -60.04f, 0.05f);
    // 179.6 E is 0.1 degree east of 179.5 E: 6.0 nm, with a positive sign.
    tgt.longitude = 1796000000;
    EXPECT_NEAR(traffic_east_offset_nm(own, tgt), 6.0f, 0.05f);
    tgt.valid_flags = 0;
    EXPECT_TRUE(std::isnan(traffic_east_offset_nm(own, tgt)));
    EXPECT_TRUE(std::isnan(traffic_north_offset_nm(own, tgt)));
}

// Own baro is tried before pressure, and geometric comes last. The two barometric kinds may be
// mixed: 5100 - 1000 = 4100 and 5000 - 1100 = 3900, both reported as REL_ALT_PRESSURE. Geometric
// altitude pairs only with geometric; without a usable pair the result is INT_MAX.
TEST(TrafficAltitude, RelativeAltitudeTakesFirstValidPair) {
    struct Case {
        uint32_t own_bits, target_bits;
        int32_t expected;
        int kind;
    };
    // Own: baro 1000, pressure 1100, geo 1200. Target: baro 5000, pressure 5100, geo 5200.
    static const Case kCases[] = {
        {TRF_OWN_BARO_ALT, TRF_OWN_BARO_ALT | TRF_PRESSURE_ALT, 4000, REL_ALT_OWN_BARO},
        {TRF_OWN_BARO_ALT | TRF_PRESSURE_ALT, TRF_PRESSURE_ALT, 4100, REL_ALT_PRESSURE},
        {TRF_PRESSURE_ALT | TRF_GEO_ALT, TRF_PRESSURE_ALT | TRF_GEO_ALT, 4000, REL_ALT_PRESSURE},
        {TRF_PRESSURE_ALT, TRF_OWN_BARO_ALT, 3900, REL_ALT_PRESSURE},
        {TRF_GEO_ALT | TRF_OWN_BARO_ALT, TRF_GEO_ALT, 4000, REL_ALT_GEOMETRIC},
        {TRF_GEO_ALT, TRF_PRESSURE_ALT, INT_MAX, REL_ALT_NONE},
        {0, TRF_GEO_ALT | TRF_PRESSURE_ALT, INT_MAX, REL_ALT_NONE},
    };
    for (const Case& c : kCases) {
        TrafficRecord own, tgt;
        own.own_baro_altitude_ft = 1000;
        own.pressure_altitude_ft = 1100;
        own.geo_altitude_ft = 1200;
        tgt.own_baro_altitude_ft = 5000;
        tgt.pressure_altitude_ft = 5100;
        tgt.geo_altitude_ft = 5200;
        own.valid_flags = c.own_bits;
        tgt.valid_flags = c.target_bits;
        int kind = -1;
        EXPECT_EQ(traffic_relative_altitude(&own, &tgt, &kind), c.expected) << c.own_bits << "/" << c.target_bits;
        // Like pairs all give 4000, so only the kind shows which of them was used.
        EXPECT_EQ(kind, c.kind);
    }
    int kind = -1;
    TrafficRecord any;
    EXPECT_EQ(traffic_relative_altitude(nullptr, &any, &kind), INT_MAX);
    EXPECT_EQ(kind, REL_ALT_NONE);

    // The values 1, 2 and 3 tell which field was returned. The order here is geometric, own baro,
    // pressure, unlike the relative altitude, which prefers pressure to geometric.
    TrafficRecord r;
    r.own_baro_altitude_ft = 1;
    r.pressure_altitude_ft = 2;
    r.geo_altitude_ft = 3;
    r.valid_flags = TRF_PRESSURE_ALT | TRF_OWN_BARO_ALT;
    EXPECT_EQ(traffic_altitude_of(&r), 1);
    r.valid_flags |= TRF_GEO_ALT;
    EXPECT_EQ(traffic_altitude_of(&r), 3);
    r.valid_flags = 0;
    EXPECT_EQ(traffic_altitude_of(&r), INT_MAX);
}

TEST_F(TrafficStoreTest, OwnshipSetKeepsOwnBaroAltitude) {
    ownship_own_altitude_update(true, 4499.6f);
    EXPECT_EQ(ownship().own_baro_altitude_ft, 4500);
    TrafficRecord rep;
    traffic_clear_decoder_part(&rep);
    rep.valid_flags = TRF_ADDRESS | TRF_GEO_ALT;
    rep.geo_altitude_ft = 4700;
    // The report carries neither the own-baro flag nor a value for it, so both must survive from
    // the update above, where 4499.6 was rounded to 4500.
    ownship_set(rep);
    EXPECT_TRUE(ownship_valid());
    EXPECT_TRUE(ownship().valid_flags & TRF_OWN_BARO_ALT);
    EXPECT_EQ(ownship().own_baro_altitude_ft, 4500);
    EXPECT_EQ(ownship().geo_altitude_ft, 4700);

    ownship_own_altitude_update(false, 0.0f);
    EXPECT_FALSE(ownship().valid_flags & TRF_OWN_BARO_ALT);
    EXPECT_EQ(ownship().own_baro_altitude_ft, INT_MAX);
    // NaN has to be caught before rounding, since converting it to an integer is undefined.
    ownship_own_altitude_update(true, NAN);  // failed air data is not an altitude
    EXPECT_FALSE(ownship().valid_flags & TRF_OWN_BARO_ALT);
}

TEST_F(TrafficStoreTest, GpsThreeDimensionalNeedsValidOwnship) {
    TrafficRecord gps;
    traffic_clear_decoder_part(&gps);
    gps.valid_flags = TRF_GPS_FIX;
    gps.gps_fix = 3;
    ownship_merge(gps);
    EXPECT_FALSE(ownship_gps_3d());  // ownship_merge does not make the ownship valid
    TrafficRecord rep;
    traffic_clear_decoder_part(&rep);
    rep.valid_flags = TRF_ADDRESS;
    ownship_set(rep);
    // Merged again after the set, so the result does not depend on whether ownship_set keeps an
    // earlier fix.
    ownship_merge(gps);
    EXPECT_TRUE(ownship_gps_3d());
    gps.gps_fix = 2;
    ownship_merge(gps);
    EXPECT_FALSE(ownship_gps_3d());
}

TEST_F(TrafficStoreTest, StatisticsOverTargetsWithPosition) {
    TrafficRecord* a = receive({1, 10 * kDeg, 20 * kDeg});
    TrafficRecord* b = receive({2, 12 * kDeg, 24 * kDeg});
    TrafficRecord* c = receive({3, 14 * kDeg, 26 * kDeg});
    receive({4});  // no position: not counted
    // Set by hand because receive() fills in no source; one target for each of the three counters.
    a->report_source = 1;
    b->report_source = 0;
    c->report_source = 2;
    // The statistics are gathered during the tick, so it has to follow the changes above.
    traffic_age_tick(13);
    const TrafficStats& st = traffic_stats();
    EXPECT_EQ(st.with_position, 3);
    EXPECT_EQ(st.source_1, 1);
    EXPECT_EQ(st.source_0, 1);
    EXPECT_EQ(st.source_other, 1);
    double lat, lon;
    traffic_mean_position(&lat, &lon);
    // (10 + 12 + 14) / 3 = 12 and (20 + 24 + 26) / 3 = 70 / 3; the target without a position must
    // not enter the divisor.
    EXPECT_NEAR(lat, 12.0, 1e-9);
    EXPECT_NEAR(lon, 70.0 / 3.0, 1e-9);
    traffic_store_init();
    traffic_age_tick(13);
    // With no positions to average, the result is 0, 0 instead of a division by zero.
    traffic_mean_position(&lat, &lon);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
}

TEST_F(TrafficStoreTest, ShownTraversalSkipsHiddenTargetsBothWays) {
    TrafficRecord* r[5];
    for (uint32_t i = 0; i < 5; ++i) r[i] = receive({i + 1});  // list: 5 4 3 2 1
    // The newest target, address 5, stays hidden, so the first call has to skip as well, not just
    // the next one.
    r[0]->shown = r[2]->shown = r[3]->shown = 1;                // shown: 4 3 1
    auto walk = [](bool from_oldest) {
        std::vector<uint32_t> out;
        // Both calls need the same direction: it selects the end to start from and the link to
        // follow.
        for (TrafficRecord* t = traffic_first_shown(from_oldest); t; t = traffic_next_shown(t, from_oldest))
            out.push_back(t->address);
        return out;
    };
    EXPECT_EQ(walk(false), (std::vector<uint32_t>{4, 3, 1}));
    EXPECT_EQ(walk(true), (std::vector<uint32_t>{1, 3, 4}));
    for (TrafficRecord* t : r) t->shown = 0;
    EXPECT_EQ(traffic_first_shown(false), nullptr);
}

// Links are pool indices, so accepting a local record would chain in whatever slot its index
// names. All three calls must leave the lists untouched.
TEST_F(TrafficStoreTest, RecordsOutsideThePoolAreNeverLinked) {
    TrafficRecord local;
    traffic_insert(&local);
    traffic_release(&local);
    traffic_remove(&local);
    EXPECT_EQ(traffic_store().active_count, 0);
    expect_list_consistent();
}

namespace {

// The address lookup against the plain walk it replaces (the first active
// record from the newest with the address), over a long mixed run: reports
// of few distinct addresses (chains of one home slot share probes), records
// of one address inserted side by side, a merge that files a record under
// a new address, removals from anywhere, evictions of a full pool and aging.
// After every step each address of the run is found as the walk finds it
// and the index holds exactly the active records.
TrafficRecord* walk_find(uint32_t addr) {
    for (TrafficRecord* r = traffic_first(); r; r = traffic_next(r))
        if (r->address == addr) return r;
    return nullptr;
}

TEST_F(TrafficStoreTest, AddressLookupFindsWhatTheWalkFinds) {
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint32_t> addresses;
    for (uint32_t i = 0; i < 400; ++i) addresses.push_back(i < 40 ? 0xA00000u + i * 512u : 0x400000u + next() % 0x1000u);
    for (int step = 0; step < 6000; ++step) {
        const uint32_t addr = addresses[next() % addresses.size()];
        switch (next() % 8) {
        case 0: {
            // A second record of the same address, inserted directly.
            TrafficRecord* r = traffic_alloc();
            ASSERT_NE(r, nullptr);
            traffic_clear_decoder_part(r);
            r->address = addr;
            r->valid_flags = TRF_ADDRESS;
            traffic_insert(r);
            break;
        }
        case 1:
            if (TrafficRecord* r = walk_find(addr)) traffic_remove(r);
            break;
        case 2:
            if (TrafficRecord* r = walk_find(addr)) {
                TrafficRecord fresh{};
                fresh.address = addresses[next() % addresses.size()];
                fresh.valid_flags = TRF_ADDRESS;
                traffic_merge(r, &fresh);
            }
            break;
        case 3:
            traffic_age_tick(3 + static_cast<int>(next() % 20));
            break;
        default:
            receive({addr, kDeg / 2 + static_cast<int32_t>(next() % 100000), kDeg, 0, 0});
        }
        ASSERT_TRUE(traffic_store_consistent()) << "step " << step;
        if (step % 50 == 0) {
            for (uint32_t a : addresses) ASSERT_EQ(traffic_find_by_address(a), walk_find(a)) << "step " << step;
        }
    }
    EXPECT_EQ(traffic_find_by_address(0xFFFFFFFFu), nullptr);
}

// Every change a display can show moves the change count on, an aging tick
// that removes nothing does not, and a restart never gives a count again.
TEST_F(TrafficStoreTest, ChangeCountFollowsWhatADisplayCanShow) {
    uint32_t seen = traffic_store_changes();
    auto changed = [&seen] {
        const bool moved = traffic_store_changes() != seen;
        seen = traffic_store_changes();
        return moved;
    };
    receive({0x111, kDeg, kDeg, 0, 0});
    EXPECT_TRUE(changed()) << "a new target";
    receive({0x111, kDeg + 100, kDeg, 0, 0});
    EXPECT_TRUE(changed()) << "a target moved";
    traffic_age_tick(13);
    EXPECT_FALSE(changed()) << "aging only";
    TrafficRecord own{};
    own.valid_flags = TRF_POSITION;
    ownship_set(own);
    EXPECT_TRUE(changed()) << "the ownship set";
    ownship_merge(own);
    EXPECT_TRUE(changed()) << "the ownship merged";
    ownship_own_altitude_update(true, 1000.0f);
    EXPECT_TRUE(changed()) << "the own altitude";
    ownship_own_altitude_update(true, 1000.2f);
    EXPECT_FALSE(changed()) << "the same whole feet";
    traffic_remove(traffic_find_by_address(0x111));
    EXPECT_TRUE(changed()) << "a target removed";
    traffic_store_init();
    EXPECT_TRUE(changed()) << "a new store";
}

}  // namespace
