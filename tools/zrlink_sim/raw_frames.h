// Raw 1090 MHz frames for the link simulator: a file of Mode S frames in hex
// becomes identifier-33 (112-bit) and identifier-32 (56-bit) messages, as the
// link module forwards what its receiver heard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/zrlink_sim/sim_link.h"

namespace zrsim {

// Reads a file of frames. On each line ('#' starts a comment) the first token
// of 14 or 28 hex digits is the frame; the AVR forms "*8D...;" and
// "@<12-digit time>8D...;" are accepted too, so receiver logs and tables with
// a frame column (such as tests/data/adsb/vectors.tsv) can be used as they are.
// A line made only of hex digits of another length is an error; other lines
// without a frame are skipped and counted in *skipped.
bool read_raw_frames(const std::string& path, std::vector<Bytes>* frames, int* skipped, std::string* error);

// The message for one frame: identifier 32 or 33, the 24-bit receive time
// stamp (little-endian), the frame, the CRC.
Bytes raw_frame_message(const Bytes& frame, uint32_t stamp);

// Sends the frames of o.squitter_file at o.squitter_rate_hz, again and again
// with o.replay_loop. nullptr with *error set when the file cannot be used.
std::unique_ptr<Source> make_raw_frame_source(const SimOptions& o, std::string* error);

}  // namespace zrsim
