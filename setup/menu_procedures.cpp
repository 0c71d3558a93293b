#include "setup/menu_procedures.h"

#include <array>
#include <cstddef>

#include "setup/calibration.h"
#include "setup/monitors.h"

namespace {

// In the order of ProcedureId: edit, draw, handle and, where the left key
// can cancel the procedure, cancel.
const std::array<MenuProcedure, PROCEDURE_COUNT + 1> PROCEDURES = {{
    {}, // NONE
    {pitot_zero_edit, pitot_zero_draw, pitot_zero_handle},
    {zrmag_install_edit, zrmag_install_draw, zrmag_install_handle, zrmag_install_cancel},
    {zrmag_cal_edit, zrmag_cal_draw, zrmag_cal_handle},
    {mag_monitor_edit, mag_monitor_draw, nullptr},
    {vibe_monitor_edit, vibe_monitor_draw, nullptr},
    {gyro_cal_edit, gyro_cal_draw, gyro_cal_handle},
    {int_mag_cal_edit, int_mag_cal_draw, int_mag_cal_handle},
    {reset_zrlink_edit, reset_zrlink_draw, reset_zrlink_handle},
    {tamber_gtm_edit, tamber_gtm_draw, tamber_gtm_handle},
}};

} // namespace

const MenuProcedure& menu_procedure(ProcedureId id)
{
    const auto i = static_cast<size_t>(id);
    return i < PROCEDURES.size() ? PROCEDURES[i] : PROCEDURES[0];
}
