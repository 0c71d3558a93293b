#include "host/platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/files/picture_file.h"
#include "host/recording/replay.h"
#include "host/window/compositor.h"
#include "host/window/status_line.h"
#include "host/window/window_scale.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FRAME_PERIOD = std::chrono::milliseconds(20);
constexpr auto SECOND_PERIOD = std::chrono::milliseconds(1000);

struct WindowState {
    SDL_Window* window = nullptr;
    bool dialogs = true;
    bool quit = false;
    bool shown_once = false;  // the first presentation shows the whole window
    Clock::time_point started{};
    ScaledView view{};
    // The scaled picture when the window surface has a pixel format other
    // than the window image's; blitted (and converted) from here.
    std::vector<Pixel> scaled;
    std::array<bool, BEZEL_KEY_COUNT> key_down{};
    float wheel_rest = 0;  // part of a notch left over from smooth scrolling
    bool closing = false;  // the window is being destroyed
    bool replaying = false;  // a recording plays: the bezel's controls are off
#if defined(SDL_VIDEO_DRIVER_X11)
    XErrorHandler default_x_error = nullptr;
#endif
};

WindowState s_win;

void show_message(const char* title, const char* text) {
    // Always on stderr too: a dialog may not be visible (or possible) everywhere.
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (s_win.dialogs) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, s_win.window);
}

void sleep_real(uint32_t ms) { SDL_Delay(ms); }

uint64_t clock_real() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s_win.started).count());
}

// The window manager keeps the window at the bezel's 480:625 when it
// honours the aspect hints (X11); elsewhere the picture keeps its shape with
// black bars beside it.
void keep_aspect(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    long supplied = 0;
    XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied);
    hints->flags |= PAspect;
    hints->min_aspect.x = hints->max_aspect.x = WINDOW_W;
    hints->min_aspect.y = hints->max_aspect.y = WINDOW_H;
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    XFree(hints);
#else
    (void)window;
#endif
}

// Draws one window rectangle of the scaled window image into the window's
// surface. The window image is opaque 0xFFRRGGBB: on a surface of that
// layout (the usual one) the scaled pixels go straight in; on any other they
// are converted by a plain blit from a buffer.
void draw_scaled(SDL_Surface* surface, const PixelRect& area) {
    if (area.w <= 0 || area.h <= 0) return;
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        scaled_view_draw(s_win.view, host_window_image(), area, static_cast<Pixel*>(surface->pixels), surface->pitch / 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return;
    }
    s_win.scaled.resize(static_cast<size_t>(surface->w) * surface->h);
    scaled_view_draw(s_win.view, host_window_image(), area, s_win.scaled.data(), surface->w);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(s_win.scaled.data(), surface->w, surface->h, 32,
                                                            surface->w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!image) return;
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_Rect dst = r;
    SDL_BlitSurface(image, &r, surface, &dst);
    SDL_FreeSurface(image);
}

// Shows the window image: the whole window when it was uncovered or
// resized, else only what the last presentation changed (rows of the
// display, the status line below the bezel), and nothing for a frame like
// the one before.
void show_window_image(bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(s_win.window);
    if (!surface) return;
    if (surface->w != s_win.view.window_w || surface->h != s_win.view.window_h) {
        s_win.view = scaled_view_fit(surface->w, surface->h);
        whole = true;
    }
    if (whole) {
        draw_scaled(surface, {0, 0, surface->w, surface->h});
        SDL_UpdateWindowSurface(s_win.window);
        return;
    }
    PixelRect parts[2];
    int count = 0;
    PixelRect display_rows;
    if (host_display_changed(&display_rows)) parts[count++] = scaled_view_window_rect(s_win.view, display_rows);
    if (host_status_line_changed())
        parts[count++] = scaled_view_window_rect(s_win.view, {0, STATUS_TOP, WINDOW_W, STATUS_BOTTOM - STATUS_TOP});
    if (count == 0) return;
    SDL_Rect rects[2];
    for (int i = 0; i < count; ++i) {
        draw_scaled(surface, parts[i]);
        rects[i] = {parts[i].x, parts[i].y, parts[i].w, parts[i].h};
    }
    SDL_UpdateWindowSurfaceRects(s_win.window, rects, count);
}

// F12: the window image at its own size (scale 1), into the current folder
// under a name with the time, never over an existing file.
void save_screenshot() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("zr40sim-") + stamp + ".png";
    for (int n = 2; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
        name = std::string("zr40sim-") + stamp + "-" + std::to_string(n) + ".png";
    std::string error;
    if (!png_write_file(name.c_str(), host_window_image(), WINDOW_W, WINDOW_H, &error)) {
        show_message(MESSAGE_TITLE, error.c_str());
        return;
    }
    char cwd[PATH_MAX];
    const std::string where = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + name : name;
    std::printf("zr40sim: screenshot saved as %s\n", where.c_str());
    std::fflush(stdout);
}

