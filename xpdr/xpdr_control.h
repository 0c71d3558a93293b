// Control of the Tamber transponder on serial 2. With the transponder
// installed, the attitude page without data fields becomes its control head:
// a full-screen view of the squawk code, mode, pressure altitude or IDENT,
// position quality and status; a page opened by the knob push where the knob
// enters the squawk code and the flight identification; the button legends.
// The transponder itself is reached through the device functions.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/pixel.h"

enum XpdrPage : int32_t {
    XPDR_PAGE_CLOSED = 0,
    XPDR_PAGE_SQUAWK = 1,
    XPDR_PAGE_FLIGHT_ID = 2,
};

constexpr int XPDR_SQUAWK_DIGITS = 4;
constexpr int XPDR_FLIGHT_ID_LENGTH = 8;

struct XpdrControl {
    int32_t page = XPDR_PAGE_CLOSED;
    // false: the knob moves the cursor; true: it changes the character under it.
    bool editing = false;
    int32_t cursor = 0;  // 0..3 in the squawk, 0..7 in the flight identification
    // The code being entered, each digit '0'..'7'.
    std::array<char, XPDR_SQUAWK_DIGITS + 1> squawk_digits{'0', '0', '0', '0', '\0'};
    uint16_t squawk = 0;  // the four digits read as a decimal number (7700 for code 7700)
    // The VFR code has been loaded once; until then no squawk is sent.
    bool squawk_loaded = false;
    // The identification being entered, blanks where empty.
    std::array<char, XPDR_FLIGHT_ID_LENGTH + 1> flight_id{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
    // The view has made its one load of the VFR code at start-up.
    bool vfr_loaded = false;
    int32_t reply_seen = 0;     // 1 when the transponder was seen replying; counted down each second
    uint32_t status_bit = 0;    // the status bit shown (0 none)
    bool status_advance = false; // set each second: the status display moves to the next set bit
};

// Start-up: page closed, flight identification blank (and sent as empty).
void xpdr_init();
// Once a second: the status display may move on, the reply indication ages.
void xpdr_second_tick();

// The knob push of the transponder sequence opens the SQUAWK page; the
// squawk (once loaded) and the identification go to the transponder.
void xpdr_page_open();
// Closes an open page and sends what was entered (DONE). A closed page stays
// as it is: nothing is sent again.
void xpdr_page_close();
// Closes an open page without sending (the 30-second time-out and every
// other close of everything): the transponder keeps the code and
// identification it has, and the entry shows them again. A half-entered
// code is never sent.
void xpdr_page_abandon();
bool xpdr_page_is_open();
// Loads the VFR code and sends it. A code the transponder cannot take (not
// four digits 0..7) gives 1200.
void xpdr_vfr();
// Blanks removed (the others move left, in order), then sent: an empty text
// when nothing is left.
void xpdr_flight_id_commit();
// The page's handler in the modal chain: every event while the page is
// open, EV_NONE back; the event unchanged while it is closed.
int32_t xpdr_handle(int32_t event);
// The transponder will answer an IDENT: not in standby, neither "no
// communication" nor "waiting" in its status.
bool xpdr_ident_ready();

// Fills the value box while the page is open (each attitude frame).
void xpdr_entry_draw();
// DONE and MODE / VFR / CLEAR while the page is open, IDENT while it is
// closed, under the buttons.
void xpdr_legends_draw(Pixel* overlay);

// What the full-screen view shows; empty texts are not drawn.
struct XpdrView {
    char title[16] = {};
    char squawk[8] = {};
    Pixel squawk_colour = 0;
    char mode[8] = {};
    Pixel mode_colour = 0;
    // Lower left: "IDT", the pressure altitude or "---", with PALT above
    // the altitude.
    char lower_left[12] = {};
    Pixel lower_left_colour = 0;
    bool palt_label = false;
    char status[8] = {};
    // The position quality boxes, their numbers and the accuracy label (no
    // lower case in the LCD family).
    bool quality = false;
    char nic[12] = {};
    char nacp[12] = {};
    const char* nacp_label = "NACp";
    bool no_position = false;  // both boxes crossed out
};

// One frame of the view: makes the one-time VFR load, notes replies, moves
// the status display on, and returns what to draw.
XpdrView xpdr_view_build();
void xpdr_view_render(Pixel* overlay, const XpdrView& view);
// Both, each attitude frame of the layout without fields.
void xpdr_view_draw(Pixel* overlay);

// The text of a status bit: 0 "OK", 1 "TMOUT", 2 "FAIL", 4 "NOPOS", 8 "WAIT",
// 16 "MAINT", 64 "XPRST", 128 "FAULT"; "" for any other value.
const char* xpdr_status_text(uint32_t bit);
// The status bit shown after `current`: the next higher set bit of the
// status among bits 0..7, wrapping after bit 7 (and starting from bit 0 when
// current is 0). 0 when none of bits 0..7 is set; one cycle at most.
uint32_t xpdr_status_next_bit(uint32_t status, uint32_t current);

const XpdrControl& xpdr_control_get();
