// A host on the virtual clock that keeps its settings in a folder, started
// and ended as often as a test needs (a restart is finish, then start).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_app.h"
#include "tests/support/virtual_clock_host.h"

class SettingsSession : public ::testing::Test {
protected:
    VirtualClockHost host;
    bool running = false;

    void start(const std::string& dir, std::vector<ParamOverride> params = {}) {
        HostOptions options;
        options.link.local_port = 0;  // any free port
        options.settings.keep = true;
        options.settings.dir = dir;
        options.params = params;
        host.start(options);
        running = true;
    }
    void finish() {
        if (running) host.finish();
        running = false;
    }
};
