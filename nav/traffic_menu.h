// The traffic page's menu, shown in the value box while it is open (the left
// button on the traffic page opens and closes it): the altitude filter and
// the own aircraft's 24-bit address, so that the own transponder's reports
// are not drawn as traffic. The page asks it which targets to show.
#pragma once

#include <cstdint>

// Altitude limit "none".
constexpr int32_t TRAFFIC_NO_LIMIT = INT32_MAX;

// One filter mode: the altitude band shown around the own aircraft and
// whether the own address is hidden.
struct TrafficFilterMode {
    const char* name;         // as the menu shows it
    int32_t above_limit_ft;   // shown up to this far above the own aircraft
    int32_t below_limit_ft;   // ... and down to this far below it
    bool hide_own;
};
constexpr int32_t TRAFFIC_FILTER_MODES = 5;
// Mode 0..4; any other number reads as mode 0.
const TrafficFilterMode& traffic_filter_mode(int32_t mode);

// The menu's two items keep the numbers the menu has always used.
constexpr int32_t TRAFFIC_ITEM_FILTER = 0;
constexpr int32_t TRAFFIC_ITEM_OWN_ADDRESS = 2;
constexpr int32_t OWN_ADDRESS_DIGITS = 6;

struct TrafficMenuState {
    bool menu_open = false;
    int32_t menu_item = TRAFFIC_ITEM_FILTER;
    bool item_editing = false;  // the current item's value is being changed
    int32_t filter_mode = 0;    // 0..4, stored in PARAM_TRAFFIC_FILTER
    uint32_t own_address = 0;   // stored in PARAM_OWN_ADDRESS
    // The six hexadecimal digits being edited, always with a terminator:
    // the text is parsed and handed to the value box as a C string.
    char own_address_text[OWN_ADDRESS_DIGITS + 1] = "000000";
    int32_t edit_digit = 0;        // 0..5, the digit under the cursor
    bool digit_change = false;     // the knob changes the digit, else moves the cursor
    bool own_address_dirty = false;
    bool hide_own = true;
    int32_t above_limit_ft = 2700;
    int32_t below_limit_ft = 2700;
    uint32_t params_seen = 0;      // param_generation when the two words were last read
};

// Start-up: the filter from PARAM_TRAFFIC_FILTER (a value outside 0..4 is
// stored back as 0), the own address from PARAM_OWN_ADDRESS.
void traffic_menu_init();
// While the menu is closed, takes up a change of the two stored words made
// elsewhere (installer, command line); called once a frame.
void traffic_menu_follow_store();

// Opens on FILTER, nothing being edited (the page's traffic_menu_open ends
// its selection first).
void traffic_menu_enter();
// Closes the menu and any editing; the edited address is taken, and stored
// when a digit was changed.
void traffic_menu_close();
bool traffic_menu_is_open();
// OWNSHIP ICAO is being edited (the page shows "OK" for the right button).
bool traffic_menu_editing_address();
// Knob turns and pushes, and the right push that ends the address editing;
// 0 when consumed, else the event.
int32_t traffic_menu_handle(int32_t event);
// Fills the value box while the menu is open.
void traffic_menu_draw();
const TrafficMenuState& traffic_menu_state();

// Whether the altitude filter lets a target through: with r its altitude
// relative to the own aircraft (feet, positive above), a mode with limits
// (A, B) shows it when -B <= r <= A. Without a relative altitude
// (known false) or without limits every target passes.
bool traffic_filter_shows(bool known, int32_t relative_ft);
bool traffic_hides_own();
uint32_t traffic_own_address();
