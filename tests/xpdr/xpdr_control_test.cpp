#include "xpdr/xpdr_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/sim_devices.h"
#include "frame/display_filter.h"
#include "frame/value_box.h"
#include "gfx/blend.h"
#include "host/app_init.h"
#include "host/files/settings_format.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "tests/support/control_passes.h"
#include "tests/support/xpdr_calls.h"

namespace {

std::vector<std::string> sent() { return xpdr_calls_take(); }
using Sent = XpdrCalls;

// Knob and button events as letters: P knob push, H knob hold, R / L knob
// turn right / left, B right button push.
void events(const char* keys)
{
    for (const char* k = keys; *k != '\0'; ++k) {
        switch (*k) {
        case 'P': xpdr_handle(EV_KNOB_PUSH); break;
        case 'H': xpdr_handle(EV_KNOB_HOLD); break;
        case 'R': xpdr_handle(EV_KNOB_RIGHT); break;
        case 'L': xpdr_handle(EV_KNOB_LEFT); break;
        case 'B': xpdr_handle(EV_RIGHT_PUSH); break;
        case ' ': break;
        default: FAIL() << "no event for '" << *k << "'";
        }
    }
}

// The instrument as the host starts it, on the attitude page without
// fields with the transponder on serial 2 (the factory setting).
class XpdrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        ASSERT_EQ(param_get(PARAM_SERIAL_2), 1);
        field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
        dev_xpdr_log_clear();
    }

    // The SQUAWK page as the sequence opens it: the opening push reaches
    // the page too, so it starts editing the first digit.
    void open_page()
    {
        xpdr_page_open();
        xpdr_handle(EV_KNOB_PUSH);
    }

    std::vector<Pixel> surface = std::vector<Pixel>(SCREEN_PIXELS, 0);
};

// Squawk entry on the knob: the cursor walks the four digits, each digit
// runs 0..7 and wraps; the code always reads as its digits.
TEST_F(XpdrTest, SquawkDigitsWalkAndWrap)
{
    struct Row {
        const char* keys;  // after the page opened editing digit 0 of 1200
        const char* digits;
        int cursor;
        bool editing;
    };
    static const Row rows[] = {
        {"RRRRRR", "7200", 0, true},          // 1 up to 7
        {"RRRRRRR", "0200", 0, true},         // 7 up gives 0
        {"LL", "7200", 0, true},              // 0 down gives 7
        {"P RRRRRR", "1200", 3, false},       // the cursor stops on the last digit
        {"P RR LLLLL", "1200", 0, false},     // and on the first
        {"P RR P L", "1270", 2, true},        // 0 down is 7 on the third digit
        {"RRRRRR P R P RRRRR", "7700", 1, true},
        {"RRRRRR P R P LL P", "7000", 1, false},
        {"RRR B", "1200", 0, false},          // VFR while editing: 1200 again, editing ends
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        open_page();
        events(r.keys);
        const XpdrControl& x = xpdr_control_get();
        EXPECT_STREQ(x.squawk_digits.data(), r.digits);
        EXPECT_EQ(x.squawk, std::atoi(r.digits));
        EXPECT_EQ(x.cursor, r.cursor);
        EXPECT_EQ(x.editing, r.editing);
    }

    // Sixteen turns on each digit: never an 8 or a 9.
    ASSERT_TRUE(app_init_all());
    open_page();
    for (int d = 0; d < 4; ++d) {
        for (int i = 0; i < 16; ++i) {
            events(i < 8 ? "R" : "L");
            for (char c : std::string(xpdr_control_get().squawk_digits.data()))
                ASSERT_TRUE(c >= '0' && c <= '7') << xpdr_control_get().squawk_digits.data();
        }
        events("P R P");
    }
}

