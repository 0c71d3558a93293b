#include "xpdr/xpdr_control.h"

#include <cmath>
#include <cstring>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprites.h"
#include "nav/set_value_overlays.h"
#include "util/format.h"

// The cursor and the editing flag serve both pages, so they are reset when the knob hold changes
// page and when the page closes. squawk and squawk_digits hold the same code and must change
// together.
static XpdrControl s_xpdr;

namespace {

constexpr Pixel MAGENTA = 0xFFFF00FF;
constexpr Pixel GREEN = 0xFF00FF00;
constexpr Pixel WHITE = 0xFFFFFFFF;
constexpr Pixel RED = 0xFFFF0000;

constexpr int32_t VFR_FALLBACK = 1200;
constexpr uint8_t MODE_STANDBY = 0;
constexpr uint8_t MODE_ALTITUDE = 2;  // the highest mode: the right button wraps to standby after it
constexpr const char* MODE_NAMES[] = {"STBY", "ON", "ALT"};  // by mode 0, 1, 2
constexpr FontId FIRST_PROPORTIONAL_FONT = 5;  // fonts 0-4 are the LCD family, without lower case

// The characters of the flight identification, in the knob's order.
constexpr char FLIGHT_ID_CYCLE[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating NUL: one blank, 26 letters and 10 digits make 37.
constexpr int FLIGHT_ID_CYCLE_LENGTH = static_cast<int>(sizeof FLIGHT_ID_CYCLE) - 1;

// The status bits the display names.
struct StatusName {
    uint32_t bit;
    const char* text;
};
constexpr StatusName STATUS_NAMES[] = {
    {0, "OK"}, {XPDR_STATUS_NO_COMM, "TMOUT"}, {XPDR_STATUS_FAIL, "FAIL"}, {XPDR_STATUS_NO_POSITION, "NOPOS"},
    {XPDR_STATUS_WAITING, "WAIT"}, {XPDR_STATUS_MAINTENANCE, "MAINT"}, {XPDR_STATUS_RESTART, "XPRST"},
    {XPDR_STATUS_FAULT, "FAULT"},
};
constexpr uint32_t HIGHEST_STATUS_BIT = XPDR_STATUS_FAULT;
constexpr int STATUS_BITS_SHOWN = 8;  // bits 0..7

// Blanks out of the identification: the other characters move left in
// order and the end is refilled with blanks. Returns the characters left.
int flight_id_compact()
{
    // Works in place: n never passes i, so no character is overwritten before it has been read. "A
    // B" becomes "AB" followed by blanks, and a NUL inside the text counts as a blank.
    auto& id = s_xpdr.flight_id;
    int n = 0;
    for (int i = 0; i < XPDR_FLIGHT_ID_LENGTH; ++i)
        if (id[i] != ' ' && id[i] != '\0')
            id[n++] = id[i];
    for (int i = n; i < XPDR_FLIGHT_ID_LENGTH; ++i)
        id[i] = ' ';
    id[XPDR_FLIGHT_ID_LENGTH] = '\0';
    return n;
}

// The identification entry takes a text the transponder holds, blanks after it.
void flight_id_from(const char* text)
{
    auto& id = s_xpdr.flight_id;
    for (int i = 0; i < XPDR_FLIGHT_ID_LENGTH; ++i)
        id[i] = ' ';
    for (int i = 0; i < XPDR_FLIGHT_ID_LENGTH && text[i] != '\0'; ++i)
        id[i] = text[i];
}

// Closes an open page; false when it was closed already.
bool page_shut()
{
    if (s_xpdr.page == XPDR_PAGE_CLOSED)
        return false;
    s_xpdr.page = XPDR_PAGE_CLOSED;
    s_xpdr.editing = false;
    s_xpdr.cursor = 0;
    return true;
}

void squawk_send()
{
    // Before any code is loaded there is nothing meaningful to send, so the device keeps its own.
    if (s_xpdr.squawk_loaded)
        dev_squawk_set(s_xpdr.squawk);
}

// The digits being edited are always a loaded code: a turn that comes
// before the page's first frame loads the VFR code as that frame would.
void squawk_ensure_loaded()
{
    if (!s_xpdr.squawk_loaded)
        xpdr_vfr();
}

// The entry takes a code it can show: its digits and its value. A code the
// transponder cannot take leaves the entry as it is.
void squawk_load(int32_t code)
{
    if (!dev_squawk_code_valid(code))
        return;
    s_xpdr.squawk_loaded = true;
    s_xpdr.squawk = static_cast<uint16_t>(code);
    for (int i = XPDR_SQUAWK_DIGITS - 1; i >= 0; --i, code /= 10)
        s_xpdr.squawk_digits[i] = static_cast<char>('0' + code % 10);
    s_xpdr.squawk_digits[XPDR_SQUAWK_DIGITS] = '\0';
}

// Brings the numeric code back in step with the digits after a turn. It sends nothing; squawk_send
// does that later.
void squawk_from_digits()
{
    uint16_t v = 0;
    for (int i = 0; i < XPDR_SQUAWK_DIGITS; ++i)
        v = static_cast<uint16_t>(v * 10 + (s_xpdr.squawk_digits[i] - '0'));
    s_xpdr.squawk = v;
}

void squawk_turn(int step)
{
    squawk_ensure_loaded();
    XpdrControl& x = s_xpdr;
    if (!x.editing) {
        // The cursor stops at either end instead of wrapping, which keeps the index into
        // squawk_digits in range.
        if (step > 0 && x.cursor < XPDR_SQUAWK_DIGITS - 1)
            ++x.cursor;
        else if (step < 0 && x.cursor > 0)
            --x.cursor;
    } else {
        char& d = x.squawk_digits[x.cursor];
        // Adding 8 first keeps the left operand of % from going negative: 0 turned down is (0 + 8
        // - 1) % 8 = 7.
        d = static_cast<char>('0' + ((d - '0') + 8 + step) % 8);  // 7 up gives 0, 0 down gives 7
    }
    squawk_from_digits();
}

int flight_id_cycle_index(char c)
{
    const char* p = std::strchr(FLIGHT_ID_CYCLE, c);
    // strchr also finds the terminating NUL, which would give index 37, one past the last
    // character, so NUL is tested separately.
    return (c == '\0' || p == nullptr) ? 0 : static_cast<int>(p - FLIGHT_ID_CYCLE);  // unknown as blank
}

// Moving right needs a non-blank character under the cursor, so the cursor reaches at most the
// first blank after the text. While editing, a turn changes only the character under the cursor.
void flight_id_turn(int step)
{
    XpdrControl& x = s_xpdr;
    if (!x.editing) {
        // The cursor cannot move past the end of the text.
        if (step > 0 && x.cursor < XPDR_FLIGHT_ID_LENGTH - 1 && x.flight_id[x.cursor] != ' ')
            ++x.cursor;
        else if (step < 0 && x.cursor > 0)
            --x.cursor;
    } else {
        char& c = x.flight_id[x.cursor];
        // The cycle wraps both ways: a blank turned down is (0 + 37 - 1) % 37 = 36, the "9", and
        // "9" turned up is 74 % 37 = 0, the blank.
        const int i = (flight_id_cycle_index(c) + FLIGHT_ID_CYCLE_LENGTH + step) % FLIGHT_ID_CYCLE_LENGTH;
        c = FLIGHT_ID_CYCLE[i];
    }
}

void mode_step()
{
    const uint8_t mode = dev_xpdr_mode();
    // Steps 0, 1, 2 and back to 0; a reported mode above 2 also goes to standby.
    dev_xpdr_mode_set(mode >= MODE_ALTITUDE ? MODE_STANDBY : static_cast<uint8_t>(mode + 1));
}

// The first push starts editing the character under the cursor, the next one ends it. The new
// value is kept here but not yet sent.
void knob_push()
{
    XpdrControl& x = s_xpdr;
    if (!x.editing) {
        x.editing = true;
        return;
    }
    x.editing = false;
    // Blanks out of the identification, without sending it. The characters
    // before the cursor are never blank, so it stays within the text.
    if (x.page == XPDR_PAGE_FLIGHT_ID)
        flight_id_compact();
}

// Switches between the two pages and sends the value of the page being left, even if it was still
// being edited.
void knob_hold()
{
    XpdrControl& x = s_xpdr;
    x.editing = false;
    // A cursor position from one page need not be valid on the other, where it could lie beyond
    // the identification's text.
    x.cursor = 0;
    if (x.page == XPDR_PAGE_SQUAWK) {
        x.page = XPDR_PAGE_FLIGHT_ID;
        squawk_send();
    } else {
        x.page = XPDR_PAGE_SQUAWK;
        xpdr_flight_id_commit();
    }
}

// Outside editing the button steps the mode on either page. During editing it replaces the whole
// entry, with the VFR code or with blanks, and sends that at once. xpdr_legends_draw shows the
// matching legend, so the two must agree.
void right_push()
{
    XpdrControl& x = s_xpdr;
    if (!x.editing) {
        mode_step();
    } else if (x.page == XPDR_PAGE_SQUAWK) {
        x.editing = false;
        xpdr_vfr();
    } else {
        for (int i = 0; i < XPDR_FLIGHT_ID_LENGTH; ++i)
            x.flight_id[i] = ' ';
        xpdr_flight_id_commit();
        x.editing = false;
        // The text is now empty, so only the first position satisfies the rule that no blank lies
        // before the cursor.
        x.cursor = 0;
    }
}

void text_at(Pixel* overlay, int size, int x, int y, Pixel colour, const char* text)
{
    // An empty field draws nothing, so the view can leave out a readout by leaving its text empty.
    if (text[0] != '\0')
        draw_text_centred(overlay, SCREEN_W, SCREEN_H, font_for_size(size), x, y, colour, text);
}

// The 53 x 33 readout box, copied over whatever lies beneath.
void quality_box(Pixel* overlay, int x, int y)
{
    const Sprite& box = sprite_get(SPRITE_READOUT_BOX);
    // The box is drawn whole or not at all: a missing sprite or one reaching over the screen edge
    // is skipped.
    if (box.pixels == nullptr || x < 0 || y < 0 || x + box.width > SCREEN_W || y + box.height > SCREEN_H)
        return;
    gfx_copy_block(overlay, box.pixels, SCREEN_W, SCREEN_H, x, y, box.width, box.height);
}

// Two double strokes from corner to corner over a box whose left edge is x0.
void cross_out(Pixel* overlay, float x0)
{
    // The second pass is shifted one pixel right to thicken the strokes. With x0 three pixels
    // inside the box, they span 47 by 27 pixels.
    for (float dx : {0.0f, 1.0f}) {
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0 + dx, 132.0f, x0 + 47.0f + dx, 159.0f, RED);
        draw_line_aa(overlay, SCREEN_W, SCREEN_H, x0 + dx, 159.0f, x0 + 47.0f + dx, 132.0f, RED);
    }
}

} // namespace

