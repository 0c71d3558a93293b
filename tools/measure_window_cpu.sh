#!/usr/bin/env bash
# CPU use of the windowed simulator with no input: starts it under a virtual
# X server, lets the start-up screen pass, then reads the process's user and
# system time over SECONDS (default 10). Further arguments go to zr40sim
# (for example --scale 2); its settings go to a folder of its own.
# usage: tools/measure_window_cpu.sh [ZR40SIM] [SECONDS] [zr40sim options...]
set -euo pipefail
sim=${1:-$(dirname "$0")/../build/host/zr40sim}
secs=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
if [ -z "${DISPLAY:-}" ]; then
    # Room for the window at scale 2 (960x1250); the default scale stays 1.
    exec xvfb-run -a -s "-screen 0 1280x1400x24" "$0" "$sim" "$secs" "$@"
fi
state=$(mktemp -d)
"$sim" --no-dialogs --link-port $(( 20000 + $$ % 30000 )) --state-dir "$state" "$@" &
pid=$!
trap 'kill $pid 2>/dev/null && wait $pid; rm -rf "$state"' EXIT
sleep 12  # past the start-up screen: the attitude page flies the demonstration
t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
sleep "$secs"
t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$secs" -v o="$*" \
    'BEGIN { printf "zr40sim window %s: %.1f %% of one core over %d s\n", o, (b - a) * 100 / hz / s, s }'
