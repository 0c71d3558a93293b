#!/usr/bin/env bash
# The headless runner end to end: identical frames for identical input in
# --fast runs, scripted clicks reaching the instrument (a knob push ends the
# start-up screen), and clear errors for bad options.
# usage: headless_session.sh ZR40SIM OUTDIR
set -u
sim=$1 out=$2
mkdir -p "$out"
fail() { echo "headless test: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/free_ports.sh"
port=$(free_udp_ports 2) || exit 1
run() { "$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) "$@"; }

run --seconds 2 --display-shot "$out/a.png" --screenshot "$out/aw.png" 2>"$out/a.err" || fail "plain run failed: $(cat "$out/a.err")"
run --seconds 2 --display-shot "$out/b.png" 2>/dev/null || fail "second run failed"
cmp -s "$out/a.png" "$out/b.png" || fail "two identical --fast runs gave different frames"
[ "$(identify -format '%wx%h' "$out/aw.png")" = "480x625" ] || fail "window image is not 480x625"
[ "$(identify -format '%wx%h' "$out/a.png")" = "320x240" ] || fail "display frame is not 320x240"

# A knob push at 1.0 s ends the start-up screen: the frame at 2 s differs.
printf '# knob push\n1.00 down 232 422\n1.10 up 232 422\n' > "$out/knob.txt"
run --seconds 2 --input "$out/knob.txt" --display-shot "$out/c.png" 2>/dev/null || fail "scripted run failed"
cmp -s "$out/a.png" "$out/c.png" && fail "the scripted knob push changed nothing"

# A recorded GPS log plays at its own pace on the virtual clock: a real-time
# run and a --fast run show the same frame and say the same.
log=$(dirname "$0")/../data/nmea/flight_track.nmea
run --seconds 3 --gps-file "$log" --display-shot "$out/g1.png" 2>"$out/g1.err" || fail "GPS log run failed: $(cat "$out/g1.err")"
"$sim" --headless --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) --seconds 3 \
    --gps-file "$log" --display-shot "$out/g2.png" 2>"$out/g2.err" || fail "real-time GPS log run failed"
cmp -s "$out/g1.png" "$out/g2.png" || fail "the GPS log gave other frames in real time than with --fast"
cmp -s "$out/g1.err" "$out/g2.err" || fail "the GPS log's reports differ: $(diff "$out/g1.err" "$out/g2.err")"
grep -q "GPS: position 52.30027 N 4.75925 E" "$out/g1.err" || fail "no position from the GPS log: $(cat "$out/g1.err")"

# A damaged log (garbage lines, bad checksums, binary bytes, a line far too
# long) plays to its end: each report once, the run goes on.
{ printf 'garbage
$GPRMC,230148,A,3348.605,N,11821.127,W,000.0,209.4,261002,013.8,E*6B
'
  head -c 3000 /dev/zero | tr '\0' 'x'; printf '\n\001\002\377\n'
  sed -n '2,40p' "$log"; printf '$GPRMC,120013.00,A,5218.2*00\n'; } > "$out/damaged.nmea"
run --seconds 20 --gps-file "$out/damaged.nmea" 2>"$out/d.err" || fail "the damaged log stopped the run: $(cat "$out/d.err")"
for said in "GPS: replaying damaged.nmea" "lines that are not valid sentences (fed as is) and 1 line too long (left out)" "GPS: position" "GPS: end of the log" \
            "no valid position any more"; do
    [ "$(grep -c "$said" "$out/d.err")" -eq 1 ] || fail "\"$said\" is not said exactly once: $(cat "$out/d.err")"
done
run --seconds 1 --gps-file "$out" 2>"$out/dir.err" && fail "a directory was accepted as a GPS log"
grep -q "not a regular file" "$out/dir.err" || fail "no reason for a directory as GPS log: $(cat "$out/dir.err")"

# Errors are reported, with a non-zero exit code.
printf '1.0 press 1 2\n' > "$out/bad.txt"
run --seconds 1 --input "$out/bad.txt" 2>"$out/bad.err" && fail "a bad input script was accepted"
grep -q "line 1" "$out/bad.err" || fail "the bad script's line is not named: $(cat "$out/bad.err")"
"$sim" --bogus 2>"$out/usage.err" && fail "an unknown option was accepted"
grep -q "usage:" "$out/usage.err" || fail "no usage text for an unknown option"
echo "headless test: deterministic frames, scripted input, GPS log replay, clear errors"
