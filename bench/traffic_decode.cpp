// Throughput of traffic decoding: GDL90 traffic reports through the report
// decoder and the store's merge with 200 targets held, and 1090 MHz extended
// squitters through the track table when all 256 tracks are in use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "device/sim_devices.h"
#include "link/adsb_decoder.h"
#include "link/gdl90_reports.h"
#include "link/modes_parity.h"
#include "traffic/traffic_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// GDL90 traffic report (identifier 20) of aircraft i, step k along its track.
Bytes traffic_report(uint32_t i, uint32_t k) {
    Bytes m(GDL90_REPORT_LEN, 0);
    const uint32_t addr = 0xA00000 + i;
    const int32_t lat = int32_t(47.0 / 180.0 * 8388608.0) + int32_t(i * 37 + k);
    const int32_t lon = int32_t(8.0 / 180.0 * 8388608.0) + int32_t(i * 53 + 2 * k);
    m[0] = GDL90_ID_TRAFFIC;
    m[2] = uint8_t(addr >> 16), m[3] = uint8_t(addr >> 8), m[4] = uint8_t(addr);
    m[5] = uint8_t(lat >> 16), m[6] = uint8_t(lat >> 8), m[7] = uint8_t(lat);
    m[8] = uint8_t(lon >> 16), m[9] = uint8_t(lon >> 8), m[10] = uint8_t(lon);
    const uint32_t alt = 40 + (4000 + i * 10) / 25;
    m[11] = uint8_t(alt >> 4), m[12] = uint8_t((alt & 0xF) << 4 | 0x9);
    m[14] = 0x07, m[15] = 0x80, m[16] = 0x02;  // 120 kt, +128 fpm
    m[17] = uint8_t(i * 7 + k);
    m[18] = 1;
    std::memcpy(&m[19], "TEST123 ", 8);
    m[27] = 0x02;
    return m;
}

void set_ownship() {
    TrafficRecord own;
    traffic_clear_decoder_part(&own);
    own.valid_flags = TRF_ADDRESS | TRF_POSITION;
    own.latitude = 470000000;
    own.longitude = 80000000;
    ownship_set(own);
}

// The receive flow of a decoded target report, as the link dispatcher runs it.
void receive(const Bytes& m) {
    TrafficRecord fresh;
    if (!report_decode(m.data(), m.size(), &fresh)) return;
    if (TrafficRecord* existing = traffic_find_by_address(fresh.address)) {
        traffic_merge(existing, &fresh);
        return;
    }
    if (TrafficRecord* rec = traffic_alloc()) {
        const TrafficRecord book = *rec;
        *rec = fresh;
        rec->distance_nm = book.distance_nm;
        rec->index = book.index;
        rec->prev = book.prev;
        rec->next = book.next;
        traffic_insert(rec);
    }
}

