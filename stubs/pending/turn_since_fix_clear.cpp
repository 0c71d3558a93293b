// Stand-in until its module lands; a real definition replaces it at link time.
// nav (heading page and heading tape): clears turn_since_fix and
// tape_turn_since_fix when the GPS input stores a new ground track.
__attribute__((weak)) void turn_since_fix_clear() {}
