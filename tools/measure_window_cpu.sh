#!/usr/bin/env bash
# CPU use of the windowed simulator with no input: starts it under a virtual
# X server, lets the start-up screen pass, then reads the process's user and
# system time over SECONDS (default 10).
# usage: tools/measure_window_cpu.sh [ZR40SIM] [SECONDS]
set -euo pipefail
sim=${1:-$(dirname "$0")/../build/host/zr40sim}
secs=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x800x24" "$0" "$sim" "$secs"
fi
"$sim" --no-dialogs --link-port $(( 20000 + $$ % 30000 )) &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
sleep 12  # past the start-up screen: the attitude page flies the demonstration
t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
sleep "$secs"
t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
hz=$(getconf CLK_TCK)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$secs" \
    'BEGIN { printf "zr40sim window: %.1f %% of one core over %d s\n", (b - a) * 100 / hz / s, s }'
