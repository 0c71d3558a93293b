#include "fields/field_table.h"

#include "frame/page_framework.h"

namespace {

constexpr uint32_t id_bit(int id) { return 1u << id; }
constexpr uint32_t id_range(int first, int last)
{
    uint32_t m = 0;
    for (int i = first; i <= last; ++i)
        m |= id_bit(i);
    return m;
}

constexpr uint32_t VALUES = id_range(15, 30);  // the small value fields but BARO

using K = FieldKind;
const std::array<FieldIdInfo, FIELD_ID_COUNT> IDS = {{
    {"-NONE-", "", "", K::EMPTY},
    {"GPS TRK", "", "", K::HEADING_TAPE},
    {"DG HDG", "", "", K::HEADING_TAPE},
    {"", "", "", K::UNUSED},
    {"HDG ROSE", "HDG", "ROSE", K::MAIN_HEADING},
    {"GPS HSI", "GPS", "HSI", K::MAIN_HEADING},
    {"GPS ARC", "GPS", "ARC", K::MAIN_HEADING},
    {"", "", "", K::UNUSED},
    {"", "", "", K::UNUSED},
    {"IAS", "", "", K::LARGE},
    {"BARO ALT", "", "ALT", K::LARGE}, // the box on the attitude page, a value elsewhere
    {"AOA", "", "", K::LARGE},
    {"V TREND", "", "", K::LARGE},
    {"G LOAD", "", "", K::LARGE},      // left gauge
    {"G LOAD", "", "", K::LARGE},      // right gauge
    {"HDG", "HDG", "", K::VALUE},
    {"BUS VOLTS", "BUSV", "", K::VALUE},
    {"SET ALT", "SALT", "", K::VALUE},
    {"VERT SPD", "VS", "", K::VALUE},
    {"GLOAD", "GLOAD", "", K::VALUE},
    {"MAG HDG", "MHDG", "", K::VALUE},
    {"OAT", "OAT*C", "OAT*F", K::VALUE}, // "*" is the font's degree sign
    {"TAS", "TAS", "", K::VALUE},
    {"DALT", "DALT", "", K::VALUE},
    {"GPS WPT", "WPT", "", K::VALUE},
    {"GPS DIST", "DIST", "", K::VALUE},
    {"GPS GS", "GS", "", K::VALUE},
    {"GPS TRK", "TRK", "", K::VALUE},
    {"GPS XTE", "XTE", "", K::VALUE},
    {"GPS DTRK", "DTRK", "", K::VALUE},
    {"GPS BRG", "BRG", "", K::VALUE},
    {"BARO", "BARO", "", K::VALUE},
}};

// Attitude page, slots 0..8. The large indicators draw at fixed places of
// their own; their slots name where the editor's frame goes.
constexpr std::array<FieldSlot, ATTITUDE_SLOTS> ATTITUDE = {{
    {90, 190, id_bit(0) | id_bit(11) | id_bit(13), 3, 90, 190},  // AOA or left G gauge
    {35, 180, id_bit(0) | VALUES, 2, 35, 180},
    {30, 119, id_bit(0) | id_bit(9), 4, 30, 119},                 // airspeed scale
    {40, 70, id_bit(0) | VALUES, 5, 40, 70},
    {157, 46, id_bit(0) | id_bit(1) | id_bit(2), 1, 157, 46},     // heading tape
    {280, 70, id_bit(0) | VALUES, 6, 280, 70},
    {288, 118, id_bit(0) | id_bit(10), 7, 288, 118},              // altitude box
    {280, 180, id_bit(0) | VALUES | id_bit(31), 8, 280, 180},
    {230, 190, id_bit(0) | id_bit(12) | id_bit(14), 9, 230, 190}, // trend arc or right G gauge
}};

// Heading page, slots 0..6; beside the arc slots 2 and 4 sit 30 rows lower
// and 40 columns further out.
constexpr std::array<FieldSlot, HEADING_SLOTS> HEADING = {{
    {35, 180, id_bit(0) | VALUES, 2, 35, 180},
    {25, 140, id_bit(0) | VALUES, 3, 25, 140},
    {115, 70, id_bit(0) | VALUES, 4, 75, 100},
    {158, 30, id_bit(4) | id_bit(5) | id_bit(6), 1, 158, 30},     // main presentation
    {210, 70, id_bit(0) | VALUES, 5, 250, 100},
    {290, 140, id_bit(0) | id_bit(10) | VALUES, 6, 290, 140},
    {280, 180, id_bit(0) | VALUES | id_bit(31), 7, 280, 180},
}};

template <size_t N>
constexpr std::array<int8_t, N> drawing_order(const std::array<FieldSlot, N>& slots)
{
    std::array<int8_t, N> order{};
    for (size_t i = 0; i < N; ++i)
        order[static_cast<size_t>(slots[i].rank - 1)] = static_cast<int8_t>(i);
    return order;
}

template <size_t N>
constexpr bool ranks_are_a_permutation(const std::array<FieldSlot, N>& slots)
{
    std::array<bool, N> seen{};
    for (const FieldSlot& s : slots) {
        if (s.rank < 1 || s.rank > static_cast<int>(N) || seen[static_cast<size_t>(s.rank - 1)])
            return false;
        seen[static_cast<size_t>(s.rank - 1)] = true;
    }
    return true;
}

static_assert(ranks_are_a_permutation(ATTITUDE) && ranks_are_a_permutation(HEADING),
              "every slot is drawn exactly once");

constexpr std::array<int8_t, ATTITUDE_SLOTS> ATTITUDE_ORDER = drawing_order(ATTITUDE);
constexpr std::array<int8_t, HEADING_SLOTS> HEADING_ORDER = drawing_order(HEADING);

const FieldIdInfo NO_ID{};

} // namespace

const FieldIdInfo& field_id_info(uint16_t id) { return id < FIELD_ID_COUNT ? IDS[id] : NO_ID; }
const std::array<FieldIdInfo, FIELD_ID_COUNT>& field_id_table() { return IDS; }

std::span<const FieldSlot> field_slots(int32_t mode)
{
    if (mode == MODE_ATTITUDE)
        return ATTITUDE;
    if (mode == MODE_HEADING)
        return HEADING;
    return {};
}

const FieldSlot* field_slot(int32_t mode, int slot)
{
    const std::span<const FieldSlot> slots = field_slots(mode);
    return slot >= 0 && static_cast<size_t>(slot) < slots.size() ? &slots[static_cast<size_t>(slot)] : nullptr;
}

int field_slot_in_drawing_order(int32_t mode, int n)
{
    if (n < 0)
        return -1;
    if (mode == MODE_ATTITUDE && n < ATTITUDE_SLOTS)
        return ATTITUDE_ORDER[static_cast<size_t>(n)];
    if (mode == MODE_HEADING && n < HEADING_SLOTS)
        return HEADING_ORDER[static_cast<size_t>(n)];
    return -1;
}

bool field_id_allowed(int32_t mode, int slot, uint16_t id)
{
    const FieldSlot* s = field_slot(mode, slot);
    return s != nullptr && id < FIELD_ID_COUNT && (s->allowed & id_bit(id)) != 0;
}
