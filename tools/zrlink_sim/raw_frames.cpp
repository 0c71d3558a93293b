/*
 * Turns a text file of hex frames into a timed stream of messages. The whole file is parsed when
 * the source is made, so a format error shows up before anything is sent and step() does no file
 * reading. The source then walks the stored frames by index, wraps each one with its time stamp
 * and hands it to the Sender. The parser lets only frames of 7 or 14 bytes through, and the
 * message builder relies on this when it picks the identifier from the size alone.
 */
#include "tools/zrlink_sim/raw_frames.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zrsim {

namespace {

bool all_hex(const std::string& s) {
    // An empty string is not hex, so a bare "*;" counts as a line without a frame and not as a
    // frame of wrong length.
    if (s.empty()) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Expects text that all_hex has passed, as std::stoul throws on a pair it cannot read.
Bytes hex_to_bytes(const std::string& s) {
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The hex digits of a token without the AVR decoration: "*...;" or "@<12 digits of time>...;".
std::string strip_avr(std::string tok) {
    if (!tok.empty() && tok.back() == ';') tok.pop_back();
    if (!tok.empty() && tok.front() == '*') return tok.substr(1);
    // The '@' and 12 time digits make 13 characters. A shorter token stays whole, and its '@' then
    // makes all_hex reject it.
    if (!tok.empty() && tok.front() == '@' && tok.size() > 13) return tok.substr(13);
    return tok;
}

class RawFrameSource : public Source {
public:
    RawFrameSource(const SimOptions& o, std::vector<Bytes> frames, int skipped)
        : file_(o.squitter_file), period_(1.0 / o.squitter_rate_hz), loop_(o.replay_loop),
          frames_(std::move(frames)), skipped_(skipped) {}

    void step(double t, Sender& out) override {
        // Sends everything that has come due: at 10 per second, a first call at t = 0.25 sends the
        // frames for 0, 0.1 and 0.2. The stamp comes from next_ and not from t, so stamps stay
        // evenly spaced when the loop runs late. It wraps after 16777.216 seconds.
        while (active() && t >= next_) {
            // Receive time stamp: milliseconds since the start, 24 bits.
            const uint32_t stamp = static_cast<uint32_t>(std::llround(next_ * 1000.0)) & 0xFFFFFF;
            out.send_message(raw_frame_message(frames_[index_], stamp));
            next_ += period_;
            // Without looping the index stays at the end, which makes active() false and stops the
            // loop above.
            if (++index_ == frames_.size() && loop_) index_ = 0;
        }
    }

    std::string describe() const override {
        char line[256];
        std::snprintf(line, sizeof line, "raw 1090 MHz frames: %zu from %s at %.4g per second%s%s", frames_.size(),
                      file_.c_str(), 1.0 / period_, loop_ ? ", looping" : "",
                      skipped_ ? (", " + std::to_string(skipped_) + " lines without a frame skipped").c_str() : "");
        return line;
    }

    bool active() const override { return index_ < frames_.size(); }

private:
    std::string file_;
    double period_;
    bool loop_;
    std::vector<Bytes> frames_;
    int skipped_;
    size_t index_ = 0;
    double next_ = 0.0;
};

}  // namespace

// Frames are appended, so pass an empty vector: the check for no frames at the end looks at the
// whole of it. After an error it may still hold the frames read so far.
bool read_raw_frames(const std::string& path, std::vector<Bytes>* frames, int* skipped, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int number = 0;
    *skipped = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        for (char& c : line) {
            // Makes the columns of a comma-separated log into separate tokens.
            if (c == ',') c = ' ';
        }
        std::istringstream tokens(line);
        std::string tok;
        std::vector<std::string> all;
        bool found = false;
        while (tokens >> tok) {
            all.push_back(tok);
            const std::string hex = strip_avr(tok);
            if (all_hex(hex) && (hex.size() == 14 || hex.size() == 28)) {
                frames->push_back(hex_to_bytes(hex));
                found = true;
                break;
            }
        }
        // Blank and comment-only lines are passed over without being counted as skipped.
        if (found || all.empty()) continue;
        // A lone hex token of another length is most likely a damaged frame, so it stops the
        // reading instead of vanishing among the skipped lines.
        if (all.size() == 1 && all_hex(strip_avr(all[0]))) {
            *error = path + ":" + std::to_string(number) + ": " + std::to_string(strip_avr(all[0]).size()) +
                     " hex digits; a frame has 14 (56 bits) or 28 (112 bits)";
            return false;
        }
        ++*skipped;
    }
    if (frames->empty()) {
        *error = path + " holds no frames";
        return false;
    }
    return true;
}

Bytes raw_frame_message(const Bytes& frame, uint32_t stamp) {
    // The stamp goes out low byte first: 0x012345 becomes 45 23 01. A 7-byte frame thus makes 11
    // bytes before the CRC.
    Bytes m = {static_cast<uint8_t>(frame.size() == 7 ? 32 : 33), static_cast<uint8_t>(stamp),
               static_cast<uint8_t>(stamp >> 8), static_cast<uint8_t>(stamp >> 16)};
    m.insert(m.end(), frame.begin(), frame.end());
    return gdl90enc::with_crc(m);
}

std::unique_ptr<Source> make_raw_frame_source(const SimOptions& o, std::string* error) {
    std::vector<Bytes> frames;
    int skipped = 0;
    if (!read_raw_frames(o.squitter_file, &frames, &skipped, error)) return nullptr;
    return std::make_unique<RawFrameSource>(o, std::move(frames), skipped);
}

}  // namespace zrsim
