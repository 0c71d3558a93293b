#include "gps/gps_nav_store.h"

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "gps/aviation_format.h"
#include "gps/gps_update.h"
#include "gps/nmea_input.h"
#include "gps/serial_line.h"
#include "gps/track_stabilisation.h"
#include "util/vec_math.h"

#include <cmath>
#include <cstring>

namespace {

// Bytes one gps_nav_task run takes at most: a second of 9600 baud, so a
// reader that never runs dry cannot hold the instrument up.
constexpr int32_t MAX_BYTES_PER_TASK = 960;

struct GpsInput {
    GpsNavStore nav;
    SerialLine line;                 // assembler of the input mode in force
    GpsByteReader reader = nullptr;  // port 1, installed by the host
};

} // namespace

static GpsInput s_gps;

namespace {

bool serial_mode(int32_t mode)
{
    return mode == GPS_INPUT_AVIATION || mode == GPS_INPUT_NMEA_4800 || mode == GPS_INPUT_NMEA_9600;
}

// Directions of the navigator: [0, 360], where 360 stays 360 (north).
float wrap_direction(float deg)
{
    return wrap_positive(deg, 360);
}

// The variation that makes true directions magnetic: the input's own while it
// is current, else the magnetic model's at the fix. False when neither is
// known.
bool variation_in_use(int32_t* var)
{
    const GpsNavStore& n = s_gps.nav;
    if (n.count[GPS_MAGVAR] > 0) {
        *var = n.magvar;
        return true;
    }
    if (n.model_magvar_known) {
        *var = n.model_magvar;
        return true;
    }
    *var = 0;
    return false;
}

// A stored direction made magnetic where it was received true and a
// variation is known.
float magnetic(float deg, bool is_true)
{
    int32_t var = 0;
    if (is_true && variation_in_use(&var))
        deg -= static_cast<float>(var);
    return wrap_direction(deg);
}

void refresh(GpsGroup g)
{
    s_gps.nav.count[g] = GPS_FRESH_TICKS;
    s_gps.nav.has_value[g] = true;
    s_gps.nav.data_seen = true;
}

void clear_value(GpsGroup g)
{
    GpsNavStore& n = s_gps.nav;
    switch (g) {
    case GPS_TRACK: n.track = 0.0f; break;
    case GPS_GROUND_SPEED: n.ground_speed = 0; break;
    case GPS_DISTANCE: n.distance = 0.0f; break;
    case GPS_XTK: n.xtk = 0.0f; break;
    case GPS_DESIRED_TRACK: n.desired_track = 0.0f; break;
    case GPS_WAYPOINT: n.waypoint[0] = '\0'; break;
    case GPS_BEARING: n.bearing = 0.0f; break;
    case GPS_MAGVAR: n.magvar = 0; break;
    case GPS_LATITUDE: n.latitude = 0.0f; break;
    case GPS_LONGITUDE: n.longitude = 0.0f; break;
    case GPS_GROUP_COUNT: break;
    }
    n.count[g] = 0;
    n.valid[g] = false;
    n.has_value[g] = false;
}

void set_value(GpsGroup g, const GpsUpdate& u)
{
    GpsNavStore& n = s_gps.nav;
    const float v = u.item[g].value;
    switch (g) {
    case GPS_TRACK:
        n.track = v;
        n.track_true = u.directions_true;
        break;
    case GPS_GROUND_SPEED: n.ground_speed = static_cast<int32_t>(v); break;
    case GPS_DISTANCE: n.distance = v; break;
    case GPS_XTK: n.xtk = v; break;
    case GPS_DESIRED_TRACK:
        n.desired_track = v;
        n.desired_track_true = u.directions_true;
        n.own_desired_track_count = GPS_FRESH_TICKS;
        break;
    case GPS_WAYPOINT:
        std::memcpy(n.waypoint, u.waypoint, sizeof n.waypoint);
        n.waypoint[sizeof n.waypoint - 1] = '\0';
        break;
    case GPS_BEARING:
        n.bearing = v;
        n.bearing_true = u.directions_true;
        break;
    case GPS_MAGVAR: n.magvar = static_cast<int32_t>(v); break;
    case GPS_LATITUDE: n.latitude = v; break;
    case GPS_LONGITUDE: n.longitude = v; break;
    case GPS_GROUP_COUNT: break;
    }
    refresh(g);
}

void apply_item(GpsGroup g, const GpsUpdate& u)
{
    switch (u.item[g].action) {
    case GpsAction::Set: set_value(g, u); break;
    case GpsAction::Clear: clear_value(g); break;
    case GpsAction::Hold:
        if (s_gps.nav.has_value[g])
            refresh(g);
        break;
    case GpsAction::Keep: break;
    }
}

// The RMB bearing as the desired track while the navigator sends none of
// its own: every RMB, so the course follows the route without waiting for a
// countdown to run out.
void bearing_as_desired_track(const GpsUpdate& u)
{
    GpsNavStore& n = s_gps.nav;
    if (!u.bearing_feeds_desired_track || n.own_desired_track_count > 0)
        return;
    if (u.item[GPS_BEARING].action == GpsAction::Set) {
        n.desired_track = n.bearing;
        n.desired_track_true = n.bearing_true;
        refresh(GPS_DESIRED_TRACK);
    } else if (u.item[GPS_BEARING].action == GpsAction::Clear) {
        clear_value(GPS_DESIRED_TRACK);
    }
}

void handle_line(const SerialLine& line)
{
    GpsUpdate u;
    if (s_gps.nav.input_mode == GPS_INPUT_AVIATION) {
        if (aviation_line_decode(line.text, line.length, u))
            gps_nav_apply(u);
        return;
    }
    const NmeaResult r = nmea_sentence_decode(line.text, line.length, u);
    if (r == NmeaResult::BadChecksum || r == NmeaResult::CutShort) {
        ++s_gps.nav.sentences_damaged;
    } else if (r != NmeaResult::Other && r != NmeaResult::NotSentence) {
        ++s_gps.nav.sentences_read;
        gps_nav_apply(u);
    }
}

// Input mode 4: the transponder's own GPS, read through the device layer.
void take_transponder_fix()
{
    const float speed = dev_xpdr_gps_ground_speed();
    const float var = dev_xpdr_gps_magvar();
    const float track = dev_xpdr_gps_true_track();
    const float lat = dev_xpdr_gps_latitude();
    const float lon = dev_xpdr_gps_longitude();
    const float alt = dev_xpdr_gps_altitude();
    const bool usable = std::isfinite(speed) && std::isfinite(var) && std::isfinite(track)
        && std::isfinite(lat) && std::isfinite(lon) && std::isfinite(alt)
        && std::fabs(speed) < 1e6f && std::fabs(var) <= 180.0f;
    if (!dev_xpdr_gps_fix_valid() || !usable) {
        s_gps.nav.data_seen = false;
        return;
    }
    GpsUpdate u;
    u.item[GPS_GROUND_SPEED] = {GpsAction::Set, std::round(speed)};
    u.item[GPS_MAGVAR] = {GpsAction::Set, std::round(var)};
    u.item[GPS_TRACK] = {GpsAction::Set, wrap_direction(track)};
    u.item[GPS_LATITUDE] = {GpsAction::Set, lat};
    u.item[GPS_LONGITUDE] = {GpsAction::Set, lon};
    u.directions_true = true;
    u.track_event = true;
    gps_nav_apply(u);
    s_gps.nav.altitude = alt;
}

} // namespace

