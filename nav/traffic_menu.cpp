#include "nav/traffic_menu.h"

#include <array>

#include "device/param_store.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/pixel.h"
#include "util/format.h"

static TrafficMenuState s_menu;

namespace {

// Own address: 24 bits, six hexadecimal digits.
constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;

constexpr std::array<TrafficFilterMode, TRAFFIC_FILTER_MODES> FILTER_MODES = {{
    {"NORMAL", 2700, 2700, true},
    {"ABOVE", 8700, 2700, true},
    {"BELOW", 2700, 8700, true},
    {"ONLY OWN", TRAFFIC_NO_LIMIT, TRAFFIC_NO_LIMIT, true},
    {"NONE", TRAFFIC_NO_LIMIT, TRAFFIC_NO_LIMIT, false},
}};

void filter_apply(int32_t mode)
{
    const TrafficFilterMode& m = traffic_filter_mode(mode);
    s_menu.filter_mode = mode;
    s_menu.above_limit_ft = m.above_limit_ft;
    s_menu.below_limit_ft = m.below_limit_ft;
    s_menu.hide_own = m.hide_own;
}

// The stored filter mode; a value the menu cannot show is put right.
void filter_from_store()
{
    int32_t mode = param_get(PARAM_TRAFFIC_FILTER);
    if (mode < 0 || mode >= TRAFFIC_FILTER_MODES) {
        mode = 0;
        param_set(PARAM_TRAFFIC_FILTER, mode);
    }
    filter_apply(mode);
}

void address_text_from(uint32_t address)
{
    char* cursor = s_menu.own_address_text;
    append_hex(address & ADDRESS_MASK, 3, cursor);
    *cursor = '\0';
}

// The stored word may hold more than 24 bits; only the address's own are
// taken, so the text keeps its six digits.
void address_from_store()
{
    s_menu.own_address = static_cast<uint32_t>(param_get(PARAM_OWN_ADDRESS)) & ADDRESS_MASK;
    address_text_from(s_menu.own_address);
}

// The edited text into own_address; stored when a digit changed.
void address_take()
{
    uint32_t value = 0;
    parse_hex(s_menu.own_address_text, value);
    s_menu.own_address = value & ADDRESS_MASK;
    if (s_menu.own_address_dirty) {
        param_set(PARAM_OWN_ADDRESS, static_cast<int32_t>(s_menu.own_address));
        s_menu.own_address_dirty = false;
    }
}

void address_editing_end()
{
    s_menu.item_editing = false;
    s_menu.edit_digit = 0;
    s_menu.digit_change = false;
    address_take();
}

// One hexadecimal digit up or down, 0-9 then A-F, round from F to 0.
char digit_step(char c, int32_t by)
{
    int32_t v = 0;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    v = ((v + by) % 16 + 16) % 16;
    return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
}

void filter_step(int32_t by)
{
    int32_t mode = s_menu.filter_mode + by;
    if (mode < 0)
        mode = 0;
    if (mode > TRAFFIC_FILTER_MODES - 1)
        mode = TRAFFIC_FILTER_MODES - 1;
    param_set(PARAM_TRAFFIC_FILTER, mode);
    filter_apply(mode);
}

void address_step(int32_t by)
{
    if (s_menu.digit_change) {
        char& c = s_menu.own_address_text[s_menu.edit_digit];
        c = digit_step(c, by);
        s_menu.own_address_dirty = true;
        return;
    }
    int32_t d = s_menu.edit_digit + by;
    if (d < 0)
        d = 0;
    if (d > OWN_ADDRESS_DIGITS - 1)
        d = OWN_ADDRESS_DIGITS - 1;
    s_menu.edit_digit = d;
}

// A knob turn: +1 clockwise, -1 anticlockwise.
void turn(int32_t by)
{
    if (!s_menu.item_editing)
        s_menu.menu_item = by > 0 ? TRAFFIC_ITEM_OWN_ADDRESS : TRAFFIC_ITEM_FILTER;
    else if (s_menu.menu_item == TRAFFIC_ITEM_FILTER)
        filter_step(by);
    else
        address_step(by);
}

} // namespace

const TrafficFilterMode& traffic_filter_mode(int32_t mode)
{
    return FILTER_MODES[mode >= 0 && mode < TRAFFIC_FILTER_MODES ? static_cast<size_t>(mode) : 0];
}