void xpdr_init()
{
    s_xpdr = XpdrControl{};
    // The code and identification the transponder kept from the last run:
    // the entry starts from them, and the start-up VFR load is only for a
    // transponder that kept no code.
    int32_t code = 0;
    if (dev_xpdr_kept_squawk(&code)) {
        squawk_load(code);
        s_xpdr.vfr_loaded = s_xpdr.squawk_loaded;
    }
    if ((resume_get(RESUME_XPDR_KEPT) & XPDR_KEPT_FLIGHT_ID) != 0)
        flight_id_from(dev_xpdr_kept_flight_id().data());
    xpdr_flight_id_commit();
}

void xpdr_second_tick()
{
    s_xpdr.status_advance = true;
    // xpdr_view_build sets this to 1 when it sees a reply, so the reply colour stays green until
    // the next tick after the last reply seen.
    if (s_xpdr.reply_seen > 0)
        --s_xpdr.reply_seen;
}

void xpdr_page_open()
{
    s_xpdr.page = XPDR_PAGE_SQUAWK;
    squawk_send();
    xpdr_flight_id_commit();
}

void xpdr_page_close()
{
    if (!page_shut())
        return;
    squawk_send();
    xpdr_flight_id_commit();
}

void xpdr_page_abandon()
{
    if (!page_shut())
        return;
    // What was being entered goes; the entry shows what the transponder has.
    if (s_xpdr.squawk_loaded)
        squawk_load(dev_squawk());
    flight_id_from(dev_flight_id());
}

