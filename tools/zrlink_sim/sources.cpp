// What the simulated link module sends: its heartbeat, the ownship report and
// GPS message of the own aircraft, traffic reports of aircraft around it, and
// the replay of a capture file.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/zrlink_sim/sim_link.h"

namespace zrsim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr uint32_t kGpsEpochToUnix = 315964800;  // 1980-01-06 in Unix seconds
// Fixed start time of the simulated flight (2022-09-02 12:00:00 UTC), so two
// runs send the same bytes.
constexpr uint32_t kStartUnix = 1662120000;

// Moves a position along a track by a distance (flat earth; fine for tens of miles).
void move(double lat, double lon, double track_deg, double dist_nm, double* out_lat, double* out_lon) {
    // One minute of latitude is one nautical mile, hence the division by 60. A negative distance
    // moves backwards along the track, which the traffic source makes use of.
    const double dlat = dist_nm / 60.0 * std::cos(track_deg * kDeg);
    const double c = std::cos(lat * kDeg);
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees north, 60 nm
    // due east is 2 degrees. Next to a pole the division would blow up, so the longitude is left
    // alone there.
    const double dlon = c > 1e-6 ? dist_nm / 60.0 * std::sin(track_deg * kDeg) / c : 0.0;
    *out_lat = lat + dlat;
    *out_lon = lon + dlon;
    // A single correction is enough for an overshoot of less than one full turn.
    if (*out_lon > 180.0) *out_lon -= 360.0;
    if (*out_lon < -180.0) *out_lon += 360.0;
    if (*out_lat > 89.9) *out_lat = 89.9;
    if (*out_lat < -89.9) *out_lat = -89.9;
}

