#include "host/platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/picture_file.h"
#include "host/files/settings_file.h"
#include "host/window/bezel.h"
#include "host/window/compositor.h"
#include "host/window/status_line.h"
#include "host/window/window_scale.h"

namespace {

constexpr double FRAME_PERIOD_MS = 20.0;
constexpr double SECOND_PERIOD_MS = 1000.0;
constexpr const char* CANVAS = "#screen";
// A wheel notch in the browser's units: lines (Firefox) or pixels (Chromium
// gives 100 for a notch on most systems).
constexpr double WHEEL_LINES_PER_NOTCH = 3.0;
constexpr double WHEEL_PIXELS_PER_NOTCH = 100.0;

struct WebState {
    bool dialogs = true;
    bool running = false;
    double started = 0.0;       // emscripten_get_now() at the start, ms
    double next_frame = 0.0;    // the timers' deadlines, ms since the start
    double next_second = 0.0;
    double held_until = 0.0;    // a pause of the instrument holds the ticks back until then
    ScaledView view{};
    bool shown_once = false;    // the first presentation draws the whole canvas
    std::vector<Pixel> scaled;  // the canvas picture as the window image's pixels
    std::vector<uint8_t> rgba;  // and as the canvas takes them: red, green, blue, alpha bytes
    std::array<bool, BEZEL_KEY_COUNT> key_down{};
    double wheel_rest = 0.0;    // part of a notch left over from smooth scrolling
    long touch = -1;            // the touch that works the left button, while it lasts
    uint64_t settings_writes = 0;  // writes of the settings file handed to the page's storage
};

WebState s_web;

// ---------------------------------------------------------------------------
// The page's side (index.html defines window.zrPage)

EM_JS(void, page_message, (const char* title, const char* text), {
    if (window.zrPage) window.zrPage.message(UTF8ToString(title), UTF8ToString(text));
});

// Copies rows [y, y + h) x columns [x, x + w) of the w_all by h_all RGBA
// picture at ptr into the canvas (a view on the program's memory, no copy).
EM_JS(void, page_put, (const uint8_t* ptr, int w_all, int h_all, int x, int y, int w, int h), {
    const canvas = document.querySelector('#screen');
    if (!canvas) return;
    const ctx = canvas.getContext('2d', {alpha: false});
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w_all * h_all * 4), w_all, h_all);
    ctx.putImageData(image, 0, 0, x, y, w, h);
});

// The canvas point under a point of the browser's viewport, in canvas
// pixels; false outside the canvas.
EM_JS(int, page_canvas_point, (double client_x, double client_y, int* out), {
    const canvas = document.querySelector('#screen');
    if (!canvas) return 0;
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return 0;
    const x = Math.floor((client_x - r.left) * canvas.width / r.width);
    const y = Math.floor((client_y - r.top) * canvas.height / r.height);
    HEAP32[out >> 2] = x;
    HEAP32[(out >> 2) + 1] = y;
    return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height ? 1 : 0;
});

EM_JS(void, page_download_png, (const uint8_t* ptr, int size, const char* name), {
    if (window.zrPage) window.zrPage.download(UTF8ToString(name), HEAPU8.slice(ptr, ptr + size));
});

EM_JS(void, page_save_settings, (), {
    if (window.zrPage) window.zrPage.saveSettings();
});

// ---------------------------------------------------------------------------

void show_message(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (s_web.dialogs) page_message(title, text);
}

double page_now() { return emscripten_get_now() - s_web.started; }

// A blocking pause in a window holds everything back; a page cannot block,
// so the ticks wait instead (periods missed meanwhile coalesce, as after a
// window's pause).
void hold_ticks(uint32_t ms) { s_web.held_until = std::max(s_web.held_until, page_now() + ms); }

uint64_t clock_page() { return static_cast<uint64_t>(std::max(0.0, page_now())); }

// Draws one canvas rectangle of the scaled window image into the canvas.
void draw_rect(const PixelRect& area) {
    if (area.w <= 0 || area.h <= 0) return;
    const int stride = s_web.view.window_w;
    scaled_view_draw(s_web.view, host_window_image(), area, s_web.scaled.data(), stride);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Pixel* src = s_web.scaled.data() + static_cast<size_t>(y) * stride;
        uint8_t* dst = s_web.rgba.data() + static_cast<size_t>(y) * stride * 4;
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Pixel p = src[x];
            dst[4 * x] = static_cast<uint8_t>(p >> 16);
            dst[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            dst[4 * x + 2] = static_cast<uint8_t>(p);
            dst[4 * x + 3] = 0xFF;
        }
    }
    page_put(s_web.rgba.data(), s_web.view.window_w, s_web.view.window_h, area.x, area.y, area.w, area.h);
}

