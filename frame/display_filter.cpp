#include "frame/display_filter.h"

#include <array>

namespace {

struct FilterChannel {
    float length = 0.0f; // N; 0 for a channel nobody set up
    float input = 0.0f;  // x
    float sum = 0.0f;    // S
    float output = 0.0f; // y
};

struct DisplayFilterBank {
    std::array<FilterChannel, FILTER_CHANNELS> channel{};
};

bool channel_ok(int c) { return c >= 0 && c < FILTER_CHANNELS; }

} // namespace

static DisplayFilterBank s_bank;

void filter_bank_init() { s_bank = DisplayFilterBank{}; }

void filter_setup(int channel, float length)
{
    if (!channel_ok(channel))
        return;
    s_bank.channel[channel] = FilterChannel{length, 0.0f, 0.0f, 0.0f};
}

float filter_feed(int channel, float x)
{
    if (!channel_ok(channel))
        return 0.0f;
    s_bank.channel[channel].input = x;
    return s_bank.channel[channel].output;
}

float filter_output(int channel) { return channel_ok(channel) ? s_bank.channel[channel].output : 0.0f; }

void filter_bank_step()
{
    for (FilterChannel& f : s_bank.channel) {
        // A channel without a length would divide 0 by 0; it stays at 0.
        if (f.length == 0.0f) {
            f.output = 0.0f;
            continue;
        }
        f.output = f.sum / f.length;
        f.sum = f.sum + f.input - f.output;
    }
}
