// zr40-monkey: writes a long random input script for the headless runner
// (zr40sim --headless --input FILE), the same script for the same seed on
// every machine. It works the bezel the way a careless hand would: taps and
// holds of all five zones, the two buttons together, bursts of knob turns in
// one direction or back and forth, the wheel and the keys, presses that
// slide off their zone, clicks anywhere in (and outside) the window, and
// pauses long enough for the overlays and menus to time out, and now and
// then an installer's errand into the SETUP or INSTALL menu.
//
//   zr40-monkey --seed N [--seconds S] [--start S] [--errands PERCENT]
//
// The script goes to stdout. --start (whole seconds, default 1.5) leaves the
// start-up screen alone first; --seconds (default 180) is the time the script
// covers; --errands (default 5) is the share of the hand's actions that are
// an installer's errand into the menus.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/window/bezel.h"

namespace {

// splitmix64: small, fast, and the same sequence everywhere (the standard
// library's distributions are not).
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included (lo when hi is below it).
    int64_t range(int64_t lo, int64_t hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return range(1, 100) <= percent; }
};

struct Point {
    int x, y;
};

// The script being written; time in milliseconds, never going back.
struct Writer {
    Rng rng;
    uint64_t t_ms = 0;
    uint64_t end_ms = 0;
    uint64_t events = 0;
    int errand_percent = 5;  // of the actions, an installer's errand

