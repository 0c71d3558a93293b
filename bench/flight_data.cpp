// The flight-data path per frame tick at 50 Hz input (one packet a tick):
// parsing a FlightGear line or an X-Plane DATA packet and handing it to the
// device layer, and the whole host step with a real loopback socket
// (receive, check, parse, hand over) plus the sensor readings a frame makes.
// BM_SendOnly is the sender's share of BM_HostTick, to subtract.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/flight_input.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "host/flight_sources/fgfs_generic.h"
#include "host/flight_sources/flight_data_source.h"
#include "host/flight_sources/xplane_data.h"
#include "tests/support/xplane_packet.h"

namespace {

const std::string kLine =
    "30.000,5.500,10.250,8.250,110.00,115.00,3000.0,700.0,-0.250,1.155,4.62,9.0,52.3000000,4.7600000,"
    "10.25,115.00,29.92,3010.0\n";

std::vector<uint8_t> xplane_packet() {
    XplanePacket p;
    p.record(3, {110, 109, 115, 118})
        .record(4, {0.17f, -999, 700, -999, 1.15f})
        .record(6, {26.9f, 9.0f})
        .record(7, {29.92f})
        .record(17, {5.5f, 30.0f, 10.25f, 8.25f})
        .record(18, {4.6f, 0.1f, 12.0f, 1.0f, -999, -999, -999, -0.25f})
        .record(20, {52.3f, 4.76f, 3010, 2900, 0, 3000});
    return p.bytes;
}

void set_up_device() {
    stores_clear();
    param_load_defaults();
    dev_init();
    flight_input_init();
    RunSources s;
    s.flight_data = true;
    run_sources_set(s);
}

// What one frame reads of the sensors: attitude, heading, air data, alerts.
float read_sensors() {
    return dev_roll() + dev_pitch() + dev_slip() + dev_heading() + dev_load_factor() + dev_aoa() + dev_ias() +
           dev_tas() + dev_vs() + dev_pressure_alt() + static_cast<float>(dev_indicated_alt()) + dev_oat() +
           static_cast<float>(dev_attitude_valid() + dev_alignment_complete()) +
           (dev_air_data_valid() ? 1.0f : 0.0f);
}

// One packet a frame: parse, hand over, and what the frame reads.
template <typename Parse>
void parse_and_hand_over(benchmark::State& state, Parse parse) {
    set_up_device();
    for (auto _ : state) {
        FlightFrame f;
        parse(f);
        flight_input_update(f, dev_ticks());
        benchmark::DoNotOptimize(read_sensors());
    }
}

void BM_FgfsParseAndHandOver(benchmark::State& state) {
    parse_and_hand_over(state, [](FlightFrame& f) { fgfs_generic_parse(kLine.data(), kLine.size(), f); });
}
BENCHMARK(BM_FgfsParseAndHandOver);

void BM_XplaneParseAndHandOver(benchmark::State& state) {
    const std::vector<uint8_t> p = xplane_packet();
    parse_and_hand_over(state, [&](FlightFrame& f) { xplane_data_parse(p.data(), p.size(), f); });
}
BENCHMARK(BM_XplaneParseAndHandOver);

struct Sender {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    explicit Sender(uint16_t port) {
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd); }
    void send(const void* data, size_t n) const {
        sendto(fd, data, n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
};

constexpr uint16_t BENCH_PORT = 45515;

void BM_HostTick(benchmark::State& state) {
    set_up_device();
    const bool xplane = state.range(0) != 0;
    FlightDataSettings settings;
    settings.kind = xplane ? FlightDataKind::XPlane : FlightDataKind::FlightGear;
    settings.port = BENCH_PORT;
    flight_data_open(settings, 0);
    const std::vector<uint8_t> x = xplane_packet();
    const Sender sender(BENCH_PORT);
    uint64_t now = 0;
    for (auto _ : state) {
        if (xplane) {
            sender.send(x.data(), x.size());
        } else {
            sender.send(kLine.data(), kLine.size());
        }
        now += 20;
        dev_tick_advance(2);
        flight_data_poll(now);
        benchmark::DoNotOptimize(read_sensors());
    }
    state.counters["packets"] = static_cast<double>(flight_data_stats().packets);
    flight_data_close();
}
BENCHMARK(BM_HostTick)->Arg(0)->Arg(1)->ArgName("xplane");

void BM_SendOnly(benchmark::State& state) {
    // The same datagrams to a socket that drains them once per batch.
    const int sink = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(BENCH_PORT + 1);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sink, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const Sender sender(BENCH_PORT + 1);
    char buf[256];
    for (auto _ : state) {
        sender.send(kLine.data(), kLine.size());
        benchmark::DoNotOptimize(recv(sink, buf, sizeof buf, MSG_DONTWAIT));
    }
    close(sink);
}
BENCHMARK(BM_SendOnly);

}  // namespace

BENCHMARK_MAIN();
