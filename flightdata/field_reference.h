// The expected strength of the Earth's field as the CalStore keeps it for the
// magnetometer: CalStore 21 (low byte) names its source (0 the default 50 uT,
// 1 the magnetic model at the own position, 2 entered by the installer) and
// CalStore 20 holds the strength in tenths of a microtesla.
#pragma once

#include <cstdint>

#include "device/param_store.h"

constexpr CalIndex CAL_FIELD_REF{20};     // the strength, tenths of a microtesla
constexpr CalIndex CAL_FIELD_SOURCE{21};  // low byte: one of the sources below

constexpr float FIELD_REF_DEFAULT_UT = 50.0f;
// Field reference sources.
constexpr uint8_t FIELD_FROM_DEFAULT = 0;
constexpr uint8_t FIELD_FROM_GPS_WMM = 1;
constexpr uint8_t FIELD_FROM_USER = 2;
// What an installer may enter, tenths of a microtesla (25.0 to 65.0 uT).
constexpr int32_t FIELD_REF_USER_MIN = 250;
constexpr int32_t FIELD_REF_USER_MAX = 650;
constexpr int32_t FIELD_REF_USER_DEFAULT = 500;

// The strength in microtesla that CalStore 20 holds for a source, when it is
// one that source can have left there: an entry within the installer's range,
// or any positive result of the model. False for anything else (an empty
// store's 0 would make every field look like interference).
bool field_ref_stored(uint8_t source, float* out_ut);

// The reference for the source CalStore 21 names: CalStore 20 for sources 1
// and 2 when usable, else the default 50.0 uT.
float field_ref_from_store();
