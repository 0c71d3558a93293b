// A recording of a run: everything that came into the program from outside
// (link datagrams, GPS bytes, flight-simulator datagrams, the bezel's mouse,
// keys and wheel, the timer ticks and paint passes the backend delivered,
// the clock), in the order the program took it, so that a replay gives the
// same frames. Encoding and checking are pure; writing the file is the
// recorder's, reading it the replay's.
//
// File layout (numbers little-endian; varints are LEB128, signed ones
// zig-zag first):
//   0   8 bytes  "ZR40REC" and a 0 byte: what the file is
//   8   uint16   format version (RECORDING_FORMAT_VERSION)
//   10  uint16   0 (room for flags)
//   12  records, each:
//         uint8   kind (RecordKind)
//         varint  payload length (at most RECORD_PAYLOAD_MAX)
//         ...     payload
//         uint32  CRC-32 (the zlib and PNG polynomial) of the kind, the
//                 length and the payload bytes
//
// The first four records say how the run started: Version (the program's
// version text), Options (its command-line arguments, each ended by a 0
// byte), Stores (the stores it started from, in the settings file's format,
// or nothing for the factory settings) and Start (the clock, whether the
// link opened, the computer's time in seconds since 1970). Then the run, one record for each thing the backend did or
// the program took:
//   calls     FrameTick, SecondTick, PaintPasses (count), Mouse, MiddleMouse
//             (down, x, y), Key (index, down), Wheel (x, y, notches), Close;
//             each begins with the clock as a signed difference from the
//             clock of the record before (never before the Start's clock)
//   clock     Clock: the clock after the instrument paused inside a call
//   data      LinkDatagram (address, port, bytes), LinkSendFailed,
//             GpsBytes (bytes), FlightDatagram (address, port, length as
//             received, bytes), each taken inside the call before it
//   ends      Limit (the size limit stopped the recording), End (a clean
//             exit: the frame hash when it was kept, and how many frames
//             it is over)
// A file without Limit or End is cut short: its run did not end cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t RECORDING_FORMAT_VERSION = 1;
constexpr size_t RECORDING_HEADER_SIZE = 12;
// No record holds more than this: the longest datagram of any source with
// its addresses, or the options and stores of a start.
constexpr size_t RECORD_PAYLOAD_MAX = 1 << 16;
// A run's clock (milliseconds) stays below this, about 35 years.
constexpr uint64_t RECORDING_CLOCK_MAX = uint64_t{1} << 40;
// One PaintPasses record: the passes the backend ran on one clock reading
// (ten a frame; a burst of input adds some). More is no run's, and would
// keep a replay busy for days.
constexpr uint32_t RECORDING_PASSES_MAX = 1u << 20;

enum class RecordKind : uint8_t {
    Version = 1,
    Options = 2,
    Stores = 3,
    Start = 4,
    FrameTick = 16,
    SecondTick = 17,
    PaintPasses = 18,
    Mouse = 19,
    MiddleMouse = 20,
    Key = 21,
    Wheel = 22,
    Close = 23,
    Clock = 24,
    LinkDatagram = 32,
    LinkSendFailed = 33,
    GpsBytes = 34,
    FlightDatagram = 35,
    Limit = 48,
    End = 49,
};

// One record, decoded. Which fields mean something depends on the kind;
// bytes of a data record stay in the file's buffer (data_offset, data_size).
struct Record {
    RecordKind kind = RecordKind::End;
    uint64_t clock_ms = 0;    // calls and Clock: the run's clock; others: that of the call they belong to
    int32_t x = 0;            // Mouse, MiddleMouse, Wheel
    int32_t y = 0;
    int32_t value = 0;        // Key: index; Wheel: notches
    bool down = false;        // Mouse, MiddleMouse, Key
    uint32_t count = 0;       // PaintPasses
    uint32_t address = 0;     // LinkDatagram, FlightDatagram: IPv4, host byte order
    uint16_t port = 0;
    uint32_t length = 0;      // FlightDatagram: as received (more than data_size when too long)
    bool flag = false;        // Start: the link opened; End: a frame hash was kept
    uint64_t hashed_frames = 0;  // End
    uint64_t frame_hash = 0;     // End
    uint64_t wall_s = 0;         // Start: the computer's time, seconds since 1970
    size_t data_offset = 0;   // data records, Version, Options, Stores: the bytes in the file
    size_t data_size = 0;
    size_t file_offset = 0;   // where the record starts in the file
};

// What a record is called in messages and listings ("frame tick").
const char* record_kind_name(RecordKind kind);
bool record_kind_is_call(RecordKind kind);

// Encoding: each appends one whole record (with its checksum) to *out.
void recording_begin(std::vector<uint8_t>* out);
void record_append_bytes(std::vector<uint8_t>* out, RecordKind kind, const void* data, size_t size);
// A call (or Clock); previous_clock_ms is the clock of the last call before.
void record_append_call(std::vector<uint8_t>* out, const Record& call, uint64_t previous_clock_ms);
void record_append_start(std::vector<uint8_t>* out, uint64_t clock_ms, bool link_open, uint64_t wall_s);
void record_append_datagram(std::vector<uint8_t>* out, RecordKind kind, uint32_t address, uint16_t port,
                            uint32_t length, const uint8_t* data, size_t size);
void record_append_end(std::vector<uint8_t>* out, uint64_t hashed_frames, bool has_hash, uint64_t frame_hash);

enum class RecordingCheck : uint8_t {
    Ok,            // every record whole and in order, ended by End or Limit
    CutShort,      // whole records up to a point, then the file ends (count says how many)
    NotRecording,  // not a recording at all
    Newer,         // a format this program does not know
    Damaged,       // a record's checksum does not match
    Malformed,     // a record whose checksum matches but whose contents or place are wrong
};

struct RecordingScan {
    RecordingCheck outcome = RecordingCheck::NotRecording;
    uint16_t format = 0;
    size_t count = 0;             // good records up to the first fault
    Record last;                  // the last of them
    std::vector<Record> records;  // all of them, when asked for
    size_t fault_index = 0;       // the record at fault (its number, from 0)
    size_t fault_offset = 0;      // and where it starts in the file
    std::string why;              // what is wrong with it, for a message
};

// Checks and decodes a whole recording, keeping every record decoded when
// asked (a decoded record takes about eight times its bytes in the file).
// Never reads outside data..data+size.
RecordingScan recording_scan(const uint8_t* data, size_t size, bool keep_records = true);

// A checked recording read a record at a time, from the first (a cursor as
// made) to the last: false at the end or at a record the scan did not pass,
// so a reader stops at the scan's count.
struct RecordCursor {
    size_t pos = 0;              // where the next record starts
    uint64_t start_clock_ms = 0;
    uint64_t clock_ms = 0;       // the run's clock so far
    size_t index = 0;            // records read
};
bool recording_next(const uint8_t* data, size_t size, RecordCursor* cursor, Record* out);
// One line for the user: "record 12 (link datagram, byte 3456): its checksum
// does not match", "written in format 3; this program reads format 1".
std::string recording_scan_text(const RecordingScan& scan);