bool xpdr_page_is_open() { return s_xpdr.page != XPDR_PAGE_CLOSED; }

void xpdr_vfr()
{
    int32_t code = dev_vfr_code();
    if (!dev_squawk_code_valid(code))
        code = VFR_FALLBACK;
    squawk_load(code);
    dev_squawk_set(s_xpdr.squawk);
}

void xpdr_flight_id_commit()
{
    const int n = flight_id_compact();
    // An identification without characters is sent as an empty text, not as a row of blanks,
    // because xpdr_view_build tests the first character for NUL to decide whether there is one.
    dev_flight_id_set(n == 0 ? "" : s_xpdr.flight_id.data());
}

int32_t xpdr_handle(int32_t event)
{
    // With no page open the event is handed back unchanged for the caller to use. An open page
    // consumes every event, including those it does nothing with.
    if (s_xpdr.page == XPDR_PAGE_CLOSED)
        return event;
    const bool squawk_page = s_xpdr.page == XPDR_PAGE_SQUAWK;
    switch (event) {
    case EV_KNOB_PUSH:
        knob_push();
        break;
    case EV_KNOB_HOLD:
        knob_hold();
        break;
    case EV_RIGHT_PUSH:
        right_push();
        break;
    case EV_KNOB_RIGHT:
    case EV_KNOB_LEFT: {
        const int step = event == EV_KNOB_RIGHT ? 1 : -1;
        if (squawk_page)
            squawk_turn(step);
        else
            flight_id_turn(step);
        break;
    }
    default:
        break;
    }
    return EV_NONE;
}