// Small deterministic generator for the traffic scene.
struct Lcg {
    // The fixed seed gives the same sequence, and so the same scene, on every run with the same
    // options.
    uint64_t s = 0x2545F4914F6CDD1Dull;
    double next() {  // 0..1
        // The product is meant to overflow; unsigned arithmetic wraps modulo 2^64.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 53 bits, as many as a double holds exactly, and divides by 2^53, so the
        // result can be 0 but stays below 1.
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Heartbeat, ownship report and link GPS message, each on its own schedule.
class StatusSource : public Source {
public:
    explicit StatusSource(const SimOptions& o) : o_(o) {}
    void step(double t, Sender& out) override {
        // An if and not a loop: after a stall, each call sends one overdue heartbeat until the
        // schedule has caught up.
        if (o_.heartbeat && t >= next_heartbeat_) {
            // Seconds since midnight. The start time lies at 43200, so t = 90.7 gives 43290, and
            // the value returns to 0 after twelve simulated hours.
            const uint32_t sod = (kStartUnix + static_cast<uint32_t>(t)) % 86400;
            out.send_message(gdl90enc::heartbeat(sod));
            next_heartbeat_ += 1.0;
        }
        // With a rate of 0 the period is so long that the reports due at t = 0 go out once and are
        // not repeated.
        const double period = o_.ownship_rate_hz > 0 ? 1.0 / o_.ownship_rate_hz : 1e30;
        if ((o_.ownship_report || o_.link_gps) && t >= next_ownship_) {
            double lat, lon, alt;
            // The position is computed once, so the report and the GPS message of one round agree.
            o_.ownship.at(t, &lat, &lon, &alt);
            if (o_.ownship_report) {
                gdl90enc::Report r;
                r.id = 10;
                r.address = o_.ownship.address;
                r.lat_deg = lat;
                r.lon_deg = lon;
                r.altitude_ft = static_cast<int32_t>(std::lround(alt));
                r.speed_kt = static_cast<int32_t>(std::lround(o_.ownship.speed_kt));
                r.vs_fpm = static_cast<int32_t>(std::lround(o_.ownship.vs_fpm));
                r.track_deg = o_.ownship.track_deg;
                std::strcpy(r.callsign, "ZRSIM");
                out.send_message(gdl90enc::report(r));
            }
            if (o_.link_gps) {
                gdl90enc::LinkGps g;
                g.fix_type = 3;
                g.satellites = 11;
                g.gps_time = kStartUnix - kGpsEpochToUnix + static_cast<uint32_t>(t);
                g.lat_deg = lat;
                g.lon_deg = lon;
                // One knot is 514.444 mm/s. 120 kt on track 90 gives an east speed of 61733 and a
                // north speed of 0.
                const double mms = o_.ownship.speed_kt * 514.444;
                g.north_mms = static_cast<int32_t>(std::lround(mms * std::cos(o_.ownship.track_deg * kDeg)));
                g.east_mms = static_cast<int32_t>(std::lround(mms * std::sin(o_.ownship.track_deg * kDeg)));
                // A foot is 304.8 mm, so 6500 ft becomes 1981200.
                g.altitude_mm = static_cast<int32_t>(std::lround(alt * 304.8));
                out.send_message(gdl90enc::link_gps(g));
            }
            // Adds to the scheduled time and not to t, so late calls do not make the schedule
            // drift.
            next_ownship_ += period;
        }
    }
    std::string describe() const override {
        char b[256];
        std::snprintf(b, sizeof b, "status: heartbeat %s, ownship %s, link GPS %s at %.4f %.4f, %.0f ft, track %.0f, %.0f kt",
                      o_.heartbeat ? "1/s" : "off", o_.ownship_report ? "on" : "off", o_.link_gps ? "on" : "off",
                      o_.ownship.lat_deg, o_.ownship.lon_deg, o_.ownship.alt_ft, o_.ownship.track_deg,
                      o_.ownship.speed_kt);
        return b;
    }

private:
    SimOptions o_;
    double next_heartbeat_ = 0.0;
    double next_ownship_ = 0.0;
};

// N aircraft flying straight lines through the area around the ownship, each
// reappearing on the far side when it leaves it. Reports go out as an even
// stream: total rate = N x rate, round robin over the aircraft.
class TrafficSource : public Source {
public:
    // The scene depends on the order of the random draws. Inserting one changes every value drawn
    // after it, while a higher traffic_count leaves the earlier aircraft as they were.
    explicit TrafficSource(const SimOptions& o) : o_(o) {
        Lcg rng;
        planes_.resize(static_cast<size_t>(o.traffic_count));
        for (size_t i = 0; i < planes_.size(); ++i) {
            Plane& p = planes_[i];
            // Bearing and distance place the aircraft around the start position of the ownship, at
            // least half a mile away when the range allows it. The ownship's later movement does
            // not shift the scene.
            const double bearing = rng.in(0, 360);
            const double dist = rng.in(0.5, o.traffic_range_nm);
            move(o.ownship.lat_deg, o.ownship.lon_deg, bearing, dist, &p.lat0, &p.lon0);
            p.track = rng.in(0, 360);
            p.speed = rng.in(80, 480);
            p.alt0 = o.ownship.alt_ft + rng.in(-4000, 4000);
            const double pick = rng.next();
            // Four in ten fly level, three climb and three descend. Level aircraft take one draw
            // fewer.
            p.vs = pick < 0.4 ? 0.0 : (pick < 0.7 ? rng.in(300, 2000) : -rng.in(300, 2000));
            p.address = 0xA00001 + static_cast<uint32_t>(i);
            std::snprintf(p.callsign, sizeof p.callsign, "ZR%04u", static_cast<unsigned>(i + 1));
            p.emitter = static_cast<uint8_t>(i % 7 == 0 ? 3 : 1);  // some large aircraft
        }
    }
    void step(double t, Sender& out) override {
        // The empty case must leave here, since the round robin below takes a remainder by the
        // number of aircraft.
        if (planes_.empty() || o_.traffic_rate_hz <= 0) return;
        const double total_rate = o_.traffic_rate_hz * static_cast<double>(planes_.size());
        // The total owed since the start, so rounding does not add up: 10 aircraft at 1 per second
        // owe 3 reports at t = 0.35. If 50 were sent and 200 are due, sent_ jumps to 190, ten
        // reports go out and 140 are dropped.
        const uint64_t due = static_cast<uint64_t>(t * total_rate);
        // A late loop sends at most a second's worth at once.
        if (due > sent_ + static_cast<uint64_t>(total_rate) + 1) sent_ = due - static_cast<uint64_t>(total_rate);
        while (sent_ < due) {
            const Plane& p = planes_[next_];
            // Kept apart from sent_, so dropped reports do not disturb the turn order of the
            // aircraft.
            next_ = (next_ + 1) % planes_.size();
            ++sent_;
            // Uses the current time, so reports sent late in a burst still carry present
            // positions.
            out.send_message(gdl90enc::report(report_of(p, t)));
        }
    }
    std::string describe() const override {
        char b[160];
        std::snprintf(b, sizeof b, "traffic: %d aircraft within %.0f nm, %.2f reports/s each (%.0f/s in all)",
                      o_.traffic_count, o_.traffic_range_nm, o_.traffic_rate_hz,
                      o_.traffic_rate_hz * o_.traffic_count);
        return b;
    }

private:
    struct Plane {
        double lat0 = 0, lon0 = 0, alt0 = 0, track = 0, speed = 0, vs = 0;
        uint32_t address = 0;
        char callsign[9] = {};
        uint8_t emitter = 1;
    };
    gdl90enc::Report report_of(const Plane& p, double t) const {
        // Fly for t seconds; past twice the range from the start, start over
        // from the other side so the scene stays populated.
        const double leg_nm = 2.0 * o_.traffic_range_nm + 10.0;
        // Runs from minus half a leg to plus half a leg. With a range of 15 nm the leg is 40 nm,
        // so at t = 0 an aircraft is 20 nm behind lat0, lon0. At 360 kt it passes that point after
        // 200 seconds and jumps back after 400.
        double dist = std::fmod(p.speed * t / 3600.0, leg_nm) - leg_nm / 2.0;
        double lat, lon;
        move(p.lat0, p.lon0, p.track, dist, &lat, &lon);
        // The time for one leg. The altitude restarts with the same period as the position, so a
        // climb does not go on across the jump. The speed is drawn from 80 upwards, so the
        // division is sound.
        const double leg_s = leg_nm / p.speed * 3600.0;
        const double tl = std::fmod(t, leg_s);
        double alt = p.alt0 + p.vs * tl / 60.0;
        // Keeps long climbs and descents between 500 and 45000 ft.
        if (alt < 500) alt = 500;
        if (alt > 45000) alt = 45000;
        gdl90enc::Report r;
        r.id = 20;
        r.address = p.address;
        r.lat_deg = lat;
        r.lon_deg = lon;
        r.altitude_ft = static_cast<int32_t>(std::lround(alt));
        r.speed_kt = static_cast<int32_t>(std::lround(p.speed));
        r.vs_fpm = static_cast<int32_t>(std::lround(p.vs));
        r.track_deg = p.track;
        r.emitter = p.emitter;
        // The length comes from the destination, so Plane::callsign must not be made smaller than
        // the array in the report.
        std::memcpy(r.callsign, p.callsign, sizeof r.callsign);
        return r;
    }
    SimOptions o_;
    std::vector<Plane> planes_;
    uint64_t sent_ = 0;
    size_t next_ = 0;
};

// A hex capture is plain printable text; a raw capture has control or high bytes.
bool is_hex_text(const std::string& s) {
    // Only separates text from binary. Printable characters that are not hex pass here and are
    // reported with their line number by read_hex_lines. An empty file passes as text too.
    for (unsigned char c : s) {
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) return false;
    }
    return true;
}

// One frame after another at a steady rate.
class ReplaySource : public Source {
public:
    ReplaySource(const SimOptions& o, std::vector<Bytes> frames)
        : o_(o), frames_(std::move(frames)) {}
    void step(double t, Sender& out) override {
        if (frames_.empty()) return;
        // The extra one makes the first frame due at t = 0: at 10 per second, three frames are due
        // by t = 0.25.
        const uint64_t due = static_cast<uint64_t>(t * o_.replay_rate_hz) + 1;
        while (sent_ < due && active()) {
            // The frames already have their flags, so they go through send() and not
            // send_message(), which would frame them again. sent_ keeps growing while looping, as
            // it is compared with due; only the remainder picks the frame.
            out.send(frames_[sent_ % frames_.size()]);
            ++sent_;
        }
    }
    bool active() const override { return o_.replay_loop || sent_ < frames_.size(); }
    std::string describe() const override {
        char b[200];
        std::snprintf(b, sizeof b, "replay: %zu frames from %s at %.1f/s%s", frames_.size(),
                      o_.replay_file.c_str(), o_.replay_rate_hz, o_.replay_loop ? ", looping" : "");
        return b;
    }

private:
    SimOptions o_;
    std::vector<Bytes> frames_;
    uint64_t sent_ = 0;
};

}  // namespace

