#include "host/recording/recording_format.h"

#include <cstring>
#include <utility>

#include "util/crc32.h"

namespace {

constexpr char MAGIC[8] = {'Z', 'R', '4', '0', 'R', 'E', 'C', '\0'};

uint32_t checksum(const uint8_t* data, size_t size) {
    return crc32_of(data, size);
}

void put_varint(std::vector<uint8_t>* out, uint64_t v) {
    while (v >= 0x80) {
        out->push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out->push_back(static_cast<uint8_t>(v));
}

uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

void put_le(std::vector<uint8_t>* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Frames a payload: kind, length, payload, checksum.
void put_record(std::vector<uint8_t>* out, RecordKind kind, const std::vector<uint8_t>& payload) {
    const size_t start = out->size();
    out->push_back(static_cast<uint8_t>(kind));
    put_varint(out, payload.size());
    out->insert(out->end(), payload.begin(), payload.end());
    put_le(out, checksum(out->data() + start, out->size() - start), 4);
}

// Bounds-checked reading of one payload.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (left == 0) break;
            const uint8_t b = *p++;
            --left;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    int64_t svarint() { return unzigzag(varint()); }
    uint64_t le(int bytes) {
        if (left < static_cast<size_t>(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        p += bytes;
        left -= static_cast<size_t>(bytes);
        return v;
    }
    int32_t coordinate() {
        const int64_t v = svarint();
        if (v < INT32_MIN || v > INT32_MAX) ok = false;
        return static_cast<int32_t>(v);
    }
    bool flag() {
        const uint64_t v = le(1);
        if (v > 1) ok = false;
        return v == 1;
    }
};

bool is_header(RecordKind k) {
    return k == RecordKind::Version || k == RecordKind::Options || k == RecordKind::Stores || k == RecordKind::Start;
}

// Decodes a payload into r; clock is the clock so far and moves with a
// call. False with a reason when the contents do not fit the kind.
// The run's clock as the records move it: from the Start record's, never
// before it and never past RECORDING_CLOCK_MAX (no run's; the players' waits,
// worked out from it, would overflow).
struct RunClock {
    uint64_t start = 0;
    uint64_t now = 0;
};

bool decode_payload(Reader& rd, Record& r, RunClock* clock, std::string* why) {
    auto call_clock = [&]() {
        const int64_t delta = rd.svarint();
        const int64_t now = static_cast<int64_t>(clock->now);  // both within the limit: no overflow
        if (!rd.ok || delta < static_cast<int64_t>(clock->start) - now ||
            delta > static_cast<int64_t>(RECORDING_CLOCK_MAX) - now) {
            rd.ok = false;
            return;
        }
        clock->now = static_cast<uint64_t>(now + delta);
    };
    switch (r.kind) {
        case RecordKind::Version:
        case RecordKind::Options:
        case RecordKind::Stores:
        case RecordKind::GpsBytes:
            rd.p += rd.left;
            rd.left = 0;
            break;
        case RecordKind::Start:
            clock->start = clock->now = rd.varint();
            if (clock->start > RECORDING_CLOCK_MAX) rd.ok = false;
            r.flag = rd.flag();
            r.wall_s = rd.varint();
            break;
        case RecordKind::FrameTick:
        case RecordKind::SecondTick:
        case RecordKind::Close:
        case RecordKind::Clock: call_clock(); break;
        case RecordKind::PaintPasses: {
            call_clock();
            const uint64_t n = rd.varint();
            if (n == 0 || n > RECORDING_PASSES_MAX) rd.ok = false;
            r.count = static_cast<uint32_t>(n);
            break;
        }
        case RecordKind::Mouse:
        case RecordKind::MiddleMouse:
            call_clock();
            r.down = rd.flag();
            r.x = rd.coordinate();
            r.y = rd.coordinate();
            break;
        case RecordKind::Key: {
            call_clock();
            const uint64_t index = rd.varint();
            if (index > 255) rd.ok = false;
            r.value = static_cast<int32_t>(index);
            r.down = rd.flag();
            break;
        }
        case RecordKind::Wheel:
            call_clock();
            r.x = rd.coordinate();
            r.y = rd.coordinate();
            r.value = rd.coordinate();
            break;
        case RecordKind::LinkDatagram:
            r.address = static_cast<uint32_t>(rd.le(4));
            r.port = static_cast<uint16_t>(rd.le(2));
            r.length = static_cast<uint32_t>(rd.left);
            rd.p += rd.left;
            rd.left = 0;
            break;
        case RecordKind::FlightDatagram:
            r.address = static_cast<uint32_t>(rd.le(4));
            r.port = static_cast<uint16_t>(rd.le(2));
            r.length = static_cast<uint32_t>(rd.le(4));
            if (rd.ok && r.length < rd.left) rd.ok = false;  // never fewer bytes received than kept
            rd.p += rd.left;
            rd.left = 0;
            break;
        case RecordKind::LinkSendFailed:
        case RecordKind::Limit: break;
        case RecordKind::End:
            r.hashed_frames = rd.varint();
            r.flag = rd.flag();
            r.frame_hash = rd.le(8);
            break;
        default:
            *why = "it is of an unknown kind " + std::to_string(static_cast<int>(r.kind));
            return false;
    }
    if (!rd.ok || rd.left != 0) {
        *why = std::string("its contents do not fit a ") + record_kind_name(r.kind) + " record";
        return false;
    }
    r.clock_ms = clock->now;
    return true;
}

}  // namespace

const char* record_kind_name(RecordKind kind) {
    switch (kind) {
        case RecordKind::Version: return "version";
        case RecordKind::Options: return "options";
        case RecordKind::Stores: return "stores";
        case RecordKind::Start: return "start";
        case RecordKind::FrameTick: return "frame tick";
        case RecordKind::SecondTick: return "second tick";
        case RecordKind::PaintPasses: return "paint passes";
        case RecordKind::Mouse: return "mouse";
        case RecordKind::MiddleMouse: return "middle mouse";
        case RecordKind::Key: return "key";
        case RecordKind::Wheel: return "wheel";
        case RecordKind::Close: return "close";
        case RecordKind::Clock: return "clock";
        case RecordKind::LinkDatagram: return "link datagram";
        case RecordKind::LinkSendFailed: return "link send failed";
        case RecordKind::GpsBytes: return "GPS bytes";
        case RecordKind::FlightDatagram: return "flight datagram";
        case RecordKind::Limit: return "size limit";
        case RecordKind::End: return "end";
    }
    return "unknown";
}

bool record_kind_is_call(RecordKind kind) {
    switch (kind) {
        case RecordKind::FrameTick:
        case RecordKind::SecondTick:
        case RecordKind::PaintPasses:
        case RecordKind::Mouse:
        case RecordKind::MiddleMouse:
        case RecordKind::Key:
        case RecordKind::Wheel:
        case RecordKind::Close: return true;
        default: return false;
    }
}

void recording_begin(std::vector<uint8_t>* out) {
    out->insert(out->end(), MAGIC, MAGIC + sizeof MAGIC);
    put_le(out, RECORDING_FORMAT_VERSION, 2);
    put_le(out, 0, 2);
}

void record_append_bytes(std::vector<uint8_t>* out, RecordKind kind, const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    put_record(out, kind, std::vector<uint8_t>(b, b + size));
}

void record_append_call(std::vector<uint8_t>* out, const Record& call, uint64_t previous_clock_ms) {
    std::vector<uint8_t> p;
    put_varint(&p, zigzag(static_cast<int64_t>(call.clock_ms - previous_clock_ms)));
    switch (call.kind) {
        case RecordKind::PaintPasses: put_varint(&p, call.count); break;
        case RecordKind::Mouse:
        case RecordKind::MiddleMouse:
            p.push_back(call.down ? 1 : 0);
            put_varint(&p, zigzag(call.x));
            put_varint(&p, zigzag(call.y));
            break;
        case RecordKind::Key:
            put_varint(&p, static_cast<uint64_t>(call.value));
            p.push_back(call.down ? 1 : 0);
            break;
        case RecordKind::Wheel:
            put_varint(&p, zigzag(call.x));
            put_varint(&p, zigzag(call.y));
            put_varint(&p, zigzag(call.value));
            break;
        default: break;
    }
    put_record(out, call.kind, p);
}

void record_append_start(std::vector<uint8_t>* out, uint64_t clock_ms, bool link_open, uint64_t wall_s) {
    std::vector<uint8_t> p;
    put_varint(&p, clock_ms);
    p.push_back(link_open ? 1 : 0);
    put_varint(&p, wall_s);
    put_record(out, RecordKind::Start, p);
}

void record_append_datagram(std::vector<uint8_t>* out, RecordKind kind, uint32_t address, uint16_t port,
                            uint32_t length, const uint8_t* data, size_t size) {
    std::vector<uint8_t> p;
    put_le(&p, address, 4);
    put_le(&p, port, 2);
    if (kind == RecordKind::FlightDatagram) put_le(&p, length, 4);
    p.insert(p.end(), data, data + size);
    put_record(out, kind, p);
}

void record_append_end(std::vector<uint8_t>* out, uint64_t hashed_frames, bool has_hash, uint64_t frame_hash) {
    std::vector<uint8_t> p;
    put_varint(&p, hashed_frames);
    p.push_back(has_hash ? 1 : 0);
    put_le(&p, has_hash ? frame_hash : 0, 8);
    put_record(out, RecordKind::End, p);
}

namespace {

// One framed record at *pos: its frame, checksum and contents, and where
// its bytes are. On success *pos moves past it; else *outcome and *why say
// what is wrong (*pos stays at the record).
bool read_record(const uint8_t* data, size_t size, size_t* pos, RunClock* clock, Record* out,
                 RecordingCheck* outcome, std::string* why) {
    const size_t start = *pos;
    Reader frame{data + start, size - start};
    const auto kind = static_cast<RecordKind>(frame.le(1));
    const uint64_t length = frame.varint();
    *outcome = RecordingCheck::CutShort;
    if (!frame.ok) return *why = "the file ends inside it", false;
    *outcome = RecordingCheck::Malformed;
    if (length > RECORD_PAYLOAD_MAX) return *why = "it says it is longer than any record", false;
    *outcome = RecordingCheck::CutShort;
    if (frame.left < length + 4) return *why = "the file ends inside it", false;
    const size_t head = static_cast<size_t>(frame.p - (data + start));
    const size_t whole = head + static_cast<size_t>(length) + 4;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[start + whole - 4 + i]) << (8 * i);
    *outcome = RecordingCheck::Damaged;
    if (checksum(data + start, whole - 4) != stored) return *why = "its checksum does not match", false;

    Record r;
    r.kind = kind;
    r.file_offset = start;
    r.data_offset = start + head;
    r.data_size = static_cast<size_t>(length);
    Reader rd{data + r.data_offset, r.data_size};
    *outcome = RecordingCheck::Malformed;
    if (!decode_payload(rd, r, clock, why)) return false;
    // The bytes of a datagram are those after its addresses.
    if (kind == RecordKind::LinkDatagram || kind == RecordKind::FlightDatagram) {
        const size_t skip = kind == RecordKind::FlightDatagram ? 10 : 6;
        r.data_offset += skip;
        r.data_size -= skip;
    }
    *out = r;
    *pos = start + whole;
    return true;
}

}  // namespace

RecordingScan recording_scan(const uint8_t* data, size_t size, bool keep_records) {
    RecordingScan scan;
    if (size < sizeof MAGIC || std::memcmp(data, MAGIC, sizeof MAGIC) != 0) {
        scan.why = "it is not a zr40sim recording";
        return scan;
    }
    if (size < RECORDING_HEADER_SIZE) {
        scan.outcome = RecordingCheck::CutShort;
        scan.why = "it ends inside its header";
        return scan;
    }
    scan.format = static_cast<uint16_t>(data[8] | (data[9] << 8));
    if (scan.format > RECORDING_FORMAT_VERSION || scan.format == 0) {
        scan.outcome = RecordingCheck::Newer;
        scan.why = "it is written in format " + std::to_string(scan.format) + "; this program reads format " +
                   std::to_string(RECORDING_FORMAT_VERSION) + " (a newer zr40sim made it)";
        return scan;
    }
    size_t pos = RECORDING_HEADER_SIZE;
    RunClock clock;
    auto fault = [&](RecordingCheck outcome, const std::string& why) {
        scan.outcome = outcome;
        scan.fault_index = scan.count;
        scan.fault_offset = pos;
        scan.why = why;
        return std::move(scan);  // once, at the end: the records are not copied
    };
    // The header's four records come first, in their order.
    static const RecordKind HEADER_ORDER[] = {RecordKind::Version, RecordKind::Options, RecordKind::Stores,
                                              RecordKind::Start};
    while (pos < size) {
        Record r;
        RecordingCheck outcome = RecordingCheck::Ok;
        std::string why;
        const size_t start = pos;
        if (!read_record(data, size, &pos, &clock, &r, &outcome, &why)) {
            // A header record in the wrong place is named as that, whatever
            // else is wrong with its contents.
            const auto kind = static_cast<RecordKind>(data[start]);
            if (outcome == RecordingCheck::Malformed && scan.count < 4 && kind != HEADER_ORDER[scan.count])
                return fault(outcome, std::string("a ") + record_kind_name(HEADER_ORDER[scan.count]) +
                                          " record belongs here");
            if (outcome == RecordingCheck::Malformed && scan.count >= 4 && is_header(kind))
                return fault(outcome, "a start record comes only once, at the beginning");
            return fault(outcome, why);
        }
        if (scan.count < 4 && r.kind != HEADER_ORDER[scan.count]) {
            pos = start;
            return fault(RecordingCheck::Malformed,
                         std::string("a ") + record_kind_name(HEADER_ORDER[scan.count]) + " record belongs here");
        }
        if (scan.count >= 4 && is_header(r.kind)) {
            pos = start;
            return fault(RecordingCheck::Malformed, "a start record comes only once, at the beginning");
        }
        if (keep_records) scan.records.push_back(r);
        scan.last = r;
        ++scan.count;
        if (r.kind == RecordKind::End || r.kind == RecordKind::Limit) {
            if (pos != size) return fault(RecordingCheck::Malformed, "records follow the end of the recording");
            scan.outcome = RecordingCheck::Ok;
            return scan;
        }
    }
    if (scan.count < 4) return fault(RecordingCheck::CutShort, "the file ends before the run starts");
    return fault(RecordingCheck::CutShort, "the file ends here, without the end of the run");
}

bool recording_next(const uint8_t* data, size_t size, RecordCursor* cursor, Record* out) {
    if (cursor->pos < RECORDING_HEADER_SIZE) *cursor = RecordCursor{RECORDING_HEADER_SIZE};
    if (cursor->pos >= size) return false;
    RunClock clock{cursor->start_clock_ms, cursor->clock_ms};
    RecordingCheck outcome = RecordingCheck::Ok;
    std::string why;
    if (!read_record(data, size, &cursor->pos, &clock, out, &outcome, &why)) return false;
    cursor->start_clock_ms = clock.start;
    cursor->clock_ms = clock.now;
    ++cursor->index;
    return true;
}

std::string recording_scan_text(const RecordingScan& scan) {
    switch (scan.outcome) {
        case RecordingCheck::Ok: return "a whole recording";
        case RecordingCheck::NotRecording:
        case RecordingCheck::Newer: return scan.why;
        default: break;
    }
    std::string kind;
    if (scan.outcome == RecordingCheck::Damaged || scan.outcome == RecordingCheck::Malformed) {
        kind = "damaged at ";
    } else {
        kind = "cut short at ";
    }
    return kind + "record " + std::to_string(scan.fault_index) + " (byte " + std::to_string(scan.fault_offset) +
           "): " + scan.why;
}