// The canvas at its current pixel size (the page sets it from the room it
// has); a new size fits the picture again.
bool fit_canvas() {
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size(CANVAS, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 || h <= 0)
        return false;
    if (w == s_web.view.window_w && h == s_web.view.window_h && !s_web.scaled.empty()) return false;
    s_web.view = scaled_view_fit(w, h);
    s_web.scaled.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    s_web.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return true;
}

// The whole canvas when it is new or resized, else only what the last
// presentation changed (rows of the display, the status line below the
// bezel), and nothing for a frame like the one before.
void show_window_image(bool whole) {
    if (fit_canvas()) whole = true;
    if (s_web.scaled.empty()) return;
    if (whole) {
        draw_rect({0, 0, s_web.view.window_w, s_web.view.window_h});
        return;
    }
    PixelRect display_rows;
    if (host_display_changed(&display_rows)) draw_rect(scaled_view_window_rect(s_web.view, display_rows));
    if (host_status_line_changed())
        draw_rect(scaled_view_window_rect(s_web.view, {0, STATUS_TOP, WINDOW_W, STATUS_BOTTOM - STATUS_TOP}));
}

void paint_until_presented() {
    while (host_repaint_pending()) {
        if (host_paint_pass()) show_window_image(!s_web.shown_once);
        s_web.shown_once = true;
    }
}

// What the settings file wrote goes on into the page's storage.
void sync_settings() {
    if (settings_file_writes() == s_web.settings_writes) return;
    s_web.settings_writes = settings_file_writes();
    page_save_settings();
}

EM_BOOL animation_frame(double, void*) {
    if (!s_web.running) return EM_FALSE;
    if (fit_canvas()) show_window_image(true);
    const double now = page_now();
    if (now < s_web.held_until) return EM_TRUE;
    // Two periodic timers: each deadline moves on by its period, so they do
    // not drift; periods missed (a hidden page gets no animation frames)
    // coalesce into one tick.
    if (now >= s_web.next_frame) {
        while (s_web.next_frame <= now) s_web.next_frame += FRAME_PERIOD_MS;
        host_frame_tick();
        paint_until_presented();
    }
    if (now >= s_web.next_second && page_now() >= s_web.held_until) {
        while (s_web.next_second <= now) s_web.next_second += SECOND_PERIOD_MS;
        host_second_tick();
        sync_settings();
    }
    return EM_TRUE;
}

// ---------------------------------------------------------------------------
// Input

bool bezel_point(double client_x, double client_y, int* bx, int* by) {
    int p[2] = {0, 0};
    if (!page_canvas_point(client_x, client_y, p)) return false;
    return scaled_view_to_bezel(s_web.view, p[0], p[1], bx, by);
}

EM_BOOL mouse_button(int type, const EmscriptenMouseEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    int x = -1, y = -1;
    const bool on_bezel = bezel_point(e->clientX, e->clientY, &x, &y);
    // A press counts on the picture only; a release anywhere (outside every
    // zone when it is off the picture, as a release outside the window).
    if (down && !on_bezel) return EM_FALSE;
    if (!on_bezel) x = y = -1;
    if (e->button == 0) host_mouse(down, x, y);
    if (e->button == 1) host_middle_mouse(down, x, y);
    return on_bezel ? EM_TRUE : EM_FALSE;
}

EM_BOOL wheel(int, const EmscriptenWheelEvent* e, void*) {
    double notches = 0.0;
    switch (e->deltaMode) {
        case DOM_DELTA_LINE: notches = e->deltaY / WHEEL_LINES_PER_NOTCH; break;
        case DOM_DELTA_PAGE: notches = e->deltaY; break;
        default: notches = e->deltaY / WHEEL_PIXELS_PER_NOTCH; break;
    }
    // Away from the user (negative deltaY) turns the knob clockwise.
    s_web.wheel_rest -= notches;
    const int whole = static_cast<int>(std::trunc(s_web.wheel_rest));
    if (whole != 0) {
        s_web.wheel_rest -= whole;
        int x = 0, y = 0;
        if (bezel_point(e->mouse.clientX, e->mouse.clientY, &x, &y)) host_wheel(x, y, whole);
    }
    return EM_TRUE;  // the page does not scroll under the knob
}