// The keys of the bezel by their SDL key codes (the key's label, whatever
// the keyboard layout).
int key_index_of(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT: return bezel_key_index("left");
        case SDLK_RIGHT: return bezel_key_index("right");
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return bezel_key_index("enter");
        case SDLK_SPACE: return bezel_key_index("space");
        case SDLK_a: return bezel_key_index("a");
        case SDLK_d: return bezel_key_index("d");
        default: return -1;
    }
}

void key_event(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    if (key.keysym.sym == SDLK_F12) {
        if (down && !key.repeat) save_screenshot();
        return;
    }
    const int index = key_index_of(key.keysym.sym);
    if (index < 0) return;  // Esc and every other key: nothing
    s_win.key_down[index] = down;
    host_key(index, down);  // a repeat is one more detent for a turn key, nothing for the others
}

// A key held while the window loses the focus never sees its release: let
// go of it, so no button stays pressed.
void release_keys() {
    for (int i = 0; i < BEZEL_KEY_COUNT; ++i)
        if (s_win.key_down[i]) {
            s_win.key_down[i] = false;
            host_key(i, false);
        }
}

void mouse_button(const SDL_MouseButtonEvent& b) {
    int x = 0, y = 0;
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (!scaled_view_to_bezel(s_win.view, b.x, b.y, &x, &y)) {
        // Over a bar: outside every zone, as a release outside the bezel is.
        x = -1;
        y = -1;
    }
    if (b.button == SDL_BUTTON_LEFT) host_mouse(down, x, y);
    if (b.button == SDL_BUTTON_MIDDLE) host_middle_mouse(down, x, y);
}

void mouse_wheel(const SDL_MouseWheelEvent& w) {
    // Smooth scrolling (touchpads) comes in parts of a notch: they add up.
    float amount = w.preciseY;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
    s_win.wheel_rest += amount;
    const int notches = static_cast<int>(std::trunc(s_win.wheel_rest));
    if (notches == 0) return;
    s_win.wheel_rest -= static_cast<float>(notches);
    int mx = 0, my = 0, x = 0, y = 0;
    SDL_GetMouseState(&mx, &my);
    // Away from the user turns the knob clockwise.
    if (scaled_view_to_bezel(s_win.view, mx, my, &x, &y)) host_wheel(x, y, notches);
}

void handle_event(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT: s_win.quit = true; break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) s_win.quit = true;
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_keys();
            // An uncovered, re-mapped or resized window shows the last picture again.
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                show_window_image(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!s_win.replaying) mouse_button(ev.button);
            break;
        case SDL_MOUSEWHEEL:
            if (!s_win.replaying) mouse_wheel(ev.wheel);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // In a replay only F12 (a screenshot) still does something.
            if (!s_win.replaying || ev.key.keysym.sym == SDLK_F12) key_event(ev.key);
            break;
        default: break;
    }
}

void drain_events() {
    SDL_Event ev;
    while (!s_win.quit && SDL_PollEvent(&ev)) handle_event(ev);
}