void BM_TrafficReportDecodeMerge(benchmark::State& state) {
    traffic_store_init();
    report_decoder_init();
    set_ownship();
    std::vector<Bytes> reports;
    for (uint32_t k = 0; k < 8; ++k) {
        for (uint32_t i = 0; i < TRAFFIC_POOL_SIZE; ++i) reports.push_back(traffic_report(i, k));
    }
    for (uint32_t i = 0; i < TRAFFIC_POOL_SIZE; ++i) receive(reports[i]);
    if (traffic_store().active_count != TRAFFIC_POOL_SIZE) state.SkipWithError("store not full");
    size_t n = 0;
    for (auto _ : state) {
        receive(reports[n]);
        if (++n == reports.size()) n = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrafficReportDecodeMerge);

Bytes with_parity(Bytes f) {
    const uint32_t p = modes_parity(f.data(), 14);
    f[11] = uint8_t(p >> 16), f[12] = uint8_t(p >> 8), f[13] = uint8_t(p);
    return f;
}

// 17-bit airborne CPR value of an angle in zones of size dz.
uint32_t cpr_value(double deg, double dz) {
    const double m = deg - dz * std::floor(deg / dz);
    return uint32_t(std::floor(131072.0 * m / dz + 0.5)) & 0x1FFFF;
}

// DF 17 frames of aircraft i: airborne position (even/odd), velocity, identification.
// The aircraft are spread over 52.0 to 53.0 N and 1.9 to 5.7 E, where the
// longitude zones are 360/36 (even) and 360/35 (odd) degrees wide.
Bytes squitter(uint32_t i, int kind) {
    const uint32_t addr = 0x400000 + i * 97;
    Bytes f = {0x8D, uint8_t(addr >> 16), uint8_t(addr >> 8), uint8_t(addr), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const double lat = 51.95 + (i % 16) * 0.07, lon = 1.9 + (i / 16) * 0.25;
    switch (kind) {
    case 0:
    case 1: {
        const bool odd = kind == 1;
        const uint32_t la = cpr_value(lat, odd ? 360.0 / 59 : 6.0);
        const uint32_t lo = cpr_value(lon, odd ? 360.0 / 35 : 10.0);
        f[4] = 11 << 3, f[5] = 0xC3, f[6] = uint8_t(0x80 | (odd ? 4 : 0) | (la >> 15));
        f[7] = uint8_t(la >> 7), f[8] = uint8_t((la & 0x7F) << 1 | (lo >> 16)), f[9] = uint8_t(lo >> 8);
        f[10] = uint8_t(lo);
        break;
    }
    case 2:
        f[4] = 19 << 3 | 1, f[5] = 0x44, f[6] = 0x09, f[7] = 0x94, f[8] = 0x08, f[9] = 0x38, f[10] = 0x17;
        break;
    default:
        f[4] = 4 << 3, f[5] = 0x2C, f[6] = 0xC3, f[7] = 0x71, f[8] = 0xC3, f[9] = 0x2C, f[10] = 0xE0;
        break;
    }
    return with_parity(f);
}

// Link GPS 3-D fix near the traffic, so positions decode locally.
void link_fix() {
    Bytes m(GDL90_LINK_GPS_LEN, 0);
    m[0] = GDL90_ID_LINK_GPS;
    m[1] = 3;
    const int32_t lat = 522580000, lon = 39180000;
    for (int b = 0; b < 4; ++b) m[7 + b] = uint8_t(uint32_t(lat) >> (8 * b)), m[11 + b] = uint8_t(uint32_t(lon) >> (8 * b));
    TrafficRecord r;
    report_decode(m.data(), m.size(), &r);
}

void BM_AdsbApplyFrameFullTable(benchmark::State& state) {
    adsb_decoder_init();
    report_decoder_init();
    link_fix();
    std::vector<Bytes> frames;
    for (int kind = 0; kind < 4; ++kind) {
        for (uint32_t i = 0; i < ADSB_TRACK_COUNT; ++i) frames.push_back(squitter(i, kind));
    }
    for (const Bytes& f : frames) adsb_apply_frame(f.data(), 14, 0);
    int used = 0;
    for (const AdsbTrack& t : adsb_tracks()) used += t.freshness != 0;
    if (used != ADSB_TRACK_COUNT) state.SkipWithError("table not full");
    // Interleave the aircraft so successive frames hit different tracks.
    std::vector<Bytes> order;
    for (uint32_t i = 0; i < ADSB_TRACK_COUNT; ++i) {
        for (int kind = 0; kind < 4; ++kind) order.push_back(frames[size_t(kind) * ADSB_TRACK_COUNT + (i * 61) % ADSB_TRACK_COUNT]);
    }
    // Every aircraft's frames come 0.64 s apart (a 10 ms tick per 16 frames),
    // so positions decode around the track's own, as on a busy day.
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(adsb_apply_frame(order[n].data(), 14, 0));
        if (++n == order.size()) n = 0;
        if ((n & 15) == 0) dev_tick_advance(1);
    }
    int positions = 0;
    for (const AdsbTrack& t : adsb_tracks()) positions += (t.valid & ADSB_POSITION) != 0;
    if (positions != ADSB_TRACK_COUNT) state.SkipWithError("positions lost");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdsbApplyFrameFullTable);

// Worst case: every frame is a new aircraft, so each one scans the table for
// a record and evicts the farthest.
void BM_AdsbNewAircraftFullTable(benchmark::State& state) {
    adsb_decoder_init();
    report_decoder_init();
    link_fix();
    for (uint32_t i = 0; i < ADSB_TRACK_COUNT; ++i) {
        const Bytes f = squitter(i, 0);
        adsb_apply_frame(f.data(), 14, 0);
    }
    std::vector<Bytes> fresh;
    for (uint32_t i = ADSB_TRACK_COUNT; i < 4 * ADSB_TRACK_COUNT; ++i) fresh.push_back(squitter(i, 0));
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(adsb_apply_frame(fresh[n].data(), 14, 0));
        if (++n == fresh.size()) n = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdsbNewAircraftFullTable);

void BM_ModesParity(benchmark::State& state) {
    const Bytes f = squitter(1, 2);
    for (auto _ : state) benchmark::DoNotOptimize(modes_parity(f.data(), 14));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModesParity);

}  // namespace

BENCHMARK_MAIN();
