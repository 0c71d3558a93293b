#include "setup/calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "device/param_store.h"
#include "device/sim_devices.h"
#include "flightdata/compass_cal.h"
#include "flightdata/field_reference.h"
#include "flightdata/magnetometer.h"
#include "frame/page_framework.h"
#include "frame/value_box.h"
#include "setup/procedure_boxes.h"
#include "util/format.h"
#include "util/vec_math.h"

namespace {

constexpr Pixel DONE_GREEN = 0xFF00FF00;
constexpr Pixel INSTALL_MAGENTA = 0xFFFF00FF;
constexpr Pixel INSTALL_WHITE = 0xFFFFFFFF;

// CalStore words the installation writes.
constexpr CalIndex CAL_ORIENTATION{13};
// The measured angles and the field reference are the magnetometer's words
// (flightdata/magnetometer.h, flightdata/field_reference.h).

// Installation steps.
constexpr int32_t STEP_START = 0;
constexpr int32_t STEP_FIELD_SOURCE = 1;
constexpr int32_t STEP_FIELD_VALUE = 2;
constexpr int32_t STEP_INTERFERENCE = 3;
constexpr int32_t STEP_ORIENTATION = 4;
constexpr int32_t STEP_ANGLES = 5;
constexpr int32_t STEP_ROLL = 6;
constexpr int32_t STEP_PITCH = 7;
constexpr int32_t STEP_SAVE = 8;
constexpr int32_t STEP_COMPLETE = INSTALL_STEP_COMPLETE;

constexpr int32_t ANGLE_LIMIT = 100;         // measured angles, tenths: +-10.0 degrees
constexpr int32_t CHECK_REVIEW = 5;          // the interference checklist's last entry
constexpr int32_t SAVE_YES = 0;
constexpr int32_t SAVE_ASK = 1;
constexpr int32_t SAVE_NO = 2;
// The pause before the mounting is worked out from the saved angles, in
// 10 ms units (30 ms).
constexpr uint32_t SAVE_PAUSE = 3;

constexpr std::array<const char*, 3> FIELD_SOURCES = {"DEFAULT", "GPS-WMM", "USER"};
constexpr std::array<const char*, 3> SAVE_CHOICES = {"YES", "Y/N?", "NO"};
constexpr std::array<const char*, 6> CHECKLIST = {"LIGHTS", "AVIONCS", "CONTROLS", "OTHER", "ALL ON", "REVIEW"};
constexpr std::array<const char*, 10> ORIENTATIONS = {"LUP+WAFT", "LUP+WFOR", "LUP+WLT", "LUP+WRT", "LDN+WAFT",
                                                      "LDN+WFOR", "LRT+WAFT", "LRT+WFOR", "LLT+WAFT", "LLT+WFOR"};
constexpr char SPINNER[] = "/-\\|";

struct CalibrationDialogues {
    // PITOT ZERO: the finished measurement.
    bool pitot_done = false;
    bool pitot_failed = false;
    float pitot_difference = 0.0f;

    // ZRMAG CAL: the device heading when the first sector started.
    float reference_heading = 0.0f;
    bool reference_taken = false;
    int32_t spinner = 0;   // 0..3