    void at(const char* what) {
        std::printf("%" PRIu64 ".%03" PRIu64 " %s\n", t_ms / 1000, t_ms % 1000, what);
        ++events;
    }
    void mouse(bool down, Point p) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %d %d", down ? "down" : "up", p.x, p.y);
        at(line);
    }
    void key(const char* name, bool down) {
        char line[64];
        std::snprintf(line, sizeof line, "key %s %s", name, down ? "down" : "up");
        at(line);
    }
    void wheel(Point p, int notches) {
        char line[64];
        std::snprintf(line, sizeof line, "wheel %d %d %d", p.x, p.y, notches);
        at(line);
    }
    void wait(int64_t lo_ms, int64_t hi_ms) { t_ms += static_cast<uint64_t>(rng.range(lo_ms, hi_ms)); }

    // A point strictly inside a zone's outline.
    Point inside(BezelControl control) {
        for (const BezelZoneEntry& z : BEZEL_ZONES)
            if (z.control == control)
                return {static_cast<int>(rng.range(z.outline.left + 1, z.outline.left + z.outline.width - 1)),
                        static_cast<int>(rng.range(z.outline.top + 1, z.outline.top + z.outline.height - 1))};
        return {0, 0};
    }
    BezelControl any_zone() { return BEZEL_ZONES[static_cast<size_t>(rng.range(0, BEZEL_ZONES.size() - 1))].control; }
    BezelControl press_zone() {
        static constexpr BezelControl kZones[] = {BezelControl::KnobPush, BezelControl::KnobPush,
                                                  BezelControl::LeftButton, BezelControl::RightButton};
        return kZones[rng.range(0, 3)];
    }

    void tap(BezelControl c, int64_t lo_ms, int64_t hi_ms) {
        const Point p = inside(c);
        mouse(true, p);
        wait(lo_ms, hi_ms);
        mouse(false, rng.chance(90) ? p : inside(c));
    }
    void turns(int count, int mixed_percent) {
        BezelControl dir = rng.chance(50) ? BezelControl::TurnLeft : BezelControl::TurnRight;
        for (int i = 0; i < count; ++i) {
            if (rng.chance(mixed_percent))
                dir = dir == BezelControl::TurnLeft ? BezelControl::TurnRight : BezelControl::TurnLeft;
            tap(dir, 0, 60);
            wait(0, 120);
        }
    }

    // The left button pressed two or three times opens the SETUP and then
    // the INSTALL menu; the knob walks to an item (in the INSTALL menu often
    // one that runs a procedure, a monitor or an action), pushes into it and
    // works it: turns, the right button's soft key, knob pushes and the
    // waits a procedure takes; then DONE, or the time-out.
    void menu_errand() {
        // Half of them wait for the time-out first, so they start from the
        // page rather than from whatever the hand left open.
        if (rng.chance(50)) wait(31000, 33000);
        const bool install = rng.chance(70);
        for (int i = 0; i < (install ? 3 : 2); ++i) {
            tap(BezelControl::LeftButton, 40, 120);
            wait(150, 350);
        }
        // Items with a procedure, monitor or action: PITOT ZERO, ZRMAG INSTL,
        // ZRMAG CAL, MAG MONITOR, VIBE MONITOR, GYRO CAL, INT MAG CAL,
        // RESET ZRLINK, TAMBER GTM. From the title page k right turns select
        // item k - 1.
        static constexpr int kProcedureItems[] = {9, 28, 29, 31, 32, 33, 34, 36, 37};
        const int item = install && rng.chance(60) ? kProcedureItems[rng.range(0, 8)] : static_cast<int>(rng.range(0, 55));
        for (int i = 0; i <= item; ++i) {
            tap(BezelControl::TurnRight, 10, 40);
            wait(20, 80);
        }
        tap(BezelControl::KnobPush, 40, 150);
        wait(200, 600);
        for (int step = static_cast<int>(rng.range(1, 8)); step > 0; --step) {
            const int64_t what = rng.range(0, 9);
            if (what < 3) {
                tap(BezelControl::RightButton, 40, 150);
            } else if (what < 5) {
                turns(static_cast<int>(rng.range(1, 12)), 20);
            } else if (what < 7) {
                tap(BezelControl::KnobPush, 40, 150);
            } else if (what < 9) {
                wait(2000, 25000);  // a procedure runs, a monitor shows
            } else {
                tap(BezelControl::LeftButton, 40, 150);
            }
            wait(150, 800);
        }
        if (rng.chance(60)) tap(BezelControl::LeftButton, 40, 150);  // DONE
    }

    // One thing the hand does, then a short pause.
    void act() {
        if (rng.chance(errand_percent)) {
            menu_errand();
            wait(0, 400);
            return;
        }
        const int64_t what = rng.range(0, 99);
        if (what < 28) {  // a short tap on a push zone (the knob most)
            tap(press_zone(), 20, 250);
        } else if (what < 40) {  // a few turns
            turns(static_cast<int>(rng.range(1, 6)), 0);
        } else if (what < 46) {  // a burst of turns, sometimes back and forth
            turns(static_cast<int>(rng.range(8, 60)), rng.chance(30) ? 25 : 0);
        } else if (what < 54) {  // a hold: long presses
            tap(any_zone(), 900, 4500);
        } else if (what < 60) {  // both buttons together (mouse on one, key on the other, or both keys)
            const bool mouse_left = rng.chance(50);
            if (rng.chance(50)) {
                const Point p = inside(mouse_left ? BezelControl::LeftButton : BezelControl::RightButton);
                mouse(true, p);
                wait(0, 80);
                key(mouse_left ? "d" : "a", true);
                wait(50, 3500);
                key(mouse_left ? "d" : "a", false);
                wait(0, 80);
                mouse(false, p);
            } else {
                key("a", true);
                wait(0, 80);
                key("d", true);
                wait(50, 3500);
                key(rng.chance(50) ? "a" : "d", false);
                wait(0, 80);
                key("a", false);
                key("d", false);
            }
        } else if (what < 66) {  // the wheel over the knob
            const Point p{static_cast<int>(rng.range(BEZEL_WHEEL_AREA.left + 1, BEZEL_WHEEL_AREA.left + BEZEL_WHEEL_AREA.width - 1)),
                          static_cast<int>(rng.range(BEZEL_WHEEL_AREA.top + 1, BEZEL_WHEEL_AREA.top + BEZEL_WHEEL_AREA.height - 1))};
            wheel(p, static_cast<int>(rng.range(-12, 12)));
        } else if (what < 74) {  // the keys
            static constexpr const char* kKeys[] = {"left", "right", "enter", "space", "a", "d"};
            const char* k = kKeys[rng.range(0, 5)];
            const int repeats = rng.chance(20) ? static_cast<int>(rng.range(2, 15)) : 0;
            key(k, true);
            for (int i = 0; i < repeats; ++i) {  // the keyboard's repeat: downs without ups
                wait(30, 60);
                key(k, true);
            }
            wait(10, rng.chance(20) ? 2500 : 200);
            key(k, false);
        } else if (what < 78) {  // a press that slides off its zone, or starts outside one
            const Point p = inside(any_zone());
            mouse(true, rng.chance(50) ? p : Point{static_cast<int>(rng.range(0, WINDOW_W)), static_cast<int>(rng.range(0, WINDOW_H))});
            wait(30, 1500);
            mouse(false, rng.chance(50) ? inside(any_zone())
                                        : Point{static_cast<int>(rng.range(-50, WINDOW_W + 50)),
                                                static_cast<int>(rng.range(-50, WINDOW_H + 50))});
        } else if (what < 82) {  // a click anywhere, even off the window
            const Point p{static_cast<int>(rng.range(-100, WINDOW_W + 100)), static_cast<int>(rng.range(-100, WINDOW_H + 100))};
            mouse(true, p);
            wait(0, 200);
            mouse(false, p);
        } else if (what < 85) {  // press and release in one instant (a touchpad tap)
            const Point p = inside(press_zone());
            mouse(true, p);
            mouse(false, p);
        } else if (what < 90) {  // a pause to read what is shown
            wait(1000, 6000);
        } else if (what < 92) {  // long enough for the overlay time-out
            wait(25000, 40000);
        } else {  // the knob pushed and turned while a button is held
            const Point b = inside(rng.chance(50) ? BezelControl::LeftButton : BezelControl::RightButton);
            mouse(true, b);
            key(rng.chance(50) ? "left" : "enter", true);
            wait(20, 600);
            key("left", false);
            key("enter", false);
            wait(0, 2000);
            mouse(false, b);
        }
        wait(0, 400);
    }
};

