#!/usr/bin/env bash
# A run recorded and played back: a real-time headless run with the link
# module's traffic (zrlink-sim), a recorded GPS log and the flight sender's
# FlightGear stream, recorded with --record, gives the same frame hash when
# its recording is replayed with --fast; the replay opens no socket (the
# recorded ports held by someone else do not matter) and writes no settings;
# --seconds with --screenshot makes a picture of any moment; the reader
# lists the records; the recorder refuses to overwrite a file.
# usage: record_replay_session.sh ZR40SIM ZRLINK_SIM FLIGHT_SENDER ZR40_RECORDING OUTDIR SOURCE_DIR
set -u
sim=$1 zrlink=$2 sender=$3 lister=$4 out=$5 src=$6
rm -rf "$out"
mkdir -p "$out/state"
fail() { echo "record/replay test: $*" >&2; exit 1; }
. "$src/tools/free_ports.sh"
link=$(free_udp_ports 3) || exit 1
peer=$((link + 1)) fdport=$((link + 2))

"$zrlink" --port "$peer" --instrument "127.0.0.1:$link" --traffic 20 --seconds 14 >"$out/zrlink.out" 2>&1 &
zl=$!
"$sender" fgfs --to "127.0.0.1:$fdport" --rate 20 --seconds 14 --protocol "$src/packaging/flightgear/zr40sim.xml" \
    >"$out/sender.out" 2>&1 &
fs=$!
"$sim" --headless --no-dialogs --seconds 12 --frame-hash --record "$out/run.rec" --state-dir "$out/state" \
    --link-port "$link" --link-peer "127.0.0.1:$peer" --flight-data "fgfs:$fdport" \
    --gps-file "$src/tests/data/nmea/flight_track.nmea" >"$out/live.out" 2>"$out/live.err" \
    || fail "the recorded run failed: $(cat "$out/live.err")"
kill "$zl" "$fs" 2>/dev/null
wait 2>/dev/null
live=$(grep '^frame-hash' "$out/live.out") || fail "the recorded run printed no frame hash"
grep -q "FLIGHT DATA: receiving FlightGear" "$out/live.err" || fail "no flight data reached the recorded run"
"$lister" --summary "$out/run.rec" >"$out/list.txt" || fail "the reader refused the recording: $(cat "$out/list.txt")"
for kind in "link datagram" "flight datagram" "GPS bytes" "frame tick" "paint passes"; do
    grep -q "  $kind " "$out/list.txt" || fail "the recording holds no $kind: $(cat "$out/list.txt")"
done

# The replay, with the recorded ports taken by another program: it binds none.
python3 - "$link" "$fdport" <<'PY' &
import socket, sys, time
held = []
for p in sys.argv[1:]:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", int(p)))
    held.append(s)
time.sleep(20)
PY
holder=$!
sleep 0.5
settings_before=$(stat -c '%Y %s' "$out/state/settings.bin" 2>/dev/null)
"$sim" --headless --fast --frame-hash --replay "$out/run.rec" >"$out/replay.out" 2>"$out/replay.err" \
    || fail "the replay failed: $(cat "$out/replay.err")"
replayed=$(grep '^frame-hash' "$out/replay.out" | head -n 1)
[ "$replayed" = "$live" ] || fail "the replay's frames differ: recorded \"$live\", replayed \"$replayed\""
grep -qx "frame-hash as recorded" "$out/replay.out" || fail "the replay did not check the recorded hash"
[ "$(stat -c '%Y %s' "$out/state/settings.bin" 2>/dev/null)" = "$settings_before" ] || fail "the replay wrote settings"

# A picture of any moment of the recording.
"$sim" --headless --fast --replay "$out/run.rec" --seconds 6 --screenshot "$out/at6.png" 2>/dev/null \
    || fail "no picture from the replay"
[ "$(identify -format '%wx%h' "$out/at6.png")" = "480x625" ] || fail "the replay's picture is not the window image"
kill "$holder" 2>/dev/null
wait 2>/dev/null

# An existing file is never overwritten unless told.
echo "keep me" >"$out/old.rec"
"$sim" --headless --fast --seconds 1 --record "$out/old.rec" 2>"$out/exists.err" && fail "--record overwrote a file"
grep -q "record-replace" "$out/exists.err" || fail "no reason for refusing the file: $(cat "$out/exists.err")"
[ "$(cat "$out/old.rec")" = "keep me" ] || fail "the refused recording changed the file"
"$sim" --headless --fast --seconds 1 --record "$out/old.rec" --record-replace 2>/dev/null || fail "--record-replace failed"
"$lister" --summary "$out/old.rec" >/dev/null || fail "the replaced recording is not whole"
echo "record/replay test: the replay of a real-time recording draws the same frames ($live)"
