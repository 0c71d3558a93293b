#include "host/host_app.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "device/backlight.h"
#include "device/controls.h"
#include "device/field_layouts.h"
#include "device/param_store.h"
#include "device/run_sources.h"
#include "device/sim_devices.h"
#include "flightdata/demo_data.h"
#include "flightdata/gps_variation.h"
#include "flightdata/magnetometer.h"
#include "frame/display_filter.h"
#include "gfx/sprites.h"
#include "gps/gps_nav_store.h"
#include "host/app_init.h"
#include "host/flight_sources/flight_data_source.h"
#include "host/gps_sources/gps_source.h"
#include "host/recording/recorder.h"
#include "host/recording/replay.h"
#include "host/window/bezel.h"
#include "host/window/builtin_art.h"
#include "host/window/compositor.h"
#include "host/window/status_line.h"
#include "link/frame_parser.h"
#include "link/link_messages.h"
#include "pages/overlay_timeout.h"
#include "pages/page_manager.h"
#include "setup/startup_screen.h"
#include "traffic/traffic_store.h"
#include "xpdr/xpdr_control.h"

namespace {

struct HostState {
    HostBackend backend{};
    // Every tenth paint pass presents; 1 at start so the first paint does.
    int32_t present_countdown = 1;
    bool repaint_pending = true;  // the window is invalid until presented
    uint64_t presentations = 0;
    uint64_t paint_passes = 0;
    uint64_t magnetometer_runs = 0;
    std::vector<Pixel> bezel;   // 480 by 625, opaque
    std::vector<Pixel> mask;    // 320 by 240, white inside the round window
    std::vector<Pixel> frame;   // the FrameBuffer: the last rendered frame, as drawn
    std::vector<Pixel> window;  // the last presented window image
    bool print_events = false;
    bool status_redrawn = false;  // the last presentation changed the status strip
    ComposePlan plan{};         // shortcuts of the per-frame composition
    uint64_t now_ms = 0;        // the clock of the call being run
    bool frame_hash = false;    // keep the hash of every presented frame
    uint64_t frame_hash_from_ms = 0;  // ... presented this long after the start
    uint64_t hash = 0xcbf29ce484222325ull;
    uint64_t hashed_frames = 0;
    uint64_t start_ms = 0;      // the clock at start-up
    uint64_t start_wall_s = 0;  // the computer's time then (a replay: the recorded run's)
    // The backlight's table, made again when its light changes.
    int32_t light_percent = 100;
    BacklightTable light{};
    DisplayRows display_changed{};  // the display rows the last window update changed
    bool window_stale = false;      // a frame was presented since the window image was made
    uint64_t presented_ms = 0;      // the time of that presentation
};

HostState s_host;

// The window image of the last presentation. The bezel and the outlines were
// composed at start-up; each frame only rewrites the display rectangle,
// dimmed by the display's backlight (the frame itself stays as drawn), and
// the status line below the bezel.
void window_image_update() {
    if (!s_host.window_stale) return;
    s_host.window_stale = false;
    s_host.display_changed = compose_window_display_planned(s_host.frame.data(), s_host.mask.data(),
                                                            s_host.bezel.data(), s_host.plan, s_host.window.data(),
                                                            &s_host.light);
    s_host.status_redrawn = status_line_draw(s_host.window.data(), s_host.bezel.data(), WINDOW_W, s_host.presented_ms);
}

void present() {
    // The render fills the whole FrameBuffer (its first two frames clear it
    // first), so it is not cleared here.
    render_frame(s_host.frame.data());
    // The window image follows when it is asked for (window_image_update):
    // a window asks after every presentation, a headless run only for its
    // screenshot at the end. What it shows is fixed now: the backlight and
    // the time of this presentation.
    if (backlight_percent() != s_host.light_percent) {
        s_host.light_percent = backlight_percent();
        backlight_table_make(s_host.light_percent, &s_host.light);
    }
    s_host.presented_ms = host_now_ms();
    s_host.window_stale = true;
    ++s_host.presentations;
    if (s_host.frame_hash && s_host.now_ms - s_host.start_ms >= s_host.frame_hash_from_ms) {
        const Pixel* f = s_host.frame.data();
        uint64_t h = s_host.hash;
        for (int i = 0; i < SCREEN_PIXELS; ++i)
            for (int b = 0; b < 32; b += 8) {
                h ^= (f[i] >> b) & 0xFFu;
                h *= 0x100000001b3ull;
            }
        s_host.hash = h;
        ++s_host.hashed_frames;
    }
}

// The control events by the names the event printout uses.
static_assert(EV_KNOB_LEFT == 13, "the names below follow the event numbers");
const char* event_name(int32_t event) {
    static const char* const names[] = {"none",       "knob down",  "knob push", "knob hold", "left down",
                                        "left push",  "left hold",  "right down", "right push", "right hold",
                                        "both down",  "both up",    "knob right", "knob left"};
    return event >= 0 && event < static_cast<int32_t>(sizeof names / sizeof names[0]) ? names[event] : "event";
}

void print_event(int32_t event) {
    // The instrument's own time base: ticks of 10 ms since start.
    const uint32_t t = dev_ticks();
    std::printf("%u.%02u %s\n", t / 100, t % 100, event_name(event));
    std::fflush(stdout);
}

// The run's clock as the backend (or, in a replay, the recording) gives it.
uint64_t read_clock() {
    if (replay_active()) return replay_clock_ms();
    return s_host.backend.clock_ms ? s_host.backend.clock_ms() : static_cast<uint64_t>(dev_ticks()) * 10;
}

// Every call from the backend begins here: one clock for all the call does,
// and the call in the recording.
void begin_call(RecordKind kind, int32_t x = 0, int32_t y = 0, int32_t value = 0, bool down = false) {
    s_host.now_ms = read_clock();
    if (!recorder_active()) return;
    Record r;
    r.kind = kind;
    r.clock_ms = s_host.now_ms;
    r.x = x;
    r.y = y;
    r.value = value;
    r.down = down;
    recorder_call(r);
}

// A blocking pause of the instrument (a measurement that takes a second):
// the backend waits (or its virtual clock moves on), and the clock is read
// again.
void pause_ms(uint32_t ms) {
    if (replay_active()) {
        replay_pause();
    } else if (s_host.backend.sleep_ms) {
        s_host.backend.sleep_ms(ms);
    }
    const uint64_t before = s_host.now_ms;
    s_host.now_ms = read_clock();
    if (s_host.now_ms != before) recorder_clock(s_host.now_ms);
}

bool paint_pass() {
    ++s_host.paint_passes;
    filter_bank_step();
    bezel_before_detect();
    const bool none_before = control_event_pending() == EV_NONE;
    detect_control_event();
    if (s_host.print_events && none_before && control_event_pending() != EV_NONE) print_event(control_event_pending());
    dispatch_control_event();
    if (--s_host.present_countdown != 0) return false;
    present();
    s_host.present_countdown = 10;
    s_host.repaint_pending = false;
    return true;
}

}  // namespace

