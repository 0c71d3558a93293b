#include "pages/set_value_sequences.h"

#include <gtest/gtest.h>

#include <string>

#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "flightdata/autopilot.h"
#include "host/app_init.h"
#include "nav/set_value_overlays.h"
#include "pages/page_manager.h"
#include "xpdr/xpdr_control.h"

namespace {

// Recording elements: each call appends a letter and the element's number.
std::string g_log;
bool g_changed[3] = {};

template <int N>
void rec_enter() { g_log += "e" + std::to_string(N); }
template <int N>
void rec_leave() { g_log += "l" + std::to_string(N); }
template <int N>
bool rec_finished() { g_log += "f" + std::to_string(N); return g_changed[N]; }

const SequenceElement ONE[] = {{rec_enter<0>, rec_leave<0>, rec_finished<0>}, {}};
const SequenceElement THREE[] = {{rec_enter<0>, rec_leave<0>, rec_finished<0>},
                                 {rec_enter<1>, rec_leave<1>, nullptr},
                                 {rec_enter<2>, rec_leave<2>, rec_finished<2>},
                                 {}};
const SequenceElement NO_LEAVE[] = {{rec_enter<0>, nullptr, nullptr}, {}};

} // namespace

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole start-up: a test before this one may have left an
        // overlay open, and an open overlay keeps the knob push for itself.
        ASSERT_TRUE(app_init_all());
        g_log.clear();
        for (bool& c : g_changed)
            c = false;
    }
};

// A one-element sequence: the first push enters it, the second leaves it and
// ends without calling anything of the end marker.
TEST_F(SequenceTest, SecondPushEndsAOneElementSequence)
{
    sequence_start_elements(ONE, 0);
    EXPECT_TRUE(sequence_knob_push());
    EXPECT_EQ(g_log, "e0");
    EXPECT_TRUE(sequence_active());
    EXPECT_TRUE(sequence_knob_push());
    EXPECT_EQ(g_log, "e0f0l0");
    EXPECT_FALSE(sequence_active());
    EXPECT_EQ(sequence_position(), 0);
}

// Walking through: an unchanged element leads on to the next; an element
// without finished never ends the sequence early; the last leave ends it.
TEST_F(SequenceTest, PushesWalkTheElementsInOrder)
{
    sequence_start_elements(THREE, 0);
    for (int i = 0; i < 4; ++i)
        sequence_knob_push();
    EXPECT_EQ(g_log, "e0f0l0e1l1e2f2l2");
    EXPECT_FALSE(sequence_active());
}

// A changed value ends the sequence when its element is left, but only where
// the table gives the element its finished.
TEST_F(SequenceTest, ChangeEndsTheSequenceOnlyWhereFinishedIsPresent)
{
    g_changed[0] = true;
    sequence_start_elements(THREE, 0);
    sequence_knob_push();
    sequence_knob_push();
    EXPECT_EQ(g_log, "e0f0l0");
    EXPECT_FALSE(sequence_active());

    // Element 1 has no finished: a change there is not asked about.
    g_log.clear();
    g_changed[0] = false;
    sequence_start_elements(THREE, 0);
    for (int i = 0; i < 3; ++i)
        sequence_knob_push();
    EXPECT_EQ(g_log, "e0f0l0e1l1e2");
    EXPECT_TRUE(sequence_active());
    EXPECT_EQ(sequence_position(), 3);
}

// An element without leave keeps the knob push for its own page: further
// pushes do nothing to the sequence.
TEST_F(SequenceTest, ElementWithoutLeaveStays)
{
    sequence_start_elements(NO_LEAVE, 0);
    sequence_knob_push();
    sequence_knob_push();
    sequence_knob_push();
    EXPECT_EQ(g_log, "e0");
    EXPECT_TRUE(sequence_active());
    EXPECT_EQ(sequence_position(), 1);
}

// The knob-turn shortcut starts at position 1: the next push leaves the
// element that the turn entered.
TEST_F(SequenceTest, StartAtPositionOneLeavesOnFirstPush)
{
    sequence_start_elements(ONE, 1);
    sequence_knob_push();
    EXPECT_EQ(g_log, "f0l0");
    EXPECT_FALSE(sequence_active());
}