    // ZRMAG INSTL's answers. They stay here until the save step's YES
    // stores them all; NO, CANCEL and every way out of the menu drop them.
    int32_t field_source = FIELD_FROM_DEFAULT;
    int32_t user_field = FIELD_REF_USER_DEFAULT;   // tenths of a microtesla
    float field_ref_ut = FIELD_REF_DEFAULT_UT;     // what the chosen source gives
    int32_t orientation = 0;
    int32_t measured_roll = 0;                     // tenths of a degree
    int32_t measured_pitch = 0;
    int32_t save_choice = SAVE_ASK;
    bool saved = false;                            // the save step's answer was YES
    // The interference check: percent below the reference field.
    int32_t check_index = -1;   // -1 not started
    float check_min = 500.0f;
    float check_max = -500.0f;
    int32_t min_index = 0;
    int32_t max_index = 0;
};

CalibrationDialogues s_dlg;

int32_t turn_direction(int32_t event) {
    if (event == EV_KNOB_RIGHT) return 1;
    if (event == EV_KNOB_LEFT) return -1;
    return 0;
}

// A list choice moves one entry per detent and stops at the ends.
int32_t list_step(int32_t v, int32_t dir, int32_t last) { return std::clamp(v + dir, 0, last); }

// A number moves by the knob's speed and stops at its limits.
int32_t number_step(int32_t v, int32_t dir, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + int64_t{dir} * knob_step(), lo, hi));
}

// "Roll Right 4.0 Pitch Up 2.0": the words give the signs, the numbers are
// the sizes ("Pitch Down 10.0", never "Pitch Down -10.0"), so that every
// angle the installation shows fits a message line.
void write_attitude(char* out, size_t size, float roll, float pitch) {
    format_into(out, size, "Roll %s %2.1f Pitch %s %2.1f", roll < 0.0f ? "Left" : "Right",
                static_cast<double>(std::fabs(roll)), pitch < 0.0f ? "Down" : "Up",
                static_cast<double>(std::fabs(pitch)));
}

// 0 is written as 360.
int32_t heading_written(int32_t h) { return h == 0 ? 360 : h; }

// Done and Failed of both magnetometer calibrations; true when one of them
// was shown.
bool calibration_outcome(int32_t state, Pixel colour) {
    if (state == MAG_CAL_COMPUTING) {
        procedure_value("SAVING..", colour);
    } else if (state == MAG_CAL_DONE) {
        procedure_value("COMPLETE", colour);
        procedure_messages("Magnetic calibration", "successfully completed", "Press DONE", DONE_GREEN);
    } else if (state == MAG_CAL_FAILED) {
        procedure_value("FAILED", colour);
        // The turning method says how far off its result would have left
        // the heading when that is why it was not taken.
        char why[32] = "Please try again";
        const float off = mag_cal_heading_error();
        if (mag_cal_method() == MAG_CAL_TURNING && off > TURN_CAL_HEADING_LIMIT_DEG)
            format_into(why, sizeof why, "Heading error %.1f deg", static_cast<double>(off));
        procedure_messages("Calibration failed", "Previous calibration retained", why);
    } else {
        return false;
    }
    return true;
}

// --- ZRMAG INSTL ------------------------------------------------------------

void install_enter(MenuProcedureState& st, int32_t step) {
    st.install_step = step;
    // The installation is complete and the left key's DONE must leave it:
    // nested editing ends here.
    if (step == STEP_COMPLETE) st.nested_editing = false;
}

void install_start(MenuProcedureState& st) {
    st.nested_editing = true;
    s_dlg.check_index = -1;
    s_dlg.save_choice = SAVE_ASK;
    const int32_t source = cal_get_byte(CAL_FIELD_SOURCE);
    s_dlg.field_source = source <= FIELD_FROM_USER ? source : FIELD_FROM_DEFAULT;
    // An entry outside what can be entered (an empty store's 0) starts
    // from 50.0 uT rather than being taken as it stands.
    const int32_t user = cal_get(CAL_FIELD_REF);
    s_dlg.user_field = field_ref_stored(FIELD_FROM_USER, nullptr) ? user : FIELD_REF_USER_DEFAULT;
    s_dlg.field_ref_ut = mag_field_ref_ut();
    const int32_t orientation = cal_get_byte(CAL_ORIENTATION);
    s_dlg.orientation = orientation < static_cast<int32_t>(ORIENTATIONS.size()) ? orientation : 0;
    s_dlg.saved = false;
    install_enter(st, STEP_FIELD_SOURCE);
}

