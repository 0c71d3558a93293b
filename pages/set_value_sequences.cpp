#include "pages/set_value_sequences.h"

#include <array>

#include "device/field_layouts.h"
#include "device/param_store.h"
#include "flightdata/autopilot.h"
#include "frame/field_context.h"
#include "frame/page_framework.h"
#include "nav/heading_page.h"
#include "nav/set_value_overlays.h"
#include "pages/modal_state.h"
#include "xpdr/xpdr_control.h"

namespace {

// The elements. "f" variants carry finished, so a change there ends the
// sequence; the plain ones let the pilot walk on after a change.
constexpr SequenceElement BARO_F{set_baro_enter, set_baro_leave, set_baro_finished};
constexpr SequenceElement BARO{set_baro_enter, set_baro_leave, nullptr};
constexpr SequenceElement BUG_F{heading_bug_enter, heading_bug_leave, heading_bug_finished};
constexpr SequenceElement BUG{heading_bug_enter, heading_bug_leave, nullptr};
constexpr SequenceElement DGA_F{dg_adjust_attitude_enter, dg_adjust_attitude_leave, dg_adjust_attitude_finished};
constexpr SequenceElement DGA{dg_adjust_attitude_enter, dg_adjust_attitude_leave, nullptr};
constexpr SequenceElement DGH_F{dg_adjust_heading_enter, dg_adjust_heading_leave, dg_adjust_heading_finished};
constexpr SequenceElement DGH{dg_adjust_heading_enter, dg_adjust_heading_leave, nullptr};
constexpr SequenceElement ALT_F{set_alt_enter, set_alt_leave, set_alt_finished};
constexpr SequenceElement ALT{set_alt_enter, set_alt_leave, nullptr};
constexpr SequenceElement VS{set_vs_enter, set_vs_leave, nullptr};
constexpr SequenceElement AP_F{autopilot_select_enter, autopilot_select_leave, autopilot_select_finished};
constexpr SequenceElement AP{autopilot_select_enter, autopilot_select_leave, nullptr};
// The transponder page opens from the sequence and then handles the knob
// itself: no leave, so further pushes go on to the page.
constexpr SequenceElement XPDR{xpdr_page_open, nullptr, nullptr};
constexpr SequenceElement END{};

const SequenceElement T1[] = {BARO_F, DGA_F, BUG_F, END};
const SequenceElement T2[] = {BARO_F, BUG_F, DGA_F, END};
const SequenceElement T3[] = {BARO_F, DGA_F, BUG_F, ALT_F, END};
const SequenceElement T4[] = {BARO_F, BUG_F, ALT_F, DGA_F, END};
const SequenceElement T5[] = {BARO, BUG, ALT, VS, AP_F, DGA_F, END};
const SequenceElement T6[] = {BARO, DGA, BUG, ALT, VS, AP, END};
const SequenceElement T7[] = {BARO, BUG, ALT, VS, AP, END};
const SequenceElement T8[] = {BARO_F, ALT_F, END};
const SequenceElement T9[] = {BUG, BARO, ALT, VS, AP, END};
const SequenceElement T10[] = {BARO_F, BUG_F, END};
const SequenceElement T11[] = {BARO_F, END};
const SequenceElement T12[] = {BARO, ALT, VS, AP, END};
const SequenceElement T13[] = {BUG, BARO, ALT, VS, AP_F, DGH_F, END};
const SequenceElement T14[] = {BUG_F, BARO_F, ALT_F, DGH_F, END};
const SequenceElement T15[] = {BUG_F, BARO, DGH_F, END};
const SequenceElement T16[] = {BUG_F, DGH_F, END};
const SequenceElement T17[] = {BUG, DGH, BARO, ALT, VS, AP, END};
const SequenceElement T18[] = {BUG_F, DGH_F, BARO_F, ALT_F, END};
const SequenceElement T19[] = {BUG_F, BARO_F, END};
const SequenceElement T20[] = {DGH_F, BUG_F, END};
const SequenceElement T21[] = {BUG_F, BARO_F, ALT_F, END};
const SequenceElement T22[] = {BUG_F, END};
const SequenceElement TXPDR[] = {XPDR, END};

const std::array<SetValueSequence, SEQ_TABLE_COUNT> TABLES = {
    nullptr, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12,
    T13, T14, T15, T16, T17, T18, T19, T20, T21, T22, TXPDR,
};

bool is_end(const SequenceElement& e) { return !e.enter && !e.leave && !e.finished; }

struct SequenceState {
    SetValueSequence elements = nullptr; // none
    SequenceTable table = SEQ_NONE;
    int32_t position = 0;                // 0: nothing entered yet
    bool transponder_sequence = false;
};

} // namespace

static SequenceState s_seq;

SetValueSequence sequence_table(SequenceTable table)
{
    if (table <= SEQ_NONE || table >= SEQ_TABLE_COUNT)
        return nullptr;
    return TABLES[table];
}