// With no fields and the transponder on serial 2 the push opens the
// transponder page and goes on to it; otherwise it is consumed.
TEST_F(SequenceTest, TransponderSequenceOnTheNoFieldsLayout)
{
    ASSERT_EQ(param_get(PARAM_SERIAL_2), 1);
    field_layout_set_current(MODE_ATTITUDE, NO_FIELDS_LAYOUT);
    EXPECT_FALSE(sequence_knob_push());
    EXPECT_EQ(sequence_current_table(), SEQ_TRANSPONDER);
    EXPECT_TRUE(transponder_sequence_get());
    EXPECT_TRUE(xpdr_page_is_open());

    sequence_end();
    xpdr_page_close();
    param_set(PARAM_SERIAL_2, 0);
    EXPECT_FALSE(sequence_knob_push()); // no fields, nothing to set
    EXPECT_FALSE(sequence_active());

    field_layout_set_current(MODE_ATTITUDE, 0);
    EXPECT_TRUE(sequence_knob_push());
    EXPECT_TRUE(sequence_active());
    EXPECT_FALSE(transponder_sequence_get());
}

// Starting a sequence drops an autopilot choice left pending.
TEST_F(SequenceTest, StartRevertsThePendingAutopilotMode)
{
    ap_pending_inc();
    ASSERT_EQ(ap_mode_pending_get(), 1);
    sequence_knob_push();
    EXPECT_EQ(ap_mode_pending_get(), 0);
}

// Every table: its elements in order and which of them carry finished.
TEST(SequenceTables, EveryTableHoldsItsElements)
{
    using Enter = void (*)();
    struct Name {
        Enter enter;
        char letter;
    };
    const Name names[] = {
        {set_baro_enter, 'B'}, {heading_bug_enter, 'H'}, {dg_adjust_attitude_enter, 'D'},
        {dg_adjust_heading_enter, 'G'}, {set_alt_enter, 'A'}, {set_vs_enter, 'V'},
        {autopilot_select_enter, 'P'}, {xpdr_page_open, 'X'},
    };
    // B baro, H heading bug, D DG ADJ (attitude), G DG ADJ (heading), A SET
    // ALT, V SET VS, P AUTOPILOT, X transponder page; "f" after an element
    // that ends the sequence when changed.
    static const struct {
        SequenceTable table;
        const char* elements;
    } rows[] = {
        {SEQ_T1, "BfDfHf"},          {SEQ_T2, "BfHfDf"},        {SEQ_T3, "BfDfHfAf"},
        {SEQ_T4, "BfHfAfDf"},        {SEQ_T5, "BHAVPfDf"},      {SEQ_T6, "BDHAVP"},
        {SEQ_T7, "BHAVP"},           {SEQ_T8, "BfAf"},          {SEQ_T9, "HBAVP"},
        {SEQ_T10, "BfHf"},           {SEQ_T11, "Bf"},           {SEQ_T12, "BAVP"},
        {SEQ_T13, "HBAVPfGf"},       {SEQ_T14, "HfBfAfGf"},     {SEQ_T15, "HfBGf"},
        {SEQ_T16, "HfGf"},           {SEQ_T17, "HGBAVP"},       {SEQ_T18, "HfGfBfAf"},
        {SEQ_T19, "HfBf"},           {SEQ_T20, "GfHf"},         {SEQ_T21, "HfBfAf"},
        {SEQ_T22, "Hf"},             {SEQ_TRANSPONDER, "X"},
    };
    EXPECT_EQ(sequence_table(SEQ_NONE), nullptr);
    EXPECT_EQ(std::size(rows), static_cast<size_t>(SEQ_TABLE_COUNT - 1));
    for (const auto& r : rows) {
        SetValueSequence seq = sequence_table(r.table);
        ASSERT_NE(seq, nullptr);
        std::string got;
        int i = 0;
        for (; seq[i].enter || seq[i].leave || seq[i].finished; ++i) {
            ASSERT_LT(i, 10);
            char letter = '?';
            for (const Name& n : names)
                if (n.enter == seq[i].enter)
                    letter = n.letter;
            got += letter;
            if (seq[i].finished)
                got += 'f';
            // Every element but the transponder page is left again.
            EXPECT_EQ(seq[i].leave != nullptr, letter != 'X') << "table " << r.table;
        }
        EXPECT_EQ(got, r.elements) << "table " << r.table;
    }
}