// The field reference the chosen source gives; false while it has none
// (GPS-WMM without a position).
bool install_field_ref(float* out_ut) {
    switch (s_dlg.field_source) {
    case FIELD_FROM_GPS_WMM:
        return mag_field_ref_model(out_ut);
    case FIELD_FROM_USER:
        *out_ut = static_cast<float>(s_dlg.user_field) / 10.0f;
        return true;
    default:
        *out_ut = FIELD_REF_DEFAULT_UT;
        return true;
    }
}

// The save step's YES: every answer of the installation into the stores at
// once, the field reference and the mounting taken up from them.
void install_save() {
    cal_set(CAL_FIELD_SOURCE, s_dlg.field_source);
    if (s_dlg.field_source == FIELD_FROM_USER) {
        cal_set(CAL_FIELD_REF, s_dlg.user_field);
    } else if (s_dlg.field_source == FIELD_FROM_GPS_WMM) {
        cal_set(CAL_FIELD_REF, static_cast<int32_t>(std::lround(s_dlg.field_ref_ut * 10.0f)));
    }
    mag_field_ref_update();
    cal_set_byte(CAL_ORIENTATION, static_cast<uint8_t>(s_dlg.orientation));
    dev_orientation_changed();
    cal_set(CAL_MEASURED_ROLL, s_dlg.measured_roll);
    cal_set(CAL_MEASURED_PITCH, s_dlg.measured_pitch);
    dev_pause(SAVE_PAUSE);
    mag_mount_from_level();
    s_dlg.saved = true;
}

void install_title(const char* text) { value_box_set_title(text, 0, INSTALL_MAGENTA); }

void interference_draw() {
    if (s_dlg.check_index < 0) {
        s_dlg.check_min = 500.0f;
        s_dlg.check_max = -500.0f;
        s_dlg.check_index = 0;
        s_dlg.min_index = 0;
        s_dlg.max_index = 0;
    }
    float r[3];
    mag_raw_reading(r);
    const float strength = vec3_length(Vec3{r[0], r[1], r[2]});
    const float current = (1.0f - strength / s_dlg.field_ref_ut) * 100.0f;
    char line[32] = {};
    if (s_dlg.check_index < CHECK_REVIEW) {
        if (current > s_dlg.check_max) {
            s_dlg.check_max = current;
            s_dlg.max_index = s_dlg.check_index;
        }
        if (current < s_dlg.check_min) {
            s_dlg.check_min = current;
            s_dlg.min_index = s_dlg.check_index;
        }
        format_into(line, sizeof line, "Cur: %2.0f  Min:%2.0f  Max:%2.0f", static_cast<double>(current),
                    static_cast<double>(s_dlg.check_min), static_cast<double>(s_dlg.check_max));
        procedure_messages("Interference Checklist", "Engage each system for 10 sec", line);
        return;
    }
    char min_line[32] = {};
    char max_line[32] = {};
    format_into(line, sizeof line, "Interference range: %d%%",
                static_cast<int32_t>(std::lround(std::fabs(s_dlg.check_max - s_dlg.check_min))));
    format_into(min_line, sizeof min_line, "Min: %s %d", CHECKLIST[s_dlg.min_index],
                static_cast<int32_t>(std::lround(s_dlg.check_min)));
    format_into(max_line, sizeof max_line, "Max: %s %d", CHECKLIST[s_dlg.max_index],
                static_cast<int32_t>(std::lround(s_dlg.check_max)));
    procedure_messages(line, min_line, max_line);
}

void angle_step_draw(int32_t v, Pixel colour, bool nested) {
    char text[16] = {};
    write_signed_tenths(text, sizeof text, v);
    procedure_value(text, colour, VALUE_STYLE_NORMAL);
    if (nested) procedure_arrows(v > -ANGLE_LIMIT, v < ANGLE_LIMIT);
}

