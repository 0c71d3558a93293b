// Where the attitude page has drawn the slip ball on the display, in columns
// from the middle of the tube (negative left; the ball travels 42 either
// way): the middle of the bright ball pixels on the ball's middle row, the
// two marker lines left out. 999 when no ball is drawn there.
#pragma once

#include "host/host_app.h"

inline double drawn_slip_ball_offset() {
    const Pixel* f = host_display_frame();
    constexpr int kBallMiddleRow = 219;
    double sum = 0;
    int n = 0;
    for (int x = 100; x < 222; ++x) {
        if (x == 146 || x == 147 || x == 174 || x == 175) continue;
        const Pixel p = f[x + SCREEN_W * kBallMiddleRow];
        if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) {
            sum += x;
            ++n;
        }
    }
    return n > 0 ? sum / n - 160.5 : 999.0;
}