bool number_arg(const char* text, uint64_t max, uint64_t* out) {
    char* end = nullptr;
    if (!text || !*text || *text == '-') return false;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 0, seconds = 180, start_ds = 15;  // start in tenths of a second
    uint64_t errands = 5;
    bool have_seed = false;
    for (int i = 1; i < argc; i += 2) {  // every option takes a value
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (a == "--seed") {
            ok = number_arg(v, UINT64_MAX, &seed);
            have_seed = ok;
        } else if (a == "--seconds") {
            ok = number_arg(v, 86400, &seconds);
        } else if (a == "--start") {
            uint64_t s = 0;
            ok = number_arg(v, 600, &s);
            start_ds = s * 10;
        } else if (a == "--errands") {
            ok = number_arg(v, 100, &errands);
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: zr40-monkey --seed N [--seconds S (180)] [--start S (1.5)] [--errands PERCENT (5)]\n"
                        "Writes a seeded random bezel input script for zr40sim --headless --input.\n");
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "zr40-monkey: bad or unknown option %s (try --help)\n", a.c_str());
            return 2;
        }
    }
    if (!have_seed) {
        std::fprintf(stderr, "zr40-monkey: --seed N is needed\n");
        return 2;
    }
    Writer w{Rng{seed}};
    w.errand_percent = static_cast<int>(errands);
    w.t_ms = start_ds * 100;
    w.end_ms = seconds * 1000;
    std::printf("# zr40-monkey --seed %" PRIu64 " --seconds %" PRIu64 "\n", seed, seconds);
    while (w.t_ms < w.end_ms) w.act();
    // Let go of everything at the end, so no hold runs on past the script.
    w.key("a", false);
    w.key("d", false);
    w.mouse(false, w.inside(BezelControl::KnobPush));
    return 0;
}