void install_step_draw(MenuProcedureState& st) {
    const bool nested = st.nested_editing;
    const Pixel colour = nested ? INSTALL_MAGENTA : INSTALL_WHITE;
    char text[16] = {};
    char line[32] = {};
    procedure_arrows(false, false);
    switch (st.install_step) {
    case STEP_FIELD_SOURCE: {
        install_title("ERTH MAG SRC");
        const bool unavailable = s_dlg.field_source == FIELD_FROM_GPS_WMM && !mag_field_ref_position_known();
        procedure_messages("Local Earth magnetic field", unavailable ? "No GPS position for WMM" : "Select source");
        procedure_value(FIELD_SOURCES[s_dlg.field_source], unavailable ? COLOUR_REFUSED : colour, VALUE_STYLE_NORMAL);
        if (nested) procedure_arrows(s_dlg.field_source > 0, s_dlg.field_source < FIELD_FROM_USER);
        break;
    }
    case STEP_FIELD_VALUE: {
        install_title("ERTH MAG VAL");
        int32_t tenths = s_dlg.user_field;
        if (s_dlg.field_source == FIELD_FROM_USER) {
            procedure_messages("Local Earth magnetic field", "Magnitude: User");
            if (nested) procedure_arrows(tenths > FIELD_REF_USER_MIN, tenths < FIELD_REF_USER_MAX);
        } else {
            procedure_messages("Local Earth magnetic field",
                     s_dlg.field_source == FIELD_FROM_GPS_WMM ? "Magnitude: GPS+WMM" : "Magnitude: Default");
            tenths = static_cast<int32_t>(std::lround(s_dlg.field_ref_ut * 10.0f));
        }
        format_into(text, sizeof text, "%d.%d", tenths / 10, std::abs(tenths % 10));
        procedure_value(text, colour, VALUE_STYLE_NORMAL);
        break;
    }
    case STEP_INTERFERENCE:
        install_title("INTERFERENCE");
        interference_draw();
        procedure_value(CHECKLIST[s_dlg.check_index], colour, VALUE_STYLE_NORMAL);
        procedure_arrows(s_dlg.check_index > 0, s_dlg.check_index < CHECK_REVIEW);
        break;
    case STEP_ORIENTATION:
        install_title("INSTL ORIENT");
        procedure_messages("Installation Orientation", "Select orienation from the list");
        procedure_value(ORIENTATIONS[s_dlg.orientation], colour, VALUE_STYLE_NORMAL);
        if (nested) procedure_arrows(s_dlg.orientation > 0, s_dlg.orientation < static_cast<int32_t>(ORIENTATIONS.size()) - 1);
        break;
    case STEP_ANGLES: {
        install_title("ZR-40");
        procedure_value("INSTL ANGLES", INSTALL_MAGENTA, VALUE_STYLE_NORMAL);
        const float roll = dev_roll();
        const float pitch = dev_pitch();
        write_attitude(line, sizeof line, roll, pitch);
        procedure_messages("Install the ZR-Mag to match", "these ZR-40 angles closely", line);
        break;
    }
    case STEP_ROLL:
        install_title("ROLL ANGLE");
        procedure_messages("Enter the measured Roll angle", "(+) Roll right, (-) Roll left");
        angle_step_draw(s_dlg.measured_roll, colour, nested);
        break;
    case STEP_PITCH:
        install_title("PITCH ANGLE");
        procedure_messages("Enter the measured Pitch angle", "(+) Pitch up, (-) Pitch down");
        angle_step_draw(s_dlg.measured_pitch, colour, nested);
        break;
    case STEP_SAVE: {
        install_title("SAVE (Y/N)");
        const float roll = static_cast<float>(s_dlg.measured_roll) / 10.0f;
        const float pitch = static_cast<float>(s_dlg.measured_pitch) / 10.0f;
        write_attitude(line, sizeof line, roll, pitch);
        procedure_messages("Save these ZR-MAG angles", "and set new trim? (Y/N)", line);
        procedure_value(SAVE_CHOICES[s_dlg.save_choice], colour, VALUE_STYLE_NORMAL);
        procedure_arrows(s_dlg.save_choice > SAVE_YES, s_dlg.save_choice < SAVE_NO);
        break;
    }
    default:   // complete
        install_title("ZRMAG INSTL");
        if (s_dlg.saved) {
            procedure_value("COMPLETE", INSTALL_MAGENTA, VALUE_STYLE_NORMAL);
            procedure_messages("Ready for calibration", "Set Yaw angle after calibration", "Press DONE to exit");
        } else {
            procedure_value("NOT SAVED", INSTALL_MAGENTA, VALUE_STYLE_NORMAL);
            procedure_messages("Installation not saved,", "nothing was changed", "Press DONE to exit");
        }
        break;
    }
}