uint64_t host_now_ms() { return s_host.now_ms; }
uint64_t host_frame_hash() { return s_host.hash; }
uint64_t host_frame_hash_frames() { return s_host.hashed_frames; }

bool host_create(const HostBackend& backend, const HostOptions& options) {
    flight_data_close();
    gps_source_close();
    s_host = HostState{};
    s_host.backend = backend;
    host_message_sink_set(backend.show_message);
    status_line_init();
    s_host.frame.assign(SCREEN_PIXELS, 0);
    s_host.window.assign(WINDOW_W * WINDOW_H, 0xFF000000u);
    s_host.print_events = options.print_events;
    s_host.frame_hash = options.frame_hash;
    s_host.frame_hash_from_ms = options.frame_hash_from_ms;
    s_host.now_ms = s_host.start_ms = read_clock();
    s_host.start_wall_s = replay_active() ? replay_start_wall_s() : static_cast<uint64_t>(std::time(nullptr));
    controls_init();
    bezel_init();
    dev_set_sleep_hook(pause_ms);

    // 1. The bezel picture and the display mask.
    std::string error;
    if (!builtin_art_load(&s_host.bezel, &s_host.mask, &error)) {
        host_show_message(MESSAGE_TITLE, error.c_str());
        return false;
    }
    compose_window_static(s_host.bezel.data(), s_host.window.data());
    compose_plan_make(s_host.mask.data(), s_host.bezel.data(), &s_host.plan);
    // 2. The timers belong to the backend; they start with the first tick.
    // 3.-23. The instrument, in its start-up order, its stores from the
    // settings file of the last run when there is a valid one.
    // A replay starts from the recorded run's stores and keeps nothing.
    StoredStores stored;
    SettingsOpen settings = settings_file_open(replay_active() ? SettingsOptions{} : options.settings, &stored);
    if (settings == SettingsOpen::Failed) return false;
    if (replay_active() && !replay_stores().empty()) {
        if (settings_decode(replay_stores().data(), replay_stores().size(), &stored) != SettingsDecode::Ok) {
            host_show_message(MESSAGE_TITLE, "the recording's stores cannot be read");
            return false;
        }
        settings = SettingsOpen::Loaded;
    }
    // From here a start that fails keeps nothing: the settings file stays as
    // it was, without the stores of a run that never started.
    const auto refuse = [](const char* text) {
        host_show_message(MESSAGE_TITLE, text);
        settings_file_abandon();
        return false;
    };
    if (!app_init_before_link(settings == SettingsOpen::Loaded ? &stored : nullptr))
        return refuse(sprites_load_error());
    for (const ParamOverride& p : options.params) param_set(static_cast<ParamId>(p.index), p.value);
    // A data-field view given this way is taken up as the start-up sequence
    // takes PARAM_USER_VIEW: as the current layout of the display mode. A
    // display mode given without one shows its own current layout.
    const DisplayMode shown = display_mode_from_param(param_get(PARAM_UNIT_FUNCTION));
    if (std::any_of(options.params.begin(), options.params.end(),
                    [](const ParamOverride& p) { return p.index == PARAM_USER_VIEW; }))
        field_layout_set_current(shown, param_get(PARAM_USER_VIEW));
    else
        param_set(PARAM_USER_VIEW, field_layout_current(shown));
    settings_file_started();
    if (replay_active())
        link_transport_open_replay(replay_link_was_open());
    else
        link_transport_open(options.link);  // a failure shows its message; the link stays closed
    dev_init();
    dev_heading_sim_set_turn_rate(options.turn_deg_per_s);

    // The run's outside sources, after the stores they read.
    RunSources sources;
    sources.gps = options.gps.kind != GpsSourceKind::None;
    sources.flight_data = options.flight_data.kind != FlightDataKind::None;
    run_sources_set(sources);
    flight_data_open(options.flight_data, host_now_ms());
    // A flight simulator without a GPS of its own gives the GPS input its position.
    GpsSourceSettings gps = options.gps;
    if (sources.flight_data && gps.kind == GpsSourceKind::None) gps.kind = GpsSourceKind::FlightData;
    if (!gps_source_open(gps, host_now_ms(), &error)) return refuse(error.c_str());

    // The recording begins once the run has started as it will be replayed.
    if (!replay_active() && !options.record.path.empty()) {
        if (!recorder_open(options.record, &error)) return refuse(error.c_str());
        const std::vector<uint8_t> bytes = settings_encode(stored);
        recorder_stores(settings == SettingsOpen::Loaded ? &bytes : nullptr);
        recorder_start(s_host.now_ms, link_transport_is_open(), s_host.start_wall_s);
    }
    return true;
}

