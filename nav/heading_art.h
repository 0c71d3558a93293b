// The heading displays' stored pictures: 4-bit coverage (0..15), two pixels
// a byte with the left one in the high nibble, rows stored bottom row first.
// Made from assets/heading/ by tools/gen_heading_art.sh.
#pragma once

#include <cstdint>

// The aircraft outline at the centre of the heading rose; its centre is the
// rose centre.
constexpr int HEADING_AIRCRAFT_W = 128;
constexpr int HEADING_AIRCRAFT_H = 153;
extern const uint8_t HEADING_AIRCRAFT_OUTLINE[HEADING_AIRCRAFT_W / 2 * HEADING_AIRCRAFT_H];

// The heading tape's scale, one pixel a degree, N at column 180; picture B
// is the same scale half a pixel further along.
constexpr int HEADING_TAPE_W = 360;
constexpr int HEADING_TAPE_H = 20;
extern const uint8_t HEADING_TAPE_SCALE_A[HEADING_TAPE_W / 2 * HEADING_TAPE_H];
extern const uint8_t HEADING_TAPE_SCALE_B[HEADING_TAPE_W / 2 * HEADING_TAPE_H];

// One dot of the course deviation scale.
constexpr int HEADING_DOT_SIZE = 16;
extern const uint8_t HEADING_DEVIATION_DOT[HEADING_DOT_SIZE / 2 * HEADING_DOT_SIZE];

// The course pointer's arrowhead, pointing up.
constexpr int HEADING_ARROW_SIZE = 24;
extern const uint8_t HEADING_COURSE_ARROW[HEADING_ARROW_SIZE / 2 * HEADING_ARROW_SIZE];