void gps_nav_apply(const GpsUpdate& given)
{
    GpsUpdate u = given;
    if (u.needs_fix && gps_nav_fix_void()) {
        // The receiver has just said it has no fix: its values without a
        // validity of their own are void too.
        for (GpsItem& item : u.item)
            if (item.action != GpsAction::Keep)
                item = GpsItem{GpsAction::Clear, 0.0f};
        u.track_event = false;
    }
    for (int g = 0; g < GPS_GROUP_COUNT; ++g)
        apply_item(static_cast<GpsGroup>(g), u);
    bearing_as_desired_track(u);
    GpsNavStore& n = s_gps.nav;
    if (u.has_fix_status) {
        n.fix = u.fix;
        n.fix_status_count = GPS_FRESH_TICKS;
    }
    if (u.date.year != 0)
        n.date = u.date;
    if (u.track_event)
        turn_since_fix_clear();
}

void gps_nav_init()
{
    s_gps = GpsInput{};
}

uint8_t gps_nav_serial_input() { return param_get_byte(PARAM_SERIAL_1); }

float gps_nav_track_deg()
{
    // Whole degrees, as the instrument keeps the track.
    const GpsNavStore& n = s_gps.nav;
    int32_t var = 0;
    if (n.track_true && variation_in_use(&var))
        return wrap_direction(std::round(n.track - static_cast<float>(var)));
    return wrap_direction(std::round(n.track));
}
bool gps_nav_track_valid() { return s_gps.nav.valid[GPS_TRACK] && s_gps.nav.data_seen; }
float gps_nav_true_track_deg()
{
    // The whole-degree magnetic track plus the variation, as the unit adds them.
    int32_t var = 0;
    if (!variation_in_use(&var))
        return gps_nav_track_deg();
    return wrap_direction(gps_nav_track_deg() + static_cast<float>(var));
}
bool gps_nav_track_magvar_valid()
{
    int32_t var = 0;
    return gps_nav_track_valid() && variation_in_use(&var);
}
int32_t gps_nav_ground_speed_kt() { return s_gps.nav.ground_speed; }
bool gps_nav_ground_speed_valid() { return s_gps.nav.valid[GPS_GROUND_SPEED] && s_gps.nav.data_seen; }
float gps_nav_distance_nm() { return s_gps.nav.distance; }
bool gps_nav_distance_valid() { return s_gps.nav.valid[GPS_DISTANCE] && s_gps.nav.data_seen; }
float gps_nav_bearing_deg() { return magnetic(s_gps.nav.bearing, s_gps.nav.bearing_true); }
bool gps_nav_bearing_valid() { return s_gps.nav.valid[GPS_BEARING] && s_gps.nav.data_seen; }
float gps_nav_desired_track_deg() { return magnetic(s_gps.nav.desired_track, s_gps.nav.desired_track_true); }
bool gps_nav_desired_track_valid() { return s_gps.nav.valid[GPS_DESIRED_TRACK] && s_gps.nav.data_seen; }
float gps_nav_xtk_nm() { return s_gps.nav.xtk; }
bool gps_nav_xtk_valid() { return s_gps.nav.valid[GPS_XTK] && s_gps.nav.data_seen; }
const char* gps_nav_waypoint_id() { return s_gps.nav.waypoint; }
bool gps_nav_waypoint_valid() { return s_gps.nav.valid[GPS_WAYPOINT] && s_gps.nav.data_seen; }
int32_t gps_nav_magvar_deg()
{
    int32_t var = 0;
    variation_in_use(&var);
    return var;
}
bool gps_nav_directions_true()
{
    const GpsNavStore& n = s_gps.nav;
    int32_t var = 0;
    return (n.track_true || n.bearing_true || n.desired_track_true) && !variation_in_use(&var);
}
bool gps_nav_fix_void() { return s_gps.nav.fix_status_count > 0 && !s_gps.nav.fix; }
uint32_t gps_nav_sentences_read() { return s_gps.nav.sentences_read; }
uint32_t gps_nav_sentences_damaged() { return s_gps.nav.sentences_damaged; }
bool gps_nav_date(GpsDate* date)
{
    *date = s_gps.nav.date;
    return s_gps.nav.date.year != 0;
}
bool gps_nav_receiving() { return s_gps.nav.receiving; }
bool gps_nav_position_valid() { return s_gps.nav.position_valid; }
bool gps_nav_has_fix() { return gps_nav_position_valid() || gps_nav_ground_speed_valid(); }
float gps_nav_latitude_deg() { return s_gps.nav.latitude; }
float gps_nav_longitude_deg() { return s_gps.nav.longitude; }
float gps_nav_altitude() { return s_gps.nav.altitude; }
int32_t gps_nav_input_mode() { return s_gps.nav.input_mode; }