void traffic_menu_init()
{
    s_menu = TrafficMenuState{};
    filter_from_store();
    address_from_store();
    s_menu.params_seen = param_generation();
}

void traffic_menu_follow_store()
{
    if (s_menu.menu_open || s_menu.params_seen == param_generation())
        return;
    filter_from_store();
    address_from_store();
    s_menu.params_seen = param_generation();
}

void traffic_menu_enter()
{
    s_menu.menu_open = true;
    s_menu.item_editing = false;
    s_menu.menu_item = TRAFFIC_ITEM_FILTER;
}

void traffic_menu_close()
{
    // Closing everything (a mode switch, the time-out) reaches a menu that
    // is not open: it must not take the stored words made elsewhere as seen.
    if (!s_menu.menu_open)
        return;
    s_menu.menu_open = false;
    s_menu.item_editing = false;
    s_menu.edit_digit = 0;
    s_menu.digit_change = false;
    address_take();
    // What the menu stored is what the page already shows.
    s_menu.params_seen = param_generation();
}

bool traffic_menu_is_open() { return s_menu.menu_open; }

bool traffic_menu_editing_address()
{
    return s_menu.menu_open && s_menu.item_editing && s_menu.menu_item == TRAFFIC_ITEM_OWN_ADDRESS;
}

int32_t traffic_menu_handle(int32_t event)
{
    if (!s_menu.menu_open)
        return event;
    switch (event) {
    case EV_KNOB_RIGHT:
        turn(1);
        return EV_NONE;
    case EV_KNOB_LEFT:
        turn(-1);
        return EV_NONE;
    case EV_KNOB_PUSH:
        if (s_menu.menu_item == TRAFFIC_ITEM_FILTER)
            s_menu.item_editing = !s_menu.item_editing;
        else if (!s_menu.item_editing)
            s_menu.item_editing = true;
        else
            s_menu.digit_change = !s_menu.digit_change;
        return EV_NONE;
    case EV_RIGHT_PUSH:
        if (!traffic_menu_editing_address())
            return event;
        address_editing_end();
        return EV_NONE;
    default:
        return event;
    }
}

void traffic_menu_draw()
{
    if (!s_menu.menu_open)
        return;
    const Pixel colour = s_menu.item_editing ? COLOUR_MAGENTA : COLOUR_WHITE;
    if (s_menu.menu_item == TRAFFIC_ITEM_FILTER) {
        value_box_set_title("FILTER", 0, colour);
        value_box_set_value(traffic_filter_mode(s_menu.filter_mode).name, VALUE_STYLE_NORMAL, colour);
        // Not editing, the knob's right turn goes on to the next item.
        value_box_show_increase(!s_menu.item_editing || s_menu.filter_mode < TRAFFIC_FILTER_MODES - 1);
        value_box_show_decrease(s_menu.item_editing && s_menu.filter_mode > 0);
        return;
    }
    value_box_set_title("OWNSHIP ICAO", 0, colour);
    if (s_menu.item_editing) {
        value_box_set_value(s_menu.own_address_text, VALUE_STYLE_EDIT, colour);
        value_box_set_cursor(s_menu.edit_digit);
        value_box_set_cursor_style(s_menu.digit_change ? CURSOR_FILLED : CURSOR_OUTLINE);
        value_box_show_increase(false);
        value_box_show_decrease(false);
        return;
    }
    char text[OWN_ADDRESS_DIGITS + 1];
    char* cursor = text;
    append_hex(s_menu.own_address, 3, cursor);
    *cursor = '\0';
    value_box_set_value(text, VALUE_STYLE_NORMAL, colour);
    // Not editing, the knob's left turn goes back to FILTER.
    value_box_show_increase(false);
    value_box_show_decrease(true);
}

const TrafficMenuState& traffic_menu_state() { return s_menu; }

bool traffic_filter_shows(bool known, int32_t relative_ft)
{
    if (!known || s_menu.above_limit_ft == TRAFFIC_NO_LIMIT || s_menu.below_limit_ft == TRAFFIC_NO_LIMIT)
        return true;
    // In 64 bits: a relative altitude near the ends of the range must not wrap.
    const int64_t r = relative_ft;
    return r >= -static_cast<int64_t>(s_menu.below_limit_ft) && r <= s_menu.above_limit_ft;
}

bool traffic_hides_own() { return s_menu.hide_own; }
uint32_t traffic_own_address() { return s_menu.own_address; }
