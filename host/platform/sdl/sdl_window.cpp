#include "host/platform/sdl/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/compositor.h"
#include "host/status_line.h"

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

// Copies the window image into the window's own surface and shows it: the
// whole window when it was uncovered, else only the display rectangle, the
// one part that changes from frame to frame.
void show_window_image(bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(s_win.window);
    if (!surface) return;
    // The window image is opaque 0xFFRRGGBB: described as the surface's own
    // 32-bit RGB format when it has one, the blit is a plain row copy, and
    // with blending off SDL never weighs the alpha.
    const Uint32 format =
        surface->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(host_window_image()), WINDOW_W,
                                                            WINDOW_H, 32, WINDOW_W * 4, format);
    if (image) SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    // The display and the status line below the bezel are what change.
    SDL_Rect parts[2] = {{DISPLAY_X, DISPLAY_Y, SCREEN_W, DISPLAY_SHOWN_H},
                         {0, STATUS_TOP, WINDOW_W, STATUS_BOTTOM - STATUS_TOP}};
    if (image) {
        if (whole) {
            SDL_BlitSurface(image, nullptr, surface, nullptr);
        } else {
            for (SDL_Rect part : parts) {
                SDL_Rect area = part;
                SDL_BlitSurface(image, &area, surface, &area);
            }
        }
        SDL_FreeSurface(image);
    }
    if (whole) {
        SDL_UpdateWindowSurface(s_win.window);
    } else {
        SDL_UpdateWindowSurfaceRects(s_win.window, parts, 2);
    }
}

void handle_event(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT: s_win.quit = true; break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) s_win.quit = true;
            // An uncovered or re-mapped window shows the last picture again.
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                show_window_image(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button operates the bezel.
            if (ev.button.button == SDL_BUTTON_LEFT) host_mouse(ev.type == SDL_MOUSEBUTTONDOWN, ev.button.x, ev.button.y);
            break;
        default: break;
    }
}

void drain_events() {
    SDL_Event ev;
    while (!s_win.quit && SDL_PollEvent(&ev)) handle_event(ev);
}

// Paint passes until the frame is presented, handling input in between.
void paint_until_presented() {
    while (!s_win.quit && host_repaint_pending()) {
        drain_events();
        if (host_paint_pass()) show_window_image(!s_win.shown_once);
        s_win.shown_once = true;
    }
}

}  // namespace

int sdl_window_run(const WindowOptions& options) {
    s_win = WindowState{};
    s_win.dialogs = options.dialogs;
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
    s_win.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WINDOW_W,
                                    WINDOW_H, SDL_WINDOW_HIDDEN);  // fixed size: not resizable
    if (!s_win.window) {
        std::fprintf(stderr, "zr40sim: cannot create the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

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
    paint_until_presented();  // the first paint presents at once

    // Two periodic timers from a monotonic clock: each deadline advances by
    // its period, so they do not drift; periods missed while blocked coalesce.
    auto next_frame = Clock::now() + FRAME_PERIOD;
    auto next_second = Clock::now() + SECOND_PERIOD;
    while (!s_win.quit) {
        const auto now = Clock::now();
        const auto due = std::min(next_frame, next_second);
        if (now < due) {
            // Sleep until the next event or deadline: the process idles between frames.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(wait > 0 ? wait : 1))) {
                handle_event(ev);
                drain_events();
            }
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

    const int code = host_destroy();
    SDL_DestroyWindow(s_win.window);
    SDL_Quit();
    return code;
}
