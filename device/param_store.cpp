#include "device/param_store.h"

#include <array>

namespace {

struct Stores {
    std::array<int32_t, PARAM_COUNT> param{};
    std::array<int32_t, CAL_COUNT> cal{};
    std::array<int32_t, LAYOUT_COUNT> layout{};
    std::array<uint8_t, LAYOUT_COUNT> layout_bytes{}; // low byte of each layout word
    std::array<int32_t, RESUME_COUNT> resume{};
    uint32_t param_generation = 0;
    uint32_t cal_generation = 0;
    uint32_t layout_generation = 0;
    uint32_t resume_generation = 0;
};

struct ParamDefault {
    ParamId id;
    int32_t value;
};

// Factory settings, loaded at every start. Indices not listed stay 0.
const ParamDefault k_param_defaults[] = {
    {PARAM_RESERVED_0, 21},
    {PARAM_RESERVED_1, 69},
    {PARAM_USER_VIEW, 0},
    {PARAM_HDG_BUG, 0},
    {PARAM_SELECTED_ALT, 5000},
    {PARAM_DEMO_MODE, 1},
    {PARAM_SERIAL_2, 1},        // Tamber transponder
    {PARAM_IAS_VMC, 60},
    {PARAM_TRAFFIC_SOURCE, 0},
    {PARAM_TRAFFIC_FILTER, 0},
    {PARAM_IAS_VYSE, 90},
    {PARAM_UNIT_FUNCTION, 0},   // attitude
    {PARAM_FUNCTION_LOCK, 0},
    {PARAM_PITCH_TRIM, 0},
    {PARAM_ROLL_TRIM, 0},
    {PARAM_SLIP_TRIM, 0},
    {PARAM_OAT_TRIM, 0},
    {PARAM_IAS_TRIM, 0},
    {PARAM_IAS_VSO, 50},
    {PARAM_IAS_VS1, 60},
    {PARAM_IAS_VFE, 100},
    {PARAM_IAS_VNO, 150},
    {PARAM_IAS_VNE, 175},
    {PARAM_IAS_UNITS, 0},
    {PARAM_BARO_UNITS, 0},
    {PARAM_TEMP_UNITS, 0},
    {PARAM_SERIAL_1, 2},
    {PARAM_UI_STYLE, 0},
    {PARAM_UI_FONT, 0},
    {PARAM_AUDIO_VOL, 5},
    {PARAM_AOA_ALERT, 0},
    {PARAM_AOA_HIGH_LIM, 15},
    {PARAM_AOA_LOW_LIM, 5},
    {PARAM_G_ALERT, 0},
    {PARAM_G_POS_LIM, 2},
    {PARAM_G_NEG_LIM, -2},
    {PARAM_ROLL_ALERT, 0},
    {PARAM_ROLL_LIM, 35},
    {PARAM_TRAK_STAB, 1},
    {PARAM_OWN_ADDRESS, 0},
    {PARAM_AID_MODE, 1},
    {PARAM_SERIAL_3, 1},        // ZR-Link module
    {PARAM_AOA_FUNC, 0},
    {PARAM_SERIAL_4, 0},
    {PARAM_RESERVED_65, 533},
    {PARAM_GPS_NAV_SRC, 0},
    {PARAM_TAS_UNITS, 0},
    {PARAM_AP_STEERING_MODE, 0},
};

Stores s_stores;

// The enum names every valid index, but a cast can still make any byte; such
// an index reads 0 and is never written.
bool param_index_ok(int i) { return i >= 0 && i < PARAM_COUNT; }

} // namespace

// Only a run-time StoreIndex built outside a constant expression gets here;
// the accessors then drop the index as out of range.
void store_index_out_of_range() {}

void param_load_defaults()
{
    std::array<int32_t, PARAM_COUNT> defaults{};
    for (const ParamDefault& d : k_param_defaults)
        defaults[d.id] = d.value;
    if (defaults != s_stores.param)
        s_stores.param_generation += 1;
    s_stores.param = defaults;
}

int32_t param_get(ParamId id)
{
    return param_index_ok(id) ? s_stores.param[id] : 0;
}

uint8_t param_get_byte(ParamId id)
{
    return static_cast<uint8_t>(param_get(id) & 0xFF);
}

void param_set(ParamId id, int32_t value)
{
    if (!param_index_ok(id) || s_stores.param[id] == value)
        return;
    s_stores.param[id] = value;
    s_stores.param_generation += 1;
}

void param_set_byte(ParamId id, uint8_t value)
{
    param_set(id, static_cast<int32_t>(value));
}

void param_commit() {}

int32_t cal_get(int index)
{
    return (index >= 0 && index < CAL_COUNT) ? s_stores.cal[index] : 0;
}

uint8_t cal_get_byte(int index)
{
    return static_cast<uint8_t>(cal_get(index) & 0xFF);
}

void cal_set(int index, int32_t value)
{
    if (index < 0 || index >= CAL_COUNT || s_stores.cal[index] == value)
        return;
    s_stores.cal[index] = value;
    s_stores.cal_generation += 1;
}

void cal_set_byte(int index, uint8_t value)
{
    cal_set(index, static_cast<int32_t>(value));
}

int32_t layout_get(int index)
{
    return (index >= 0 && index < LAYOUT_COUNT) ? s_stores.layout[index] : 0;
}

uint8_t layout_get_byte(int index)
{
    return (index >= 0 && index < LAYOUT_COUNT) ? s_stores.layout_bytes[index] : 0;
}

void layout_set(int index, int32_t value)
{
    if (index < 0 || index >= LAYOUT_COUNT || s_stores.layout[index] == value)
        return;
    s_stores.layout[index] = value;
    s_stores.layout_bytes[index] = static_cast<uint8_t>(value & 0xFF);
    s_stores.layout_generation += 1;
}

void layout_commit(int32_t) {}

int32_t resume_get(ResumeId id)
{
    return id < RESUME_COUNT ? s_stores.resume[id] : 0;
}

void resume_set(ResumeId id, int32_t value)
{
    if (id >= RESUME_COUNT || s_stores.resume[id] == value)
        return;
    s_stores.resume[id] = value;
    s_stores.resume_generation += 1;
}

uint32_t param_generation() { return s_stores.param_generation; }
uint32_t cal_generation() { return s_stores.cal_generation; }
uint32_t layout_generation() { return s_stores.layout_generation; }
uint32_t resume_generation() { return s_stores.resume_generation; }

void stores_clear()
{
    s_stores = Stores{};
}