// The VFR code comes from the transponder; a code it could not take (more
// than four digits, negative, or an 8 or 9 in it) gives 1200.
TEST_F(XpdrTest, VfrCodeLoadsOnlyRealCodes)
{
    struct Row {
        int32_t vfr;
        const char* digits;
    };
    static const Row rows[] = {
        {1200, "1200"}, {7000, "7000"}, {7777, "7777"}, {0, "0000"}, {17, "0017"},
        {1280, "1200"},   // an 8
        {9999, "1200"},   // nines
        {7778, "1200"},
        {12000, "1200"},  // five digits would overrun the field
        {77777, "1200"},
        {-1, "1200"},
        {-7000, "1200"},
        {INT32_MAX, "1200"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vfr);
        dev_xpdr_sim_set_vfr_code(r.vfr);
        xpdr_vfr();
        const XpdrControl& x = xpdr_control_get();
        EXPECT_TRUE(x.squawk_loaded);
        EXPECT_STREQ(x.squawk_digits.data(), r.digits);
        EXPECT_EQ(x.squawk, std::atoi(r.digits));
        EXPECT_EQ(dev_squawk(), std::atoi(r.digits));
        EXPECT_EQ(sent(), Sent{"S" + std::to_string(std::atoi(r.digits))});
    }
}

// The flight identification: blanks, A..Z and 0..9 on the knob, the cursor
// kept within the text, blanks removed when it is sent.
TEST_F(XpdrTest, FlightIdEntry)
{
    struct Row {
        const char* keys;  // on the FLIGHT ID page, cursor 0, not editing
        const char* shown; // the identification being entered
        int cursor;
    };
    static const Row rows[] = {
        {"P R", "A       ", 0},
        {"P L", "9       ", 0},                  // blank down is 9
        {"P LLLLLLLLLL L", "Z       ", 0},       // past 0 comes Z
        {"P L R", "        ", 0},                // 9 up is blank
        {"RRR", "        ", 0},                  // no moving past the end of the text
        {"P R P RRRR", "A       ", 1},           // onto the first blank at most
        {"P R P R P RR P R P RRR", "ABC     ", 2},
        // AB C: a third letter, C after it, then the third made blank again.
        {"P R P R P RR P R P R P R P RRR P L P L", "AB C    ", 2},
        {"P R P R P RR P L P L P", "B       ", 0},   // blanks close up on leaving editing
        {"P R P R P RR B", "        ", 0},         // CLEAR
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        open_page();
        events("P H");  // editing off, then to the FLIGHT ID page
        ASSERT_EQ(xpdr_control_get().page, XPDR_PAGE_FLIGHT_ID);
        events(r.keys);
        EXPECT_STREQ(xpdr_control_get().flight_id.data(), r.shown);
        EXPECT_EQ(xpdr_control_get().cursor, r.cursor);
    }
}

// AB C entered and the page left: the transponder gets ABC.
TEST_F(XpdrTest, LeavingThePageSendsTheIdentificationWithoutBlanks)
{
    open_page();
    xpdr_entry_draw();  // the page's first frame loads the VFR code
    events("P H P R P R P RR P R P R P R P RRR P L P L");
    ASSERT_STREQ(xpdr_control_get().flight_id.data(), "AB C    ");
    sent();
    xpdr_page_close();
    EXPECT_STREQ(dev_flight_id(), "ABC");
    EXPECT_STREQ(xpdr_control_get().flight_id.data(), "ABC     ");
    EXPECT_EQ(sent(), (Sent{"S1200", "F'ABC'"}));

    // Opened again it sends what it holds; CLEAR sends the empty
    // identification at once.
    open_page();
    events("P H P B");
    EXPECT_STREQ(dev_flight_id(), "");
    EXPECT_EQ(sent(), (Sent{"S1200", "F'ABC'", "S1200", "F''"}));
}

