// Raw 1090 MHz extended squitters from a file of hex frames (--squitters).
// The place for the squitter source: it reads the frames and sends each as
// identifier 33 (14 bytes) or 32 (7 bytes) with a receive time stamp.
#include "tools/zrlink_sim/raw_frames.h"
#include "tools/zrlink_sim/sim_link.h"

namespace zrsim {

std::unique_ptr<Source> make_squitter_source(const SimOptions& o, std::string* error) {
    return make_raw_frame_source(o, error);
}

}  // namespace zrsim