// A finger on a touch screen is the left mouse button: its first touch
// presses where it lands and releases where it lifts, so a finger held on
// a control is a long press, as the button held is. Taken from the page, so
// no mouse clicks are made of it and no menu opens on a long press.
EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        int x = -1, y = -1;
        const bool on_bezel = bezel_point(t.clientX, t.clientY, &x, &y);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (s_web.touch >= 0 || !on_bezel) continue;
            s_web.touch = t.identifier;
            host_mouse(true, x, y);
        } else if (t.identifier == s_web.touch) {
            s_web.touch = -1;
            // A cancelled touch (the browser took it over) lets go outside every zone.
            if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL || !on_bezel) x = y = -1;
            host_mouse(false, x, y);
        }
    }
    return EM_TRUE;
}

// The keys of the bezel by the key's label, whatever the keyboard layout.
int key_index_of(const char* key) {
    if (std::strcmp(key, "ArrowLeft") == 0) return bezel_key_index("left");
    if (std::strcmp(key, "ArrowRight") == 0) return bezel_key_index("right");
    if (std::strcmp(key, "Enter") == 0) return bezel_key_index("enter");
    if (std::strcmp(key, " ") == 0) return bezel_key_index("space");
    if (std::strcmp(key, "a") == 0 || std::strcmp(key, "A") == 0) return bezel_key_index("a");
    if (std::strcmp(key, "d") == 0 || std::strcmp(key, "D") == 0) return bezel_key_index("d");
    return -1;
}

EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;  // the browser's own shortcuts
    const int index = key_index_of(e->key);
    if (index < 0) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    s_web.key_down[index] = down;
    host_key(index, down);  // a repeat is one more detent for a turn key, nothing for the others
    return EM_TRUE;
}

// A key held while the page loses the focus never sees its release.
EM_BOOL blur(int, const EmscriptenFocusEvent*, void*) {
    for (int i = 0; i < BEZEL_KEY_COUNT; ++i)
        if (s_web.key_down[i]) {
            s_web.key_down[i] = false;
            host_key(i, false);
        }
    return EM_FALSE;
}

}  // namespace

int web_run(const WebOptions& options) {
    s_web = WebState{};
    s_web.dialogs = options.dialogs;
    // Emscripten starts with every permission bit masked: files the program
    // writes (the settings) would be unreadable to it.
    umask(022);
    HostOptions host = options.host;
    // What a page cannot reach is said, not faked.
    if (host.gps.kind != GpsSourceKind::None || host.flight_data.kind != FlightDataKind::None ||
        !host.record.path.empty()) {
        show_message(MESSAGE_TITLE,
                     "A web page has no gpsd, serial port, flight simulator or files: the GPS, flight-data and "
                     "recording options are ignored here.");
        host.gps = GpsSourceSettings{};
        host.flight_data = FlightDataSettings{};
        host.record = RecordSettings{};
    }
    HostBackend backend;
    backend.show_message = show_message;
    backend.sleep_ms = hold_ticks;
    backend.clock_ms = clock_page;
    s_web.started = emscripten_get_now();
    fit_canvas();
    if (!host_create(backend, host)) {
        host_destroy();
        return 1;
    }
    paint_until_presented();  // the first paint presents at once
    s_web.next_frame = FRAME_PERIOD_MS;
    s_web.next_second = SECOND_PERIOD_MS;
    s_web.running = true;
    sync_settings();

    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_FALSE, mouse_button);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, mouse_button);
    emscripten_set_wheel_callback(CANVAS, nullptr, EM_FALSE, wheel);
    emscripten_set_touchstart_callback(CANVAS, nullptr, EM_FALSE, touch);
    emscripten_set_touchend_callback(CANVAS, nullptr, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(CANVAS, nullptr, EM_FALSE, touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, blur);
    emscripten_request_animation_frame_loop(animation_frame, nullptr);
    return 0;
}

void web_show_last_window_image() {
    emscripten_set_canvas_element_size(CANVAS, WINDOW_W, WINDOW_H);
    show_window_image(true);
}

// Called by the page.
extern "C" {

// The screenshot button: the window image at its own size (scale 1) as a
// PNG download named as the window's F12 names its file.
EMSCRIPTEN_KEEPALIVE void web_screenshot() {
    std::vector<uint8_t> png;
    std::string error;
    if (!png_encode(host_window_image(), WINDOW_W, WINDOW_H, &png, &error)) {
        show_message(MESSAGE_TITLE, error.c_str());
        return;
    }
    page_download_png(png.data(), static_cast<int>(png.size()), "zr40sim.png");
}

// The page is being left (or hidden, and perhaps never shown again): what
// changed since the last write is written and handed to the page's storage.
EMSCRIPTEN_KEEPALIVE void web_page_hidden() {
    if (!s_web.running) return;
    settings_file_flush();
    sync_settings();
}

}  // extern "C"