// The squawk goes to the transponder when the page opens, when the knob hold
// leaves the SQUAWK page, when the page closes and with the VFR code, never
// while the digits are being turned.
TEST_F(XpdrTest, WhatIsSentWhen)
{
    xpdr_page_open();  // nothing loaded yet: only the identification
    EXPECT_EQ(sent(), Sent{"F''"});
    xpdr_entry_draw();  // the page's first frame loads the VFR code
    EXPECT_EQ(sent(), Sent{"S1200"});
    events("P RRRRRR P R P RRRRR");  // 7700
    EXPECT_EQ(sent(), Sent{});
    events("H");  // to FLIGHT ID
    EXPECT_EQ(sent(), Sent{"S7700"});
    events("P R P");
    EXPECT_EQ(sent(), Sent{});
    events("H");  // back to SQUAWK
    EXPECT_EQ(sent(), Sent{"F'A'"});
    events("B B B");  // the mode: 2, 0, 1, 2
    EXPECT_EQ(sent(), (Sent{"M0", "M1", "M2"}));
    xpdr_page_close();
    EXPECT_EQ(sent(), (Sent{"S7700", "F'A'"}));
    xpdr_page_close();  // closed already: nothing again
    EXPECT_EQ(sent(), Sent{});
    EXPECT_EQ(dev_squawk(), 7700);

    // The time-out closes an open page without sending: a code or an
    // identification half entered never reaches the transponder, and the
    // entry shows what the transponder has.
    open_page();
    events("LL");      // the first digit 7 -> 5
    events("P R P R"); // the second digit 7 -> 0
    ASSERT_STREQ(xpdr_control_get().squawk_digits.data(), "5000");
    events("H P R");   // S5000 sent by the hold; the identification's A turned to B
    ASSERT_EQ(sent(), (Sent{"S7700", "F'A'", "S5000"}));
    for (int s = 0; s < 33; ++s)
        overlay_timeout_tick();
    EXPECT_FALSE(xpdr_page_is_open());
    EXPECT_EQ(sent(), Sent{});
    EXPECT_EQ(dev_squawk(), 5000);
    EXPECT_STREQ(dev_flight_id(), "A");
    EXPECT_STREQ(xpdr_control_get().flight_id.data(), "A       ");
    open_page();
    events("R"); // the first digit 5 -> 6, then the time-out again
    for (int s = 0; s < 33; ++s)
        overlay_timeout_tick();
    EXPECT_EQ(dev_squawk(), 5000);
    EXPECT_STREQ(xpdr_control_get().squawk_digits.data(), "5000");
}

// Closed, the page lets every event by; open, it takes every one.
TEST_F(XpdrTest, HandlerTakesEveryEventOnlyWhileOpen)
{
    for (int32_t e = EV_KNOB_DOWN; e <= EV_KNOB_LEFT; ++e)
        EXPECT_EQ(xpdr_handle(e), e);
    open_page();
    for (int32_t e = EV_KNOB_DOWN; e <= EV_KNOB_LEFT; ++e)
        EXPECT_EQ(xpdr_handle(e), EV_NONE) << e;
}

