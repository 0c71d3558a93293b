// The messages exchanged with the link module: what the instrument sends once
// per second (attitude, instrument data, identification), the one-time device
// information, the reset command, and the handling of every received message.
#pragma once

#include <cstddef>
#include <cstdint>

struct TrafficRecord;

// Message identifiers (first byte of every message) besides the decoded
// reports of link/gdl90_reports.h (10, 20, 32, 33, 39).
constexpr uint8_t GDL90_ID_HEARTBEAT = 0;
constexpr uint8_t GDL90_ID_IDENTIFICATION = 37;
constexpr uint8_t GDL90_ID_SENSOR = 40;
constexpr uint8_t GDL90_ID_FOREFLIGHT = 101;
constexpr uint8_t GDL90_ID_QUILLON = 117;

// Lengths of the messages the instrument sends, CRC included.
constexpr size_t LINK_DEVICE_INFO_LEN = 121;
constexpr size_t LINK_AHRS_LEN = 15;
constexpr size_t LINK_INSTRUMENT_DATA_LEN = 38;
constexpr size_t LINK_IDENTIFICATION_LEN = 28;
constexpr size_t LINK_RESET_COMMAND_LEN = 12;

// The system's name of an identifier ("TRAFFIC_REP"), or nullptr when unknown.
const char* link_message_name(uint8_t id);

// The values the instrument reports to the link module, gathered once per second.
struct LinkAirData {
    float roll_deg = 0.0f;
    float pitch_deg = 0.0f;
    float heading_deg = 0.0f;
    float ias_kt = 0.0f;
    float tas_kt = 0.0f;
    float pressure_alt_ft = 0.0f;
    float extra_value = 0.0f;       // a further device reading, 0 in the simulator
    float accel_b_g = 0.0f;
    float accel_c_g = 0.0f;
    float normal_accel_g = 0.0f;
    float aoa_fraction = 0.0f;      // 0..1
    float vs_fpm = 0.0f;
    float oat_c = 0.0f;
    float density_alt_ft = 0.0f;
    float baro_setting_inhg = 0.0f;
    // Whether the sensors behind the values are current: roll and pitch
    // together, the heading, the two airspeeds. A value that is not current
    // goes out as its invalid code, or keeps the attitude message back.
    bool attitude_valid = true;
    bool heading_valid = true;
    bool ias_valid = true;
    bool tas_valid = true;
};

// Fills the record from the device layer (and the angle-of-attack indicator).
void link_air_data_read(LinkAirData* out);

// Pure message builders: write the complete message, CRC included, into out
// (at least the message's length). The attitude builder returns false and
// writes nothing when roll or pitch is not valid or exceeds 180 degrees in
// magnitude.
bool link_build_ahrs(const LinkAirData& d, uint8_t* out);
void link_build_instrument_data(const LinkAirData& d, uint8_t* out);
void link_build_identification(uint64_t serial, uint8_t* out);
void link_build_device_info(uint64_t serial, uint8_t* out);
void link_build_reset_command(uint8_t* out);

// Senders: build in the shared send buffer and frame it (nothing goes out
// until the peer has sent a handled message).
void link_send_device_info();
void link_send_ahrs();
void link_send_instrument_data();
void link_send_identification();
// The reset command restores the module's Wi-Fi settings; true when it went
// out (a peer is known and the write succeeded).
bool link_send_reset_command();

// Start-up: forget that device information was attempted, second counter 0.
void link_messages_init();
// Once per second, after the other once-per-second tasks.
void link_transmit_task();

// Handles one complete received message (identifier, payload, CRC). Returns
// true when the message was accepted.
bool link_message_dispatch(const uint8_t* message, size_t length);

// Sets the ownship record's magnetic track from its true track and the magnetic
// model's declination (valid bit 0x1), when the track, a position and an
// altitude are valid and the model gives a declination; for a report that
// gives a magnetic heading instead, the true heading from it the same way.
void link_ownship_mag_track(TrafficRecord* rec);
// A target report's magnetic heading (bit 0x1) turned into the true heading
// its symbol is drawn with (bit 0x40), with the declination at the target
// (at sea level when it has no altitude). The magnetic bit is cleared: a
// target keeps true directions only, and none where the model gives no
// declination.
void link_target_true_direction(TrafficRecord* rec);

// The fixed decimal year for the magnetic model, from the software's build date.
float build_decimal_year();


