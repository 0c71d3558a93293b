/*
 * Reads the stored field strength and falls back to the default when the source or its entry is
 * unusable.
 */
#include "flightdata/field_reference.h"

#include "device/param_store.h"

bool field_ref_stored(uint8_t source, float* out_ut) {
    const int32_t tenths = cal_get(CAL_FIELD_REF);
    const bool usable = source == FIELD_FROM_USER ? tenths >= FIELD_REF_USER_MIN && tenths <= FIELD_REF_USER_MAX
                                                  : tenths > 0;
    if (usable && out_ut != nullptr) *out_ut = static_cast<float>(tenths) / 10.0f;
    return usable;
}

float field_ref_from_store() {
    const uint8_t source = cal_get_byte(CAL_FIELD_SOURCE);
    float ref = FIELD_REF_DEFAULT_UT;
    // The result can be ignored: a refused entry leaves ref at the 50 uT default.
    if (source == FIELD_FROM_GPS_WMM || source == FIELD_FROM_USER) field_ref_stored(source, &ref);
    return ref;
}