void install_turn(MenuProcedureState& st, int32_t dir) {
    switch (st.install_step) {
    case STEP_FIELD_SOURCE:
        s_dlg.field_source = list_step(s_dlg.field_source, dir, FIELD_FROM_USER);
        break;
    case STEP_FIELD_VALUE:
        if (s_dlg.field_source != FIELD_FROM_USER) break;
        s_dlg.user_field = number_step(s_dlg.user_field, dir, FIELD_REF_USER_MIN, FIELD_REF_USER_MAX);
        s_dlg.field_ref_ut = static_cast<float>(s_dlg.user_field) / 10.0f;
        break;
    case STEP_INTERFERENCE:
        s_dlg.check_index = list_step(s_dlg.check_index, dir, CHECK_REVIEW);
        break;
    case STEP_ORIENTATION:
        s_dlg.orientation = list_step(s_dlg.orientation, dir, static_cast<int32_t>(ORIENTATIONS.size()) - 1);
        break;
    case STEP_ROLL:
        s_dlg.measured_roll = number_step(s_dlg.measured_roll, dir, -ANGLE_LIMIT, ANGLE_LIMIT);
        break;
    case STEP_PITCH:
        s_dlg.measured_pitch = number_step(s_dlg.measured_pitch, dir, -ANGLE_LIMIT, ANGLE_LIMIT);
        break;
    case STEP_SAVE:
        s_dlg.save_choice = list_step(s_dlg.save_choice, dir, SAVE_NO);
        break;
    default:
        break;
    }
}

void install_next(MenuProcedureState& st) {
    switch (st.install_step) {
    case STEP_START:
        install_start(st);
        break;
    case STEP_FIELD_SOURCE:
        // GPS-WMM without a position has no value to go on with.
        if (install_field_ref(&s_dlg.field_ref_ut)) install_enter(st, STEP_FIELD_VALUE);
        break;
    case STEP_FIELD_VALUE:
        install_enter(st, STEP_INTERFERENCE);
        break;
    case STEP_INTERFERENCE:
        install_enter(st, STEP_ORIENTATION);
        break;
    case STEP_ORIENTATION:
        install_enter(st, STEP_ANGLES);
        break;
    case STEP_ANGLES:
        s_dlg.measured_roll = std::clamp(cal_get(CAL_MEASURED_ROLL), -ANGLE_LIMIT, ANGLE_LIMIT);
        s_dlg.measured_pitch = std::clamp(cal_get(CAL_MEASURED_PITCH), -ANGLE_LIMIT, ANGLE_LIMIT);
        install_enter(st, STEP_ROLL);
        break;
    case STEP_ROLL:
        install_enter(st, STEP_PITCH);
        break;
    case STEP_PITCH:
        install_enter(st, STEP_SAVE);
        break;
    case STEP_SAVE:
        if (s_dlg.save_choice == SAVE_ASK) break;
        if (s_dlg.save_choice == SAVE_YES) install_save();
        install_enter(st, STEP_COMPLETE);
        break;
    default:   // complete: the right button turns the nested editing over
        st.nested_editing = !st.nested_editing;
        break;
    }
}

}  // namespace

