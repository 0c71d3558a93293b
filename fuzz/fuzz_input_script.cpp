// The headless runner's input script from arbitrary bytes: either a list of
// events in time order within the limits, or a refusal naming a line and no
// events at all.
#include "host/files/input_script.h"

#include "host/window/bezel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedEvent> events;
    std::string error;
    if (!input_script_parse(text, &events, &error)) {
        if (!events.empty() || error.compare(0, 5, "line ") != 0) std::abort();
        return 0;
    }
    if (events.size() > INPUT_SCRIPT_EVENTS_MAX) std::abort();
    uint64_t last = 0;
    for (const ScriptedEvent& ev : events) {
        if (ev.time_ms < last || ev.time_ms > INPUT_SCRIPT_TIME_MAX_MS) std::abort();
        if (ev.x < -32768 || ev.x > 32767 || ev.y < -32768 || ev.y > 32767) std::abort();
        if (ev.kind == ScriptedKind::Key && (ev.key < 0 || ev.key >= BEZEL_KEY_COUNT)) std::abort();
        if (ev.notches < -INPUT_SCRIPT_NOTCHES_MAX || ev.notches > INPUT_SCRIPT_NOTCHES_MAX) std::abort();
        last = ev.time_ms;
    }
    return 0;
}