void Ownship::at(double t, double* lat, double* lon, double* alt) const {
    move(lat_deg, lon_deg, track_deg, speed_kt * t / 3600.0, lat, lon);
    *alt = alt_ft + vs_fpm * t / 60.0;
}

std::unique_ptr<Source> make_status_source(const SimOptions& o) {
    return std::make_unique<StatusSource>(o);
}

std::unique_ptr<Source> make_traffic_source(const SimOptions& o) {
    return std::make_unique<TrafficSource>(o);
}

// Lines without bytes are left out, so each entry has at least one byte. On an error the lines
// read before it stay in the vector.
bool read_hex_lines(const std::string& path, std::vector<Bytes>* lines, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        Bytes b;
        // Holds the first digit of a byte until its partner arrives; -1 means none is waiting.
        // Separators are skipped even between the two digits, so "7 E" reads as 7E.
        int nibble = -1;
        for (char c : line) {
            if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ':') continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                *error = path + ":" + std::to_string(number) + ": not a hex digit: '" + c + "'";
                return false;
            }
            const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            if (nibble < 0) {
                nibble = v;
            } else {
                b.push_back(static_cast<uint8_t>(nibble << 4 | v));
                nibble = -1;
            }
        }
        // Digits pair up within one line only; a byte cannot run on into the next.
        if (nibble >= 0) {
            *error = path + ":" + std::to_string(number) + ": odd number of hex digits";
            return false;
        }
        if (!b.empty()) lines->push_back(std::move(b));
    }
    return true;
}