void calibration_procedures_init() { s_dlg = CalibrationDialogues{}; }

bool compass_rose_guidance(float heading, float reference, int32_t target, char* out, int size) {
    // Degrees turned since the reference, 0..359, against the target: t is
    // 180 on target, above when past it.
    int64_t turned = std::llround(static_cast<double>(heading) - static_cast<double>(reference) + 360.0);
    turned = ((turned % 360) + 360) % 360;
    const int32_t t = static_cast<int32_t>(((turned - target + 540) % 360 + 360) % 360);
    const int32_t e = t - 180;
    const size_t n = static_cast<size_t>(std::max(size, 0));
    if (t > 180) {
        format_into(out, n, "<< %d <<", e);
    } else if (t == 180) {
        format_into(out, n, ">> %d <<", e);
    } else {
        format_into(out, n, ">> %d >>", -e);
    }
    return t == 180;
}

// --- PITOT ZERO ---------------------------------------------------------------

void pitot_zero_edit(MenuProcedureState&, bool editing) {
    s_dlg.pitot_done = false;
    // Leaving the item ends a measurement under way (the menu restarts it on
    // the way in).
    if (!editing && dev_pitot_zero_state() != 0) dev_pitot_zero_cancel();
}

void pitot_zero_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        procedure_value("PRESS TO ZERO", colour);
        return;
    }
    st.holds_open = true;
    procedure_value("PRESS TO STOP", colour);
    procedure_arrows(false, false);
    if (!(dev_attitude_valid() && dev_alignment_complete())) {
        procedure_messages("Waiting for Align Complete...");
        return;
    }
    if (!s_dlg.pitot_done) {
        const int32_t state = dev_pitot_zero_state();
        if (state == 2) {
            procedure_messages("Uncover Pitot.", "Aicraft must be stationary", "and in still air");
            return;
        }
        // One step a frame while measuring; the device pauses 100 ms a step.
        bool failed = false;
        float difference = 0.0f;
        if (state != 1 || !dev_pitot_zero_step(&failed, &difference)) {
            procedure_messages("Measuring...");
            return;
        }
        s_dlg.pitot_done = true;
        s_dlg.pitot_failed = failed;
        s_dlg.pitot_difference = difference;
        // A good zero takes the airspeed trim back to 0, in the store.
        if (!failed) param_set(PARAM_IAS_TRIM, 0);
    }
    procedure_value("PRESS TO EXIT", colour);
    char line[32] = {};
    if (s_dlg.pitot_failed) {
        format_into(line, sizeof line, "P-S Difference too large %3.1f", static_cast<double>(s_dlg.pitot_difference));
        procedure_messages("Measurement Failed", line);
    } else {
        format_into(line, sizeof line, "P-S Difference %3.1f", static_cast<double>(s_dlg.pitot_difference));
        procedure_messages("Measurement Complete", line);
    }
}

void pitot_zero_handle(MenuProcedureState&, int32_t event) {
    if (event != EV_RIGHT_PUSH || s_dlg.pitot_done || dev_pitot_zero_state() != 2) return;
    if (!(dev_attitude_valid() && dev_alignment_complete())) return;
    dev_pitot_zero_step();   // the first step: measuring
}

// --- ZRMAG INSTL --------------------------------------------------------------

void zrmag_install_edit(MenuProcedureState& st, bool) { st.install_step = STEP_START; }

bool zrmag_install_cancel(MenuProcedureState& st) {
    if (st.install_step <= STEP_START || st.install_step >= STEP_COMPLETE) return false;
    // Nothing was stored before the save step: back to the start.
    st.install_step = STEP_START;
    st.nested_editing = false;
    return true;
}

