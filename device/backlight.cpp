#include "device/backlight.h"

#include <algorithm>

namespace {

struct Backlight {
    bool auto_mode = true;
    int32_t level = 100;
};

Backlight s_backlight;

}  // namespace

void backlight_init() { s_backlight = Backlight{}; }

void backlight_set(bool auto_mode, int32_t level) {
    s_backlight.auto_mode = auto_mode;
    s_backlight.level = std::clamp(level, 0, 100);
}

int32_t backlight_percent() {
    if (s_backlight.auto_mode) return 100;
    return BACKLIGHT_MIN_PERCENT + (100 - BACKLIGHT_MIN_PERCENT) * s_backlight.level / 100;
}
