#include "host/window/status_line.h"

#include <cstdio>
#include <cstring>

#include "gfx/font.h"

namespace {

constexpr FontId STATUS_FONT = 5;  // the small proportional font, all of ASCII
constexpr int STATUS_MARGIN = 12;
constexpr int STATUS_LINE_STEP = 19;
constexpr Pixel STATUS_COLOUR = 0xFFB8B8B8;
constexpr int SPACE_WIDTH = 4;  // the font has no blank; its stand-in advance is too wide for prose

struct StatusLine {
    char text[STATUS_TEXT_MAX + 1] = {};
    uint64_t posted_ms = 0;
    bool posted = false;
    uint64_t generation = 0;  // counts reports, so a repeat of the same text redraws too
    uint64_t drawn_generation = 0;
    bool drawn_visible = false;
};

StatusLine s_status;

bool visible(uint64_t now_ms) { return s_status.posted && now_ms - s_status.posted_ms < STATUS_SHOW_MS; }

int advance(char c) { return c == ' ' ? SPACE_WIDTH : char_width(STATUS_FONT, c); }

// One line of prose, blanks at their own width.
void draw_prose(Pixel* s, int w, int h, int x, int y, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ' ') {
            x += SPACE_WIDTH;
        } else {
            x += draw_char(s, w, h, STATUS_FONT, x, y, STATUS_COLOUR, *p);
        }
    }
}

// Splits the text at the last blank that lets the first part fit the strip's
// width; a text without one is split where it stops fitting.
size_t first_line_length(const char* text, int width) {
    const size_t n = std::strlen(text);
    int used = 0;
    size_t last_blank = 0;
    for (size_t i = 0; i < n; ++i) {
        used += advance(text[i]);
        if (used > width) return last_blank > 0 ? last_blank : (i > 0 ? i : 1);
        if (text[i] == ' ') last_blank = i;
    }
    return n;
}

}  // namespace

void status_line_init() { s_status = StatusLine{}; }

void status_line_post(const char* text, uint64_t now_ms) {
    std::fprintf(stderr, "zr40sim: %s\n", text);
    std::snprintf(s_status.text, sizeof s_status.text, "%s", text);
    s_status.posted_ms = now_ms;
    s_status.posted = true;
    ++s_status.generation;
}

const char* status_line_text(uint64_t now_ms) { return visible(now_ms) ? s_status.text : ""; }

bool status_line_draw(Pixel* window, const Pixel* bezel, int window_w, uint64_t now_ms) {
    const bool show = visible(now_ms);
    if (show == s_status.drawn_visible && (!show || s_status.generation == s_status.drawn_generation)) return false;
    s_status.drawn_visible = show;
    s_status.drawn_generation = s_status.generation;
    const size_t first = STATUS_TOP * window_w;
    std::memcpy(window + first, bezel + first, sizeof(Pixel) * window_w * (STATUS_BOTTOM - STATUS_TOP));
    if (!show) return true;

    // Two lines at most; what does not fit ends the second with "...".
    const int width = window_w - 2 * STATUS_MARGIN;
    char line[STATUS_TEXT_MAX + 4];
    const char* rest = s_status.text;
    for (int row = 0; row < 2 && *rest != '\0'; ++row) {
        size_t n = first_line_length(rest, width);
        const bool last = row == 1 && rest[n] != '\0';
        if (last) n = first_line_length(rest, width - 3 * advance('.'));
        std::memcpy(line, rest, n);
        line[n] = '\0';
        if (last) std::strcat(line, "...");
        const int y = STATUS_TOP + 2 + row * STATUS_LINE_STEP;
        draw_prose(window, window_w, STATUS_BOTTOM, STATUS_MARGIN, y, line);
        rest += n;
        while (*rest == ' ') ++rest;
    }
    return true;
}