void zrmag_install_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        st.install_step = STEP_START;
        value_box_set_title("ZRMAG INSTL", 0, colour);
        procedure_value("INSTALL MENU", colour);
        return;
    }
    if (st.install_step > STEP_START) {
        st.holds_open = true;
        install_step_draw(st);
        return;
    }
    procedure_value("PRESS INSTALL", colour);
    procedure_arrows(false, false);
    DevRemoteVersion v{};
    dev_remote_version(&v);
    char line[32] = {};
    if (dev_remote_version_byte(v, 0) == 255) {
        format_into(line, sizeof line, "ZR-Mag Ver: Not detected");
    } else {
        char id[16] = {};
        format_into(id, sizeof id, " 0x%08lx", dev_remote_id());
        format_into(line, sizeof line, "SW VER: %d.%d.%d %s", int32_t{dev_remote_version_byte(v, 0)},
                    int32_t{dev_remote_version_byte(v, 1)}, int32_t{dev_remote_version_byte(v, 2)}, id);
    }
    procedure_messages("ZR-Mag Installation procedure", "Press right button to begin.", line);
}

void zrmag_install_handle(MenuProcedureState& st, int32_t event) {
    if (event == EV_RIGHT_PUSH) {
        install_next(st);
        return;
    }
    const int32_t dir = turn_direction(event);
    if (dir != 0 && st.nested_editing) install_turn(st, dir);
}

// --- ZRMAG CAL: the twelve-point compass rose -----------------------------------

void zrmag_cal_edit(MenuProcedureState&, bool editing) {
    s_dlg.reference_taken = false;
    if (!editing) mag_cal_cancel();
}

void zrmag_cal_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        mag_cal_cancel();
        procedure_value("PRESS TO CAL", colour);
        return;
    }
    mag_cal_set_method(MAG_CAL_ROSE);
    const int32_t state = mag_cal_state();
    procedure_arrows(false, false);
    if (state == MAG_CAL_IDLE || state == MAG_CAL_CANCEL) {
        procedure_value("PRESS CALIB", colour);
        const bool aligned = dev_alignment_complete() != 0;
        procedure_messages("12 point compass rose", "calibration procedure.",
                 aligned ? "Press right button to begin." : "Waiting for Align complete...");
        // Waiting for the alignment, the menu waits too.
        if (!aligned) st.holds_open = true;
        s_dlg.reference_taken = false;
        return;
    }
    st.holds_open = true;
    if (calibration_outcome(state, colour)) return;
    if (state == MAG_CAL_START) {
        procedure_value(" ", colour);   // only the title
        return;
    }
    if (compass_rose_sectors_left() == 0) {   // the last readings are in: computing next
        procedure_value("SAVING..", colour);
        return;
    }
    char text[16] = {};
    char line[32] = {};
    if (compass_rose_active()) {
        if (!s_dlg.reference_taken) {
            s_dlg.reference_heading = dev_heading();
            s_dlg.reference_taken = true;
        }
        s_dlg.spinner = (s_dlg.spinner + 1) % 4;
        format_into(line, sizeof line, "%d/12 %c", 13 - compass_rose_sectors_left(),
                    static_cast<int32_t>(SPINNER[s_dlg.spinner]));
        procedure_messages("Calibration in progress", "at", line);
        format_into(text, sizeof text, "%d deg", heading_written(compass_rose_heading()));
        procedure_value(text, colour);
        return;
    }
    const int32_t target = compass_rose_next_heading();
    format_into(line, sizeof line, "%d deg", heading_written(target));
    procedure_messages("Orient aircraft to ", line, "Then press right button");
    if (!s_dlg.reference_taken) {
        format_into(text, sizeof text, "%d", 360);
        procedure_value(text, colour);
        return;
    }
    const bool on_target = compass_rose_guidance(dev_heading(), s_dlg.reference_heading, target, text, sizeof text);
    procedure_value(text, on_target ? DONE_GREEN : colour);
}

