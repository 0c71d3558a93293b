#include "device/run_sources.h"

namespace {

RunSources s_sources;

}  // namespace

void run_sources_init() { s_sources = RunSources{}; }
void run_sources_set(const RunSources& sources) { s_sources = sources; }
bool run_gps_source_given() { return s_sources.gps; }
bool run_flight_data_given() { return s_sources.flight_data; }
