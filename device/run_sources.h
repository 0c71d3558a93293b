// The outside sources the host was given for this run: a GPS (gpsd, a serial
// receiver or a recorded log) and a flight simulator. The instrument side
// asks here, not the command line, whether real data stands behind its GPS
// input and its sensors; nothing of it is stored.
#pragma once

struct RunSources {
    bool gps = false;          // a GPS feeds serial port 1
    bool flight_data = false;  // a flight simulator drives the sensors
};

// No outside source: the run's start.
void run_sources_init();
// Set once by the host at start-up, after the stores are loaded.
void run_sources_set(const RunSources& sources);
bool run_gps_source_given();
bool run_flight_data_given();