// The status text steps once a second through the set bits it names;
// bits above 7 are never searched for ever, and a status of only those
// shows nothing.
TEST_F(XpdrTest, StatusTextCyclesThroughTheSetBits)
{
    struct Row {
        uint32_t status;
        std::vector<std::string> texts;  // one frame a second
    };
    const Row rows[] = {
        {0, {"OK", "OK", "OK"}},
        {18, {"FAIL", "MAINT", "FAIL", "MAINT"}},  // bits 1 and 4
        {XPDR_STATUS_NO_COMM, {"TMOUT", "TMOUT"}},
        {XPDR_STATUS_WAITING, {"WAIT", "WAIT"}},
        {XPDR_STATUS_FAULT | XPDR_STATUS_NO_COMM, {"TMOUT", "FAULT", "TMOUT"}},
        {0xFF, {"TMOUT", "FAIL", "NOPOS", "WAIT", "MAINT", "", "XPRST", "FAULT", "TMOUT"}},  // bit 5 has no name
        {0x100, {"", "", ""}},                   // only above bit 7
        {0x80000000u, {"", ""}},
        {0x300 | XPDR_STATUS_FAIL, {"FAIL", "FAIL", "FAIL"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        dev_xpdr_sim_set_status(r.status);
        for (size_t i = 0; i < r.texts.size(); ++i) {
            EXPECT_EQ(xpdr_view_build().status, r.texts[i]) << "second " << i;
            EXPECT_EQ(xpdr_view_build().status, r.texts[i]) << "second " << i << ", same second";
            xpdr_second_tick();
        }
    }

    // A condition that clears gives way at once, not a second later.
    ASSERT_TRUE(app_init_all());
    dev_xpdr_sim_set_status(18);
    EXPECT_STREQ(xpdr_view_build().status, "FAIL");
    dev_xpdr_sim_set_status(16);
    EXPECT_STREQ(xpdr_view_build().status, "MAINT");
    dev_xpdr_sim_set_status(0);
    EXPECT_STREQ(xpdr_view_build().status, "OK");
}

TEST(XpdrStatusBits, NextBitSearchesOneCycleAtMost)
{
    struct Row {
        uint32_t status, current, next;
    };
    static const Row rows[] = {
        {0x12, 0, 0x02}, {0x12, 0x02, 0x10}, {0x12, 0x10, 0x02},
        {0x80, 0x80, 0x80},  // only itself: found after a whole cycle
        {0x01, 0x80, 0x01},  // after bit 7 the search starts from bit 0
        {0x100, 0, 0}, {0xFFFFFF00u, 0x01, 0}, {0, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(xpdr_status_next_bit(r.status, r.current), r.next) << r.status << " after " << r.current;
}

// A squawk entered while the transponder still starts up is kept when it
// becomes ready; without one, the VFR code loads then.
TEST_F(XpdrTest, SquawkEnteredBeforeTheTransponderIsReadyIsKept)
{
    dev_xpdr_sim_set_status(XPDR_STATUS_WAITING);
    xpdr_view_build();
    EXPECT_EQ(sent(), Sent{});  // not ready: no VFR load yet
    open_page();
    xpdr_entry_draw();
    events("RRRRRR P R P RRRRR");  // 7700
    xpdr_page_close();
    ASSERT_EQ(dev_squawk(), 7700);
    sent();

    dev_xpdr_sim_set_status(0);
    XpdrView v = xpdr_view_build();
    EXPECT_EQ(sent(), Sent{});
    EXPECT_EQ(dev_squawk(), 7700);
    EXPECT_STREQ(v.squawk, "7700");
    EXPECT_TRUE(xpdr_control_get().vfr_loaded);

    // Nothing entered: the first ready frame loads the VFR code, once.
    ASSERT_TRUE(app_init_all());
    dev_xpdr_sim_set_status(XPDR_STATUS_NO_COMM);
    dev_squawk_set(4321);
    xpdr_view_build();
    dev_xpdr_sim_set_status(0);
    dev_xpdr_log_clear();
    v = xpdr_view_build();
    v = xpdr_view_build();
    EXPECT_EQ(sent(), Sent{"S1200"});
    EXPECT_STREQ(v.squawk, "1200");
}

// A transponder that kept its code from the last run starts with it: the
// entry shows it, and the start-up VFR load is not made.
TEST_F(XpdrTest, AKeptCodeComesBackWithoutTheVfrLoad)
{
    dev_squawk_set(4521);
    dev_xpdr_mode_set(0);
    dev_flight_id_set("QX12");
    StoredStores kept;
    settings_capture(&kept);
    ASSERT_TRUE(app_init_before_link(&kept));
    dev_init();
    field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
    dev_xpdr_log_clear();
    const XpdrView v = xpdr_view_build();
    EXPECT_EQ(sent(), Sent{}) << "no VFR load over a kept code";
    EXPECT_STREQ(v.squawk, "4521");
    EXPECT_STREQ(v.mode, "STBY");
    EXPECT_STREQ(v.title, "QX12");
    EXPECT_STREQ(xpdr_control_get().squawk_digits.data(), "4521");
    EXPECT_STREQ(xpdr_control_get().flight_id.data(), "QX12    ");
    // The entry opens on the kept code.
    open_page();
    EXPECT_EQ(sent(), (Sent{"S4521", "F'QX12'"}));
}

// What the view shows for the transponder's mode and conditions.
TEST_F(XpdrTest, ViewFollowsModeAndStatus)
{
    XpdrView v = xpdr_view_build();
    EXPECT_STREQ(v.title, "N123");  // no identification: the tail number
    EXPECT_STREQ(v.squawk, "1200");
    EXPECT_EQ(v.squawk_colour, 0xFF00FF00u);
    EXPECT_STREQ(v.mode, "ALT");
    EXPECT_TRUE(v.palt_label);
    EXPECT_STREQ(v.lower_left, "8190");  // 8191 ft to the nearest ten
    EXPECT_EQ(v.lower_left_colour, 0xFF00FF00u);
    EXPECT_TRUE(v.quality);
    EXPECT_STREQ(v.nic, "8");
    EXPECT_STREQ(v.nacp, "10");
    EXPECT_STREQ(v.nacp_label, "NACp");
    EXPECT_FALSE(v.no_position);

    param_set(PARAM_UI_FONT, 1);  // the LCD family has no lower case
    EXPECT_STREQ(xpdr_view_build().nacp_label, "NACP");
    param_set(PARAM_UI_FONT, 0);

    dev_flight_id_set("ABC");
    dev_ident_start();
    v = xpdr_view_build();
    EXPECT_STREQ(v.title, "ABC");
    EXPECT_STREQ(v.lower_left, "IDT");
    EXPECT_FALSE(v.palt_label);

    // Not replying any more: white once the last reply has aged.
    dev_xpdr_sim_set_replying(false);
    EXPECT_EQ(xpdr_view_build().lower_left_colour, 0xFF00FF00u);
    xpdr_second_tick();
    EXPECT_EQ(xpdr_view_build().lower_left_colour, 0xFFFFFFFFu);

    dev_xpdr_mode_set(1);  // ON: IDT while it runs, no altitude
    for (int s = 0; s < 18; ++s)
        dev_second_tick();
    v = xpdr_view_build();
    EXPECT_STREQ(v.mode, "ON");
    EXPECT_STREQ(v.lower_left, "");
    EXPECT_TRUE(v.quality);

    dev_xpdr_mode_set(0);
    v = xpdr_view_build();
    EXPECT_STREQ(v.mode, "STBY");
    EXPECT_FALSE(v.quality);
    EXPECT_STREQ(v.lower_left, "");

    dev_xpdr_mode_set(2);
    dev_xpdr_sim_set_status(XPDR_STATUS_NO_COMM);
    v = xpdr_view_build();
    EXPECT_STREQ(v.squawk, "- - -");
    EXPECT_EQ(v.squawk_colour, 0xFFFFFFFFu);
    EXPECT_STREQ(v.mode, "- - -");
    EXPECT_FALSE(v.quality);
    EXPECT_STREQ(v.lower_left, "");

    dev_xpdr_sim_set_status(XPDR_STATUS_NO_POSITION);
    EXPECT_TRUE(xpdr_view_build().no_position);
    dev_xpdr_sim_set_status(0);
    dev_squawk_set(-1);  // the transponder has no code
    EXPECT_STREQ(xpdr_view_build().squawk, "- - -");
    dev_squawk_set(7);
    EXPECT_STREQ(xpdr_view_build().squawk, "0007");
}

// No position: both quality boxes are crossed out in red.
TEST_F(XpdrTest, NoPositionCrossesOutTheQualityBoxes)
{
    auto red_pixels = [&](int x0) {
        int n = 0;
        for (int y = 129; y < 162; ++y)
            for (int x = x0; x < x0 + 53; ++x) {
                const Pixel p = surface[static_cast<size_t>(x + SCREEN_W * y)];
                n += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
            }
        return n;
    };
    XpdrView v = xpdr_view_build();
    xpdr_view_render(surface.data(), v);
    EXPECT_EQ(red_pixels(2), 0);
    v.no_position = true;
    gfx_clear(surface.data());
    xpdr_view_render(surface.data(), v);
    EXPECT_GT(red_pixels(2), 100);
    EXPECT_GT(red_pixels(263), 100);
    EXPECT_EQ(red_pixels(2), red_pixels(263));  // the same cross, 261 pixels to the right
}

// The left push on the view starts IDENT only when the transponder can
// answer it; the IDENT legend shows under the same conditions.
TEST_F(XpdrTest, IdentFromTheLeftButton)
{
    struct Row {
        uint8_t mode;
        uint32_t status;
        bool ident;
    };
    static const Row rows[] = {
        {2, 0, true},
        {1, 0, true},
        {0, 0, false},                             // standby
        {2, XPDR_STATUS_NO_COMM, false},
        {2, XPDR_STATUS_WAITING, false},
        {2, XPDR_STATUS_NO_POSITION | XPDR_STATUS_FAIL, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << int(r.mode) << " status " << r.status);
        ASSERT_TRUE(app_init_all());
        startup_screen_skip();
        field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
        dev_xpdr_mode_set(r.mode);
        dev_xpdr_sim_set_status(r.status);
        EXPECT_EQ(xpdr_ident_ready(), r.ident);

        gfx_clear(surface.data());
        xpdr_legends_draw(surface.data());
        bool legend = false;
        for (int y = 215; y < 235; ++y)
            for (int x = 30; x < 90; ++x)
                legend = legend || surface[static_cast<size_t>(x + SCREEN_W * y)] != 0;
        EXPECT_EQ(legend, r.ident);

        control_click(controls_set_left_pressed);
        EXPECT_EQ(dev_ident_active(), r.ident);
    }

    // With the page open the left button is DONE, not IDENT.
    ASSERT_TRUE(app_init_all());
    startup_screen_skip();
    field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
    control_click(controls_set_knob_pushed);
    ASSERT_TRUE(xpdr_page_is_open());
    control_click(controls_set_left_pressed);
    EXPECT_FALSE(xpdr_page_is_open());
    EXPECT_FALSE(dev_ident_active());
}

// Through the dispatcher: the knob push opens the page editing the first
// digit, later pushes reach the page, the knob hold stays on the page.
TEST_F(XpdrTest, KnobOpensThePageThroughTheSequence)
{
    control_click(controls_set_knob_pushed);
    ASSERT_TRUE(xpdr_page_is_open());
    EXPECT_TRUE(xpdr_control_get().editing);
    control_click(controls_set_knob_pushed);
    EXPECT_FALSE(xpdr_control_get().editing);
    EXPECT_TRUE(xpdr_page_is_open());

    controls_set_knob_pushed(1);
    control_passes(110);  // a hold
    controls_set_knob_pushed(0);
    control_passes(2);
    EXPECT_EQ(xpdr_control_get().page, XPDR_PAGE_FLIGHT_ID);
    EXPECT_EQ(display_mode(), MODE_ATTITUDE);

    // A left hold with the page closed loads the VFR code.
    control_click(controls_set_left_pressed);
    ASSERT_FALSE(xpdr_page_is_open());
    dev_xpdr_sim_set_vfr_code(7000);
    controls_set_left_pressed(1);
    control_passes(110);
    controls_set_left_pressed(0);
    control_passes(2);
    EXPECT_EQ(dev_squawk(), 7000);
    EXPECT_FALSE(dev_ident_active());  // a hold is no push
}

} // namespace