std::unique_ptr<Source> make_replay_source(const SimOptions& o, std::string* error) {
    // Binary mode keeps line-end translation from altering the bytes of a raw capture.
    std::ifstream in(o.replay_file, std::ios::binary);
    if (!in) {
        *error = "cannot open " + o.replay_file;
        return nullptr;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> frames;
    if (is_hex_text(all)) {
        std::vector<Bytes> lines;
        // Opens and reads the file a second time, now line by line.
        if (!read_hex_lines(o.replay_file, &lines, error)) return nullptr;
        for (Bytes& l : lines) {
            // front() relies on read_hex_lines leaving out empty lines. A line starting with 7E
            // must already hold its CRC, escapes and closing flag, as nothing is added to it.
            frames.push_back(l.front() == 0x7E ? l : gdl90enc::frame(gdl90enc::with_crc(l)));
        }
    } else {
        // Raw capture: cut the stream after each closing flag.
        Bytes cur;
        for (unsigned char c : all) {
            cur.push_back(c);
            // A flag that stands first in the piece opens a frame, so it does not cut.
            if (c == 0x7E && cur.size() > 1) {
                frames.push_back(cur);
                cur.clear();
            }
        }
        // Bytes after the last flag are kept, so a capture cut off in the middle of a frame
        // replays with that fragment.
        if (!cur.empty()) frames.push_back(cur);
    }
    // Without this an empty looping replay would count as active forever and send nothing.
    if (frames.empty()) {
        *error = o.replay_file + " holds no frames";
        return nullptr;
    }
    return std::make_unique<ReplaySource>(o, std::move(frames));
}

}  // namespace zrsim
