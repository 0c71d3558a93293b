// Set-value sequences: the knob push walks through the bugs and reference
// values that fit the page and installation. A sequence is an array of
// elements ended by one whose three slots are empty.
#pragma once

#include <cstdint>

struct SequenceElement {
    void (*enter)() = nullptr;
    void (*leave)() = nullptr;
    // True once the element's value was changed; a change ends the sequence.
    bool (*finished)() = nullptr;
};
using SetValueSequence = const SequenceElement*;

// The tables the instrument offers.
enum SequenceTable : int32_t {
    SEQ_NONE = 0,
    SEQ_T1, SEQ_T2, SEQ_T3, SEQ_T4, SEQ_T5, SEQ_T6, SEQ_T7, SEQ_T8, SEQ_T9, SEQ_T10, SEQ_T11,
    SEQ_T12, SEQ_T13, SEQ_T14, SEQ_T15, SEQ_T16, SEQ_T17, SEQ_T18, SEQ_T19, SEQ_T20, SEQ_T21,
    SEQ_T22,
    SEQ_TRANSPONDER,
    SEQ_TABLE_COUNT,
};

// The elements of a table (nullptr for SEQ_NONE).
SetValueSequence sequence_table(SequenceTable table);

// What the table choice depends on: the page, the installation and the
// field flags of the frame last drawn.
struct SequenceChoice {
    int32_t mode = 0;             // DisplayMode
    bool has_fields = true;       // the current layout is not the no-fields one
    bool mag_configured = false;  // Z: the ZR-Mag is on serial 4
    bool set_alt_shown = false;   // S
    bool ap_connected = false;    // A: an autopilot is on serial 2
    bool dg_display_shown = false;// D
    bool bug_visible = false;     // B
    bool alt_tape_shown = false;  // T
    bool gps_heading_style = false; // H: heading page in HSI or arc style
    bool heading_bug_shown = true;  // ap_heading_bug_shown
    bool track_bug_shown = true;    // ap_track_bug_shown
};
SequenceTable sequence_table_choose(const SequenceChoice& c);
// The choice inputs read from the modules that own them.
SequenceChoice sequence_choice_current();

// Sequence state: no sequence, position 0, transponder sequence off.
void sequence_init();
// Starts a table at a position without entering anything (the knob-turn
// shortcuts of the dispatcher start their one-element table at 1).
void sequence_start(SequenceTable table, int32_t position);
// The same with any element array (tests use their own elements).
void sequence_start_elements(SetValueSequence elements, int32_t position);
void sequence_end();
bool sequence_active();
SequenceTable sequence_current_table();  // SEQ_NONE also for foreign arrays
int32_t sequence_position();
bool transponder_sequence_get();

// The knob-push step. Starts a table when none runs and nothing modal is
// open, else advances the running one. Returns true when the push was
// consumed; false lets it go on down the chain (the transponder sequence,
// or when no sequence runs or none could start).
bool sequence_knob_push();
