#include "setup/menu_procedures.h"

#include <array>
#include <cstddef>

namespace {

// In the order of ProcedureId. The procedures come with the calibration
// menus; until then every row is empty.
const std::array<MenuProcedure, PROCEDURE_COUNT + 1> PROCEDURES = {{
    {}, // NONE
    {}, // PITOT ZERO
    {}, // ZRMAG INSTL
    {}, // ZRMAG CAL
    {}, // MAG MONITOR
    {}, // VIBE MONITOR
    {}, // GYRO CAL
    {}, // INT MAG CAL
    {}, // RESET ZRLINK
    {}, // TAMBER GTM
}};

} // namespace

const MenuProcedure& menu_procedure(ProcedureId id)
{
    const auto i = static_cast<size_t>(id);
    return i < PROCEDURES.size() ? PROCEDURES[i] : PROCEDURES[0];
}