SequenceTable sequence_table_choose(const SequenceChoice& c)
{
    const bool z = c.mag_configured, s = c.set_alt_shown, a = c.ap_connected;
    const bool t = c.alt_tape_shown;
    SequenceTable choice = SEQ_NONE;

    if (c.mode == MODE_ATTITUDE) {
        if (c.dg_display_shown) {
            if (z)
                choice = s ? (a ? SEQ_T5 : SEQ_T4) : (a ? SEQ_T5 : SEQ_T2);
            else
                choice = s ? (a ? SEQ_T6 : SEQ_T3) : (a ? SEQ_T6 : SEQ_T1);
        } else if (!c.has_fields) {
            choice = SEQ_NONE;
        } else if (s) {
            choice = a ? SEQ_T7 : SEQ_T8;
        } else if (c.bug_visible) {
            choice = a ? SEQ_T9 : SEQ_T10;
        } else {
            choice = a ? SEQ_T9 : SEQ_T11;
        }
        // No bug to set while the autopilot steers to a waypoint.
        if (!c.heading_bug_shown && !c.track_bug_shown && (choice == SEQ_T9 || choice == SEQ_T7))
            choice = SEQ_T12;
    } else if (c.mode == MODE_HEADING) {
        if (c.dg_display_shown) {
            if (z)
                choice = s ? (a ? SEQ_T13 : SEQ_T14) : t ? (a ? SEQ_T13 : SEQ_T15) : (a ? SEQ_T13 : SEQ_T16);
            else
                choice = s ? (a ? SEQ_T17 : SEQ_T18) : t ? (a ? SEQ_T17 : SEQ_T19) : (a ? SEQ_T17 : SEQ_T20);
        } else {
            choice = s ? (a ? SEQ_T9 : SEQ_T21)
                       : !c.gps_heading_style ? SEQ_NONE
                       : t ? (a ? SEQ_T9 : SEQ_T10)
                           : (a ? SEQ_T9 : SEQ_T22);
        }
        if (!c.heading_bug_shown && !c.track_bug_shown && choice == SEQ_T9)
            choice = SEQ_T12;
    }
    return choice;
}

SequenceChoice sequence_choice_current()
{
    SequenceChoice c;
    c.mode = display_mode();
    c.has_fields = current_layout_has_fields();
    c.mag_configured = param_get_byte(PARAM_SERIAL_4) == 1;
    c.set_alt_shown = set_alt_shown();
    c.ap_connected = ap_connected();
    c.dg_display_shown = dg_display_shown();
    c.bug_visible = bug_visible();
    c.alt_tape_shown = alt_tape_shown();
    const int32_t style = heading_page_style();
    c.gps_heading_style = style == HEADING_STYLE_HSI || style == HEADING_STYLE_ARC;
    c.heading_bug_shown = ap_heading_bug_shown();
    c.track_bug_shown = ap_track_bug_shown();
    return c;
}

void sequence_init() { s_seq = SequenceState{}; }

void sequence_start(SequenceTable table, int32_t position)
{
    s_seq = SequenceState{};
    s_seq.elements = sequence_table(table);
    s_seq.table = s_seq.elements ? table : SEQ_NONE;
    s_seq.position = s_seq.elements ? position : 0;
    s_seq.transponder_sequence = (table == SEQ_TRANSPONDER);
}

void sequence_start_elements(SetValueSequence elements, int32_t position)
{
    s_seq = SequenceState{};
    s_seq.elements = elements;
    s_seq.position = elements ? position : 0;
}

void sequence_end() { s_seq = SequenceState{}; }

bool sequence_active() { return s_seq.elements != nullptr; }
SequenceTable sequence_current_table() { return s_seq.table; }
int32_t sequence_position() { return s_seq.position; }
bool transponder_sequence_get() { return s_seq.transponder_sequence; }

bool sequence_knob_push()
{
    if (!sequence_active()) {
        // A modal overlay keeps the knob push for itself: it may step a
        // running sequence but never starts one.
        if (!nothing_modal_open())
            return false;
        SequenceTable table = sequence_table_choose(sequence_choice_current());
        ap_mode_revert();
        if (!current_layout_has_fields() && param_get_byte(PARAM_SERIAL_2) == 1)
            table = SEQ_TRANSPONDER;
        if (table == SEQ_NONE)
            return false; // nothing to set on this page: the push goes on
        sequence_start(table, 0);
    }

    // Kept before the step: ending the sequence clears the flag, yet the
    // push that ends a transponder sequence still belongs to its page.
    const bool pass_on = s_seq.transponder_sequence;
    const SetValueSequence seq = s_seq.elements;
    const int32_t p = s_seq.position;

    if (p == 0) {
        if (seq[0].enter)
            seq[0].enter();
        s_seq.position = 1;
    } else if (seq[p - 1].leave) {
        const bool done = seq[p - 1].finished ? seq[p - 1].finished() : false;
        seq[p - 1].leave();
        // The end marker is tested before anything of it is called: it has
        // no enter, and the last element's leave ends the sequence.
        if (done || is_end(seq[p])) {
            sequence_end();
        } else {
            if (seq[p].enter)
                seq[p].enter();
            s_seq.position = p + 1;
        }
    }
    return !pass_on;
}
