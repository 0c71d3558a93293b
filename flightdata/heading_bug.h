// The heading bug's value, kept apart from its set-value element so that
// data modules (the demonstration track) can read it without knowing a page.
#pragma once

#include <cstdint>

struct HeadingBug {
    float bug_deg = 0.0f;       // 0 up to but excluding 360
    float bug_smoothed = 0.0f;  // what the displays show
};

// Start-up: the bug from PARAM_HDG_BUG.
void heading_bug_init();
float heading_bug_deg();
void heading_bug_set_deg(float deg);
// Every read moves the smoothed value halfway to the bug; each heading
// display reads it once per frame.
float heading_bug_smoothed_read();