// The table choice: page, installation and the field flags of the last frame.
TEST(SequenceTables, ChoiceFollowsPageInstallationAndFields)
{
    // Z ZR-Mag, S SET ALT shown, A autopilot, D heading-source display,
    // B bug visible, T altitude tape, H heading page in HSI or arc style,
    // n no fields, w the autopilot shows neither bug (steers to a waypoint).
    static const struct {
        int32_t mode;
        const char* flags;
        SequenceTable expected;
    } rows[] = {
        // Attitude page with a heading-source display.
        {MODE_ATTITUDE, "D", SEQ_T1},
        {MODE_ATTITUDE, "DA", SEQ_T6},
        {MODE_ATTITUDE, "DS", SEQ_T3},
        {MODE_ATTITUDE, "DSA", SEQ_T6},
        {MODE_ATTITUDE, "DZ", SEQ_T2},
        {MODE_ATTITUDE, "DZA", SEQ_T5},
        {MODE_ATTITUDE, "DZS", SEQ_T4},
        {MODE_ATTITUDE, "DZSA", SEQ_T5},
        // Without one.
        {MODE_ATTITUDE, "n", SEQ_NONE},
        {MODE_ATTITUDE, "nSAB", SEQ_NONE},
        {MODE_ATTITUDE, "S", SEQ_T8},
        {MODE_ATTITUDE, "SA", SEQ_T7},
        {MODE_ATTITUDE, "SAw", SEQ_T12},
        {MODE_ATTITUDE, "SB", SEQ_T8},
        {MODE_ATTITUDE, "B", SEQ_T10},
        {MODE_ATTITUDE, "BA", SEQ_T9},
        {MODE_ATTITUDE, "BAw", SEQ_T12},
        {MODE_ATTITUDE, "", SEQ_T11},
        {MODE_ATTITUDE, "w", SEQ_T11},
        {MODE_ATTITUDE, "A", SEQ_T9},
        {MODE_ATTITUDE, "Aw", SEQ_T12},
        {MODE_ATTITUDE, "DAw", SEQ_T6}, // only T7 and T9 give way to T12
        // Heading page with a heading-source display.
        {MODE_HEADING, "DZS", SEQ_T14},
        {MODE_HEADING, "DZSA", SEQ_T13},
        {MODE_HEADING, "DZT", SEQ_T15},
        {MODE_HEADING, "DZTA", SEQ_T13},
        {MODE_HEADING, "DZ", SEQ_T16},
        {MODE_HEADING, "DZA", SEQ_T13},
        {MODE_HEADING, "DS", SEQ_T18},
        {MODE_HEADING, "DSA", SEQ_T17},
        {MODE_HEADING, "DT", SEQ_T19},
        {MODE_HEADING, "DTA", SEQ_T17},
        {MODE_HEADING, "D", SEQ_T20},
        {MODE_HEADING, "DA", SEQ_T17},
        {MODE_HEADING, "DAw", SEQ_T17},
        // Without one.
        {MODE_HEADING, "S", SEQ_T21},
        {MODE_HEADING, "SA", SEQ_T9},
        {MODE_HEADING, "SAw", SEQ_T12},
        {MODE_HEADING, "", SEQ_NONE},  // rose style: the knob turns the bug directly
        {MODE_HEADING, "A", SEQ_NONE},
        {MODE_HEADING, "HT", SEQ_T10},
        {MODE_HEADING, "HTA", SEQ_T9},
        {MODE_HEADING, "H", SEQ_T22},
        {MODE_HEADING, "HA", SEQ_T9},
        {MODE_HEADING, "HAw", SEQ_T12},
        // The traffic page has no sequence.
        {MODE_TRAFFIC, "DZSA", SEQ_NONE},
        {MODE_TRAFFIC, "", SEQ_NONE},
    };
    for (const auto& r : rows) {
        SequenceChoice c;
        std::string f = r.flags;
        auto has = [&](char ch) { return f.find(ch) != std::string::npos; };
        c.mode = r.mode;
        c.has_fields = !has('n');
        c.mag_configured = has('Z');
        c.set_alt_shown = has('S');
        c.ap_connected = has('A');
        c.dg_display_shown = has('D');
        c.bug_visible = has('B');
        c.alt_tape_shown = has('T');
        c.gps_heading_style = has('H');
        c.heading_bug_shown = !has('w');
        c.track_bug_shown = !has('w');
        EXPECT_EQ(sequence_table_choose(c), r.expected) << "mode " << r.mode << " flags " << r.flags;
    }
}
