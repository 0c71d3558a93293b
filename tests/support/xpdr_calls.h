// The commands the simulated transponder received, as short texts a test
// can compare: "S7000" squawk, "M1" mode, "I1" IDENT started (I0: one ran
// already), "F'ABC'" flight identification.
#pragma once

#include <string>
#include <vector>

#include "device/sim_devices.h"

// The commands since the last call (or dev_init), oldest first; empties the record.
inline std::vector<std::string> xpdr_calls_take()
{
    std::vector<std::string> out;
    for (size_t i = 0; i < dev_xpdr_log_count(); ++i) {
        const XpdrCall& c = dev_xpdr_log_entry(i);
        switch (c.command) {
        case XpdrCommand::SQUAWK: out.push_back("S" + std::to_string(c.value)); break;
        case XpdrCommand::MODE: out.push_back("M" + std::to_string(c.value)); break;
        case XpdrCommand::IDENT: out.push_back("I" + std::to_string(c.value)); break;
        case XpdrCommand::FLIGHT_ID: out.push_back(std::string("F'") + c.text + "'"); break;
        }
    }
    dev_xpdr_log_clear();
    return out;
}
using XpdrCalls = std::vector<std::string>;