bool xpdr_ident_ready()
{
    return dev_xpdr_mode() != MODE_STANDBY &&
           (dev_xpdr_status() & (XPDR_STATUS_NO_COMM | XPDR_STATUS_WAITING)) == 0;
}

void xpdr_entry_draw()
{
    if (s_xpdr.page == XPDR_PAGE_CLOSED)
        return;
    value_box_set_cursor(s_xpdr.cursor);
    value_box_set_cursor_style(s_xpdr.editing ? CURSOR_FILLED : CURSOR_OUTLINE);
    value_box_show_decrease(false);
    value_box_show_increase(false);
    if (s_xpdr.page == XPDR_PAGE_SQUAWK) {
        value_box_set_title("SQUAWK", 0, MAGENTA);
        // Drawing can therefore load and send the VFR code, if no squawk has been loaded by the
        // first frame.
        squawk_ensure_loaded();
        value_box_set_value(s_xpdr.squawk_digits.data(), VALUE_STYLE_EDIT_WIDE, MAGENTA);
    } else {
        value_box_set_title("FLIGHT ID", 0, MAGENTA);
        value_box_set_value(s_xpdr.flight_id.data(), VALUE_STYLE_EDIT_TIGHT, MAGENTA);
    }
}

void xpdr_legends_draw(Pixel* overlay)
{
    if (brightness_is_open() || current_layout_has_fields() || param_get_byte(PARAM_SERIAL_2) != 1)
        return;
    if (s_xpdr.page != XPDR_PAGE_CLOSED) {
        button_legend_draw(overlay, 60, 225, WHITE, "DONE");
        const char* right = !s_xpdr.editing ? "MODE" : s_xpdr.page == XPDR_PAGE_SQUAWK ? "VFR" : "CLEAR";
        button_legend_draw(overlay, 260, 225, WHITE, right);
    } else if (xpdr_ident_ready()) {
        button_legend_draw(overlay, 60, 225, WHITE, "IDENT");
    }
}

const char* xpdr_status_text(uint32_t bit)
{
    for (const StatusName& s : STATUS_NAMES)
        if (s.bit == bit)
            return s.text;
    return "";
}

// Searches upward from the bit after current and wraps from the highest bit to bit 0. With status
// 5 and current 4 it passes the higher bits, wraps and returns 1. The eighth step comes back to
// current, so a lone set bit is found again. Returns 0 when none of the eight bits is set.
uint32_t xpdr_status_next_bit(uint32_t status, uint32_t current)
{
    uint32_t bit = current;
    for (int i = 0; i < STATUS_BITS_SHOWN; ++i) {
        bit = (bit == 0 || bit >= HIGHEST_STATUS_BIT) ? 1u : bit << 1;
        if ((status & bit) != 0)
            return bit;
    }
    return 0;
}

