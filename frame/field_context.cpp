#include "frame/field_context.h"

static FieldFlags s_flags;

void field_flags_init() { s_flags = FieldFlags{}; }

void field_flags_frame_start()
{
    // The bug keeps its visibility when no heading field is drawn.
    const bool bug = s_flags.bug_visible;
    s_flags = FieldFlags{};
    s_flags.bug_visible = bug;
}

bool alt_tape_shown() { return s_flags.alt_tape_shown; }
bool ias_tape_shown() { return s_flags.ias_tape_shown; }
bool set_alt_shown() { return s_flags.set_alt_shown; }
bool set_alt_coupled() { return s_flags.set_alt_coupled; }
bool dg_display_shown() { return s_flags.dg_display_shown; }
bool bug_visible() { return s_flags.bug_visible; }

void field_flag_alt_tape_shown() { s_flags.alt_tape_shown = true; }
void field_flag_ias_tape_shown() { s_flags.ias_tape_shown = true; }

void field_flag_set_alt_shown(bool coupled)
{
    s_flags.set_alt_shown = true;
    if (coupled)
        s_flags.set_alt_coupled = true;
}

void field_flag_dg_display_shown() { s_flags.dg_display_shown = true; }
void field_flag_bug_visible_set(bool visible) { s_flags.bug_visible = visible; }