// Paint passes until the frame is presented, the input that came before
// them handled first. The ten passes of a frame follow one another within
// a fraction of a millisecond: asking the X server for input before each
// of them cost a read of its socket every time and brought nothing.
void paint_until_presented() {
    drain_events();
    while (!s_win.quit && host_repaint_pending()) {
        if (host_paint_pass()) show_window_image(!s_win.shown_once);
        s_win.shown_once = true;
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's protocol error handler, ahead of the one SDL chains to. While the
// window runs, errors go on to Xlib's own handler (which ends the process).
// From the close on the window is going away: an error that arrives late
// about it (SDL wakes its own event wait with a message to the window over a
// second connection, which a busy server may handle after the window is
// gone) must not turn a clean exit into exit code 1.
int x_error(Display* display, XErrorEvent* error) {
    if (s_win.closing) return 0;
    return s_win.default_x_error ? s_win.default_x_error(display, error) : 0;
}
#endif

void x_errors_watch() {
#if defined(SDL_VIDEO_DRIVER_X11)
    s_win.default_x_error = XSetErrorHandler(x_error);
#endif
}

// Sleeps until the deadline or the window's next event, and handles what
// came: the process idles between frames.
void wait_for_events(Clock::time_point due) {
    // Rounded up: a wait cut to the whole millisecond below wakes just before
    // the deadline and has to sleep once more, a second wake-up every frame.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, static_cast<int>(wait > 0 ? wait : 1))) {
        handle_event(ev);
        drain_events();
    }
}

// A recording played in the window at its own pace: each call at its
// recorded time after the start; in between the window waits for its own
// events (a close, an uncovered window, F12). At the end the last picture
// stays until the window is closed.
void play_recording() {
    const uint64_t start = replay_start_clock();
    const auto wall_start = Clock::now();
    Record call;
    bool more = replay_next_call(&call) && call.kind != RecordKind::Close;
    bool told = false;
    while (!s_win.quit) {
        if (!more) {
            if (!told) {
                told = true;
                if (!replay_fault().empty())
                    std::fprintf(stderr, "zr40sim: the replay stopped: %s\n", replay_fault().c_str());
                else
                    std::fprintf(stderr, "zr40sim: the replay has come to the recording's %s; close the window to quit\n",
                                 replay_ending());
                SDL_SetWindowTitle(s_win.window, (std::string(WINDOW_TITLE) + " - replay ended").c_str());
            }
            SDL_Event ev;
            if (SDL_WaitEvent(&ev)) {
                handle_event(ev);
                drain_events();
            }
            continue;
        }
        const auto due = wall_start + std::chrono::milliseconds(call.clock_ms - start);
        if (Clock::now() < due) {
            wait_for_events(due);
            continue;
        }
        const uint64_t presented = host_presentations();
        host_replay_call(call);
        if (host_presentations() != presented) {
            show_window_image(!s_win.shown_once);
            s_win.shown_once = true;
        }
        more = replay_next_call(&call) && call.kind != RecordKind::Close;
    }
}

// The window closes: the host's end, the frame hash when asked, SDL away.
int finish(const WindowOptions& options) {
    const int code = host_destroy();
    if (options.host.frame_hash)
        std::printf("frame-hash %016llx frames %llu\n", static_cast<unsigned long long>(host_frame_hash()),
                    static_cast<unsigned long long>(host_frame_hash_frames()));
    s_win.closing = true;
    SDL_DestroyWindow(s_win.window);
    SDL_Quit();
    return code;
}

int initial_scale(int asked) {
    if (asked > 0) return asked;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return 1;
    return window_scale_default(usable.h);
}

}  // namespace

int sdl_window_run(const WindowOptions& options) {
    s_win = WindowState{};
    s_win.dialogs = options.dialogs;
    x_errors_watch();  // before SDL opens the display, so SDL's handler chains to this one
    // Software drawing into the window surface: no GL context, a few percent
    // of a core at 50 frames a second even without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zr40sim: cannot start the window system: %s\n(no display? use --headless)\n",
                     SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        std::fprintf(stderr, "zr40sim: no display; use --headless\n");
        SDL_Quit();
        return 1;
    }
    const int scale = initial_scale(options.scale);
    s_win.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WINDOW_W * scale,
                                    WINDOW_H * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!s_win.window) {
        std::fprintf(stderr, "zr40sim: cannot create the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Down to half the bezel's size; the bezel's controls stay usable.
    SDL_SetWindowMinimumSize(s_win.window, WINDOW_W / 2, WINDOW_H / 2);
    keep_aspect(s_win.window);
    s_win.view = scaled_view_fit(WINDOW_W * scale, WINDOW_H * scale);

    HostBackend backend;
    backend.show_message = show_message;
    backend.sleep_ms = sleep_real;
    backend.clock_ms = clock_real;
    s_win.started = Clock::now();
    if (!host_create(backend, options.host)) {
        host_destroy();
        SDL_DestroyWindow(s_win.window);
        SDL_Quit();
        return 1;
    }
    SDL_ShowWindow(s_win.window);
    if (replay_active()) {
        s_win.replaying = true;
        SDL_SetWindowTitle(s_win.window, (std::string(WINDOW_TITLE) + " - replay").c_str());
        play_recording();
        return finish(options);
    }
    paint_until_presented();  // the first paint presents at once

    // Two periodic timers from a monotonic clock: each deadline advances by
    // its period, so they do not drift; periods missed while blocked coalesce.
    auto next_frame = Clock::now() + FRAME_PERIOD;
    auto next_second = Clock::now() + SECOND_PERIOD;
    while (!s_win.quit) {
        const auto now = Clock::now();
        const auto due = std::min(next_frame, next_second);
        if (now < due) {
            wait_for_events(due);
            continue;
        }
        if (now >= next_frame) {
            while (next_frame <= now) next_frame += FRAME_PERIOD;
            host_frame_tick();
            paint_until_presented();
        }
        if (now >= next_second) {
            while (next_second <= now) next_second += SECOND_PERIOD;
            host_second_tick();
        }
    }

    return finish(options);
}
