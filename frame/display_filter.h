// The display filter bank: 37 moving-average channels that smooth values
// drawn on the pages. Each channel keeps a sum S of its length N; one bank
// step per paint pass computes y = S / N and then S += x - y, so the output
// follows the input with a time constant of about N passes.
#pragma once

#include <cstdint>

constexpr int FILTER_CHANNELS = 37;

// Channels in use.
constexpr int FILTER_SLIP = 0;        // slip ball, length 75
constexpr int FILTER_HEADING_TAPE = 1;// heading tape, length 50
constexpr int FILTER_NAV_A = 31;      // navigation values of the heading and traffic pages
constexpr int FILTER_NAV_B = 32;
constexpr int FILTER_NAV_C = 33;

// Clears every channel (length 0: its output stays 0).
void filter_bank_init();
// Sets the length and clears input, sum and output. Channels outside
// 0..36 are ignored.
void filter_setup(int channel, float length);
// Stores the input for the next step and returns the current output.
float filter_feed(int channel, float x);
// The current output without feeding (0 for an unknown channel).
float filter_output(int channel);
// One step of every channel. A channel that was never set up outputs 0.
void filter_bank_step();