void gps_nav_tick()
{
    GpsNavStore& n = s_gps.nav;
    for (int g = 0; g < GPS_GROUP_COUNT; ++g) {
        if (n.count[g] > 0)
            --n.count[g];
        n.valid[g] = n.count[g] >= 1;
    }
    if (n.receiving_count > 0)
        --n.receiving_count;
    if (n.own_desired_track_count > 0)
        --n.own_desired_track_count;
    if (n.fix_status_count > 0)
        --n.fix_status_count;
    n.receiving = n.receiving_count >= 1;
    // Only a fix gives a position (void sentences clear it), so fresh
    // coordinates are a valid position.
    n.position_valid = n.count[GPS_LATITUDE] >= 1 && n.count[GPS_LONGITUDE] >= 1;
}

void gps_nav_model_variation_set(float deg)
{
    GpsNavStore& n = s_gps.nav;
    n.model_magvar_known = std::isfinite(deg) && std::fabs(deg) <= 180.0f;
    n.model_magvar = n.model_magvar_known ? static_cast<int32_t>(std::lround(deg)) : 0;
}

void gps_nav_set_input(int32_t nav_source, int32_t serial_1, int32_t serial_2)
{
    if (nav_source < 0 || nav_source > 2 || serial_1 < 0 || serial_1 > 4 || serial_2 < 0 || serial_2 > 4)
        return;
    int32_t mode = GPS_INPUT_NONE;
    if (nav_source == 1)
        mode = serial_1;
    else if (nav_source == 2)
        mode = serial_2 == 1 ? GPS_INPUT_XPDR : GPS_INPUT_NONE;

    if (mode != s_gps.nav.input_mode) {
        // A new format starts its line assembly afresh.
        s_gps.line = serial_line_start(mode == GPS_INPUT_AVIATION ? SerialFraming::Aviation : SerialFraming::Nmea);
        s_gps.nav.input_mode = mode;
    }
    if (mode == GPS_INPUT_AVIATION || mode == GPS_INPUT_NMEA_9600)
        dev_set_baud(1, 9600);
    else if (mode == GPS_INPUT_NMEA_4800)
        dev_set_baud(1, 4800);
}

void gps_nav_receive_byte(uint8_t byte)
{
    if (!serial_mode(s_gps.nav.input_mode))
        return;
    s_gps.nav.receiving_count = GPS_FRESH_TICKS;
    if (serial_line_push(s_gps.line, byte))
        handle_line(s_gps.line);
}

void gps_nav_set_byte_reader(GpsByteReader reader)
{
    s_gps.reader = reader;
}

void gps_nav_task()
{
    const int32_t mode = s_gps.nav.input_mode;
    if (mode == GPS_INPUT_XPDR) {
        take_transponder_fix();
        return;
    }
    if (!serial_mode(mode) || s_gps.reader == nullptr)
        return;
    uint8_t byte = 0;
    for (int32_t i = 0; i < MAX_BYTES_PER_TASK && s_gps.reader(byte); ++i)
        gps_nav_receive_byte(byte);
}

GpsNavStore gps_nav_snapshot()
{
    return s_gps.nav;
}