XpdrView xpdr_view_build()
{
    XpdrControl& x = s_xpdr;
    XpdrView v;
    const uint32_t status = dev_xpdr_status();
    const bool no_comm = (status & XPDR_STATUS_NO_COMM) != 0;
    const uint8_t mode = dev_xpdr_mode();

    // Once the transponder talks and is ready, the head loads the VFR code,
    // unless the pilot has entered a squawk meanwhile.
    if (!x.vfr_loaded && (status & (XPDR_STATUS_NO_COMM | XPDR_STATUS_WAITING)) == 0) {
        if (!x.squawk_loaded)
            xpdr_vfr();
        // Set even when the pilot's own squawk was kept, so this automatic loading happens once
        // only until xpdr_init resets the state.
        x.vfr_loaded = true;
    }

    const char* id = dev_flight_id();
    const char* tail = dev_tail_number();
    format_into(v.title, sizeof v.title, "%s", id[0] != '\0' ? id : tail[0] != '\0' ? tail : "TAMBER");

    // Shows the code reported by the device, not the digits being edited, so an edit appears here
    // only after it has been sent.
    const int32_t squawk = dev_squawk();
    if (no_comm || squawk < 0 || squawk > 9999) {
        format_into(v.squawk, sizeof v.squawk, "%s", "- - -");
        v.squawk_colour = WHITE;
    } else {
        format_into(v.squawk, sizeof v.squawk, "%04d", squawk);
        v.squawk_colour = GREEN;
    }

    if (no_comm) {
        format_into(v.mode, sizeof v.mode, "%s", "- - -");
        // The range check also guards the index into MODE_NAMES.
        v.mode_colour = WHITE;
    } else if (mode <= MODE_ALTITUDE) {
        format_into(v.mode, sizeof v.mode, "%s", MODE_NAMES[mode]);
        v.mode_colour = GREEN;
    }

    const bool active = mode != MODE_STANDBY && !no_comm;
    if (active) {
        if (dev_xpdr_replying())
            x.reply_seen = 1;
        const Pixel reply_colour = x.reply_seen != 0 ? GREEN : WHITE;
        if (dev_ident_active()) {
            format_into(v.lower_left, sizeof v.lower_left, "%s", "IDT");
            v.lower_left_colour = reply_colour;
        } else if (mode == MODE_ALTITUDE) {
            v.palt_label = true;
            if (dev_air_data_valid()) {
                // Rounds to the nearest ten feet, halves away from zero: 12344 gives 12340 and
                // 12345 gives 12350.
                const int32_t feet = static_cast<int32_t>(std::roundf(dev_pressure_alt() / 10.0f) * 10.0f);
                format_into(v.lower_left, sizeof v.lower_left, "%d", feet);
                v.lower_left_colour = reply_colour;
            } else {
                format_into(v.lower_left, sizeof v.lower_left, "%s", "---");
                v.lower_left_colour = WHITE;
            }
        }
    }

    // The status text steps once a second through the set bits. A bit shown
    // that is no longer set gives way at once, so a status never reads "OK"
    // or a condition that has cleared.
    if (status == 0) {
        // Forgetting the bit makes the next non-zero status start from its lowest set bit without
        // waiting for a tick.
        x.status_bit = 0;
        format_into(v.status, sizeof v.status, "%s", "OK");
    } else {
        if (x.status_advance || (status & x.status_bit) == 0) {
            x.status_bit = xpdr_status_next_bit(status, x.status_bit);
            x.status_advance = false;
        }
        // The bit is still 0 when status has only bits above the eight shown; no text is written
        // then.
        if (x.status_bit != 0)
            format_into(v.status, sizeof v.status, "%s", xpdr_status_text(x.status_bit));
    }

    if (active) {
        v.quality = true;
        format_into(v.nic, sizeof v.nic, "%d", dev_nic());
        format_into(v.nacp, sizeof v.nacp, "%d", dev_nacp());
        // The LCD fonts have no lower case, so the label depends on which font size 10 selects.
        v.nacp_label = font_for_size(10) >= FIRST_PROPORTIONAL_FONT ? "NACp" : "NACP";
        v.no_position = (status & XPDR_STATUS_NO_POSITION) != 0;
    }
    return v;
}

// Draws from the view alone and reads no control or device state, so a view filled by hand renders
// the same way.
void xpdr_view_render(Pixel* overlay, const XpdrView& v)
{
    text_at(overlay, 10, 160, 60, WHITE, v.title);

    button_legend_draw(overlay, 45, 70, WHITE, "SQWK");
    text_at(overlay, 20, 40, 90, v.squawk_colour, v.squawk);
    button_legend_draw(overlay, 270, 70, WHITE, "MODE");
    text_at(overlay, 14, 280, 90, v.mode_colour, v.mode);

    if (v.palt_label)
        button_legend_draw(overlay, 35, 180, WHITE, "PALT");
    text_at(overlay, 14, 40, 200, v.lower_left_colour, v.lower_left);

    button_legend_draw(overlay, 280, 180, WHITE, "STAT");
    text_at(overlay, 14, 275, 200, GREEN, v.status);

    if (v.quality) {
        button_legend_draw(overlay, 30, 122, WHITE, "NIC");
        quality_box(overlay, 2, 129);
        text_at(overlay, 17, 30, 145, GREEN, v.nic);
        button_legend_draw(overlay, 291, 122, WHITE, v.nacp_label);
        quality_box(overlay, 263, 129);
        text_at(overlay, 17, 291, 145, GREEN, v.nacp);
        if (v.no_position) {
            cross_out(overlay, 5.0f);
            cross_out(overlay, 266.0f);
        }
    }
}

void xpdr_view_draw(Pixel* overlay) { xpdr_view_render(overlay, xpdr_view_build()); }

const XpdrControl& xpdr_control_get() { return s_xpdr; }