bool host_paint_pass() {
    begin_call(RecordKind::PaintPasses);
    return paint_pass();
}

bool host_repaint_pending() { return s_host.repaint_pending; }

void host_frame_tick() {
    begin_call(RecordKind::FrameTick);
    // The simulated world moves on once a frame, before anything reads it:
    // the devices (10 ms units) and the demonstration flight.
    dev_tick_advance(2);
    demo_step();
    // A flight simulator's packets of this tick, before anything reads the sensors.
    flight_data_poll(host_now_ms());
    bezel_frame_tick();  // knob detents of a quick turn go over together
    // Invalidate and repaint at once: the first of the ten passes runs now,
    // before the link poll; the other nine follow from the backend's loop.
    s_host.repaint_pending = true;
    paint_pass();
    link_receive_task();
    // The serial GPS input, when the run has a GPS: the source's bytes of
    // this tick, then the instrument's serial task reads them.
    if (gps_source_kind() != GpsSourceKind::None) {
        gps_source_poll(host_now_ms());
        gps_nav_task();
    }
    if (dev_ticks() % 20 == 0) {  // every tenth frame tick: 200 ms
        magnetometer_task();
        ++s_host.magnetometer_runs;
    }
}

namespace {

// The computer's date as a decimal year: the magnetic model's date for a GPS
// that sends none. Read at start-up and moved on with the run's clock, so a
// --fast run and a replay see the date the run had.
float computer_decimal_year() {
    const std::time_t now = static_cast<std::time_t>(s_host.start_wall_s + (s_host.now_ms - s_host.start_ms) / 1000);
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr) return GPS_VARIATION_FIRST_YEAR;
    return gps_variation_decimal_year(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

}  // namespace

void host_second_tick() {
    begin_call(RecordKind::SecondTick);
    ownship_own_altitude_update(dev_air_data_valid(), dev_pressure_alt());
    icon_flash_toggle();
    overlay_timeout_tick();
    startup_screen_tick();
    gps_nav_tick();
    if (gps_source_kind() != GpsSourceKind::None) gps_variation_update(computer_decimal_year());
    gps_source_second_tick(host_now_ms());
    dev_second_tick();
    xpdr_second_tick();
    traffic_tick_request();
    link_transmit_task();
    settings_file_tick();  // what a second of flying or menu work changed in the stores
    recorder_flush();      // and what came in from outside, to the disk
}

void host_mouse(bool down, int x, int y) {
    begin_call(RecordKind::Mouse, x, y, 0, down);
    bezel_mouse(down, x, y);
}

void host_middle_mouse(bool down, int x, int y) {
    begin_call(RecordKind::MiddleMouse, x, y, 0, down);
    bezel_middle_mouse(down, x, y);
}

void host_key(int key_index, bool down) {
    begin_call(RecordKind::Key, 0, 0, key_index, down);
    bezel_key(key_index, down);
}

void host_wheel(int x, int y, int notches) {
    begin_call(RecordKind::Wheel, x, y, notches);
    bezel_wheel(x, y, notches);
}

void host_input(const ScriptedEvent& ev) {
    switch (ev.kind) {
        case ScriptedKind::Mouse: host_mouse(ev.down, ev.x, ev.y); break;
        case ScriptedKind::Key: host_key(ev.key, ev.down); break;
        case ScriptedKind::Wheel: host_wheel(ev.x, ev.y, ev.notches); break;
    }
}

void host_replay_call(const Record& call) {
    switch (call.kind) {
        case RecordKind::FrameTick: host_frame_tick(); break;
        case RecordKind::SecondTick: host_second_tick(); break;
        case RecordKind::PaintPasses:
            for (uint32_t i = 0; i < call.count; ++i) host_paint_pass();
            break;
        case RecordKind::Mouse: host_mouse(call.down, call.x, call.y); break;
        case RecordKind::MiddleMouse: host_middle_mouse(call.down, call.x, call.y); break;
        case RecordKind::Key:
            if (call.value >= 0 && call.value < BEZEL_KEY_COUNT) host_key(call.value, call.down);
            break;
        case RecordKind::Wheel: host_wheel(call.x, call.y, call.value); break;
        default: break;  // Close is the backend's: it ends the run
    }
}

int host_destroy() {
    if (recorder_active()) {
        begin_call(RecordKind::Close);
        recorder_finish(s_host.hashed_frames, s_host.frame_hash, s_host.hash);
    }
    flight_data_close();
    settings_file_close();
    gps_source_close();
    link_transport_close();
    s_host.bezel.clear();
    s_host.mask.clear();
    return 0;
}

const Pixel* host_window_image() {
    window_image_update();
    return s_host.window.data();
}

bool host_status_line_changed() {
    window_image_update();
    return s_host.status_redrawn;
}

bool host_display_changed(PixelRect* rows) {
    window_image_update();
    const DisplayRows& d = s_host.display_changed;
    if (!d.any()) return false;
    *rows = {DISPLAY_X, DISPLAY_Y + d.first, SCREEN_W, d.last - d.first + 1};
    return true;
}
const Pixel* host_display_frame() { return s_host.frame.data(); }
uint64_t host_presentations() { return s_host.presentations; }
uint64_t host_paint_passes() { return s_host.paint_passes; }
uint64_t host_magnetometer_runs() { return s_host.magnetometer_runs; }
