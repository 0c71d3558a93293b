// Every instrument module to its start, in the start-up order: what the host
// runs at window creation, and what tests run to begin from a known state.
#pragma once

struct StoredStores;

// The start-up sequence from the parameter defaults to the link receiver,
// preceded by the resets of the modules whose start is simply their empty
// state (at process start they are empty already; a test run needs them
// emptied again). False when a built-in picture is damaged
// (sprites_load_error says which).
// With stored stores (the settings file of an earlier run) the three stores
// start from them instead of the parameter defaults and the factory field
// layouts; everything else starts as always.
bool app_init_before_link(const StoredStores* stored = nullptr);

// app_init_before_link, then the simulated devices, for tests that have no
// link transport to open in between.
bool app_init_all();