void zrmag_cal_handle(MenuProcedureState&, int32_t event) {
    if (event != EV_RIGHT_PUSH) return;
    const int32_t state = mag_cal_state();
    if (state == MAG_CAL_IDLE) {
        if (dev_alignment_complete()) mag_cal_start();
    } else if (state == MAG_CAL_COLLECTING && compass_rose_sectors_left() > 0 && !compass_rose_active()) {
        compass_rose_next();
    }
}

// --- GYRO CAL -------------------------------------------------------------------

void gyro_cal_edit(MenuProcedureState&, bool) { dev_gyro_cal_reset(); }

void gyro_cal_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        dev_gyro_cal_reset();
        procedure_value("PRESS TO CAL", colour);
        return;
    }
    procedure_arrows(false, false);
    char line[32] = {};
    switch (dev_gyro_cal_state()) {
    case GYRO_CAL_STABILISE:
        procedure_value("STABILIZE", colour);
        procedure_messages("Ensure aircraft is stable", "Calibration will begin", "automatically");
        break;
    case GYRO_CAL_CALIBRATING:
        procedure_value("CALIBRATING..", colour);
        format_into(line, sizeof line, "%d%%", dev_gyro_cal_percent());
        procedure_messages("Calibration in progress", line);
        break;
    case GYRO_CAL_SAVING:
        procedure_value("SAVING..", colour);
        break;
    case GYRO_CAL_COMPLETE:
        procedure_value("COMPLETE", colour);
        procedure_messages("Calibration successfully", "completed", "Press DONE", DONE_GREEN);
        break;
    case GYRO_CAL_FAILED:
        procedure_value("FAILED", colour);
        procedure_messages("Calibration failed", "Previous calibration retained", "Stabilize and try again");
        break;
    default:   // idle
        if (dev_warmup_left() > 0) {
            // The installer is asked to wait here: the menu waits too.
            st.holds_open = true;
            procedure_value("WARMUP", colour);
            format_into(line, sizeof line, "%d s", dev_warmup_left());
            procedure_messages("Not ready to calibrate", "Please wait", line);
        } else {
            procedure_value("PRESS CALIB", colour);
            procedure_messages("Gyro calibration must be", "performed while on ground,", "with no motion present");
        }
        return;
    }
    st.holds_open = true;
}

void gyro_cal_handle(MenuProcedureState&, int32_t event) {
    if (event == EV_RIGHT_PUSH && dev_gyro_cal_state() == GYRO_CAL_IDLE && dev_warmup_left() == 0) {
        dev_gyro_cal_start();
    }
}

// --- INT MAG CAL: the turning method ----------------------------------------------

void int_mag_cal_edit(MenuProcedureState&, bool editing) {
    if (!editing) mag_cal_cancel();
}

void int_mag_cal_draw(MenuProcedureState& st, bool editing, Pixel colour) {
    if (!editing) {
        mag_cal_cancel();
        procedure_value("PRESS TO CAL", colour);
        return;
    }
    mag_cal_set_method(MAG_CAL_TURNING);
    const int32_t state = mag_cal_state();
    procedure_arrows(false, false);
    if (state == MAG_CAL_IDLE || state == MAG_CAL_CANCEL) {
        procedure_value("PRESS CALIB", colour);
        procedure_messages("Fly for ten minutes", "and execute two 360s", "in each direction.");
        return;
    }
    st.holds_open = true;
    if (calibration_outcome(state, colour)) return;
    if (state == MAG_CAL_START) {
        procedure_value("WAIT..", colour);
        procedure_messages("Calibration will", "begin automatically");
        return;
    }
    procedure_value("CALIBRATING..", colour);
    char line[32] = {};
    format_into(line, sizeof line, "%d%%", mag_cal_progress());
    procedure_messages("Calibration in progress", line);
}

void int_mag_cal_handle(MenuProcedureState&, int32_t event) {
    if (event == EV_RIGHT_PUSH && mag_cal_state() == MAG_CAL_IDLE) mag_cal_start();
}
