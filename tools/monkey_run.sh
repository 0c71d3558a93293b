#!/usr/bin/env bash
# A monkey on the bezel: zr40-monkey's seeded random input scripts through the
# headless runner, for several seeds and starting configurations (each display
# mode, the transponder's control head, the styles and fonts, the
# demonstrations off and on), each run with and without a loopback link peer
# (zrlink-sim sending traffic, ownship, GPS and raw 1090 MHz frames). A run
# fails on a non-zero exit, a sanitizer, assertion or ERROR line on stderr (a
# run's own reports, such as the GPS log's, are expected there) or a hang (a run that takes more than TIMEOUT seconds of real time). The
# script of a failed run is kept in OUTDIR to replay it.
#
# usage: tools/monkey_run.sh BUILD_DIR OUTDIR [SEEDS [SECONDS [TIMEOUT [FIRST]]]]
#   BUILD_DIR  a build tree (build-asan for the sanitizers: ./dev asan builds it)
#   SEEDS      how many seeds per configuration (default 3), from seed FIRST (1)
#   SECONDS    simulated seconds a run (default 180)
#   TIMEOUT    real seconds before a run counts as hung (default 600)
# Without a peer each run is also replayed and must give the same frame hash.
set -u
build=${1:?usage: monkey_run.sh BUILD_DIR OUTDIR [SEEDS [SECONDS [TIMEOUT]]]}
out=${2:?usage: monkey_run.sh BUILD_DIR OUTDIR [SEEDS [SECONDS [TIMEOUT]]]}
seeds=${3:-3} seconds=${4:-180} timeout_s=${5:-600} first=${6:-1}
sim=$build/host/zr40sim monkey=$build/tools/monkey/zr40-monkey zrlink=$build/tools/zrlink_sim/zrlink-sim
for p in "$sim" "$monkey" "$zrlink"; do [ -x "$p" ] || { echo "monkey_run: no $p (build first)" >&2; exit 2; }; done
here=$(cd "$(dirname "$0")/.." && pwd)
# The 1090 MHz frames of the decoder tests, one hex frame a line.
squitters=$out/squitters.txt
mkdir -p "$out"
grep -v "^#" "$here/tests/data/adsb/vectors.tsv" | awk -F"\t" 'NR > 1 && $2 ~ /^[0-9A-Fa-f]+$/ { print $2 }' >"$squitters"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/support/lsan.supp

# name | zr40sim options (@DATA@ is tests/data) | zr40-monkey options
CONFIGS='
attitude        |
heading-rose    | --param 12=1
heading-hsi     | --param 12=1 --param 2=1 --param 29=1
heading-arc     | --param 12=1 --param 2=2 --param 29=2 --param 30=1
traffic         | --param 12=4 --param 6=0
control-head    | --param 7=1 --param 2=3
attitude-lcd    | --param 29=2 --param 30=1 --param 26=1 --param 57=1
no-demo         | --param 6=0 --param 59=1 --param 28=1
demo2-efis      | --param 6=2 --param 29=1 --param 7=1
installer       | --param 59=1 --turn 6                      | --errands 40
installer-int   | --param 6=0 --turn -12 --param 29=1        | --errands 40
gps-log         | --gps-file @DATA@/nmea/flight_track.nmea --param 12=1 --param 2=2
'

. "$here/tools/free_ports.sh"
port=$(free_udp_ports 2) || exit 1
runs=0 failed=0
check() {  # name rc errfile script
    local name=$1 rc=$2 err=$3 script=$4
    local bad=""
    [ "$rc" -eq 124 ] && bad="hung (more than ${timeout_s}s)"
    [ -z "$bad" ] && [ "$rc" -ne 0 ] && bad="exit $rc"
    [ -z "$bad" ] && grep -qE 'runtime error|Sanitizer|ERROR|Assertion' "$err" && bad="sanitizer report"
    if [ -n "$bad" ]; then
        failed=$((failed + 1))
        cp "$script" "$out/$name.input.txt"
        echo "monkey_run: $name: $bad; script kept as $out/$name.input.txt" >&2
        head -40 "$err" >&2
    fi
}
while IFS='|' read -r name opts monkey_opts; do
    name=$(echo "$name" | tr -d ' ')
    [ -n "$name" ] || continue
    read -r -a extra <<<"${opts//@DATA@/$here/tests/data}"
    read -r -a hand <<<"${monkey_opts:-}"
    for seed in $(seq "$first" $((first + seeds - 1))); do
        script=$out/script.$name.$seed.txt
        "$monkey" --seed "$seed" --seconds "$seconds" "${hand[@]}" >"$script"
        base=(--headless --fast --no-dialogs --seconds "$seconds" --link-port "$port"
              --link-peer "127.0.0.1:$((port + 1))" --input "$script" "${extra[@]}")
        # Alone, twice: the same input must give the same frames.
        timeout "$timeout_s" "$sim" "${base[@]}" --frame-hash >"$out/hash1" 2>"$out/err"
        check "$name.$seed" $? "$out/err" "$script"
        timeout "$timeout_s" "$sim" "${base[@]}" --frame-hash >"$out/hash2" 2>"$out/err"
        check "$name.$seed.again" $? "$out/err" "$script"
        if ! cmp -s "$out/hash1" "$out/hash2"; then
            failed=$((failed + 1))
            cp "$script" "$out/$name.$seed.input.txt"
            echo "monkey_run: $name.$seed: two runs of one script gave different frames" >&2
        fi
        # With the link module beside it, sending as fast as it can.
        "$zrlink" --quiet --port "$((port + 1))" --instrument "127.0.0.1:$port" --traffic 40 --traffic-rate 5 \
            --own-rate 5 --squitters "$squitters" --squitter-rate 50 >/dev/null 2>&1 &
        link_pid=$!
        timeout "$timeout_s" "$sim" "${base[@]}" >/dev/null 2>"$out/err"
        check "$name.$seed.link" $? "$out/err" "$script"
        kill "$link_pid" 2>/dev/null
        wait "$link_pid" 2>/dev/null
        runs=$((runs + 3))
        echo "monkey_run: $name seed $seed done" >&2
    done
done <<<"$CONFIGS"
rm -f "$out/hash1" "$out/hash2" "$out/err"
echo "monkey_run: $runs runs of ${seconds}s, $failed failed"
[ "$failed" -eq 0 ]
