#!/usr/bin/env bash
# One hash per scripted headless run over every display frame it presents:
# the demonstration flight in each UI style, the start-up screen and the
# display-mode cycle of knob holds. Two trees that print the same lines draw
# the same frames, pixel for pixel, all the way through; a change to the
# code that must not change what the instrument shows is checked this way.
# usage: tools/frame_hashes.sh [ZR40SIM]   (default build/host/zr40sim)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/host/zr40sim}
[ -x "$sim" ] || { echo "frame_hashes: no simulator at $sim (./dev build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Knob push zone centre; a hold is the knob down for half a second.
knob="232 422"
{
    echo "# start-up screen skipped, then a knob hold every four seconds:"
    echo "# attitude -> heading -> traffic -> attitude -> heading"
    echo "1.00 down $knob"
    echo "1.10 up $knob"
    for t in 4 8 12 16; do
        echo "$t.00 down $knob"
        echo "$t.50 up $knob"
    done
} >"$work/mode_cycle.txt"

# name | options
runs=(
    "startup_screen|--seconds 6"
    "demo_flight_legacy|--seconds 40 --param 29=0"
    "demo_flight_efis|--seconds 40 --param 29=1"
    "demo_flight_vintage|--seconds 40 --param 29=2"
    "display_mode_cycle|--seconds 20 --input $work/mode_cycle.txt"
)
. tools/free_ports.sh
port=$(free_udp_ports 2) || exit 1
for run in "${runs[@]}"; do
    name=${run%%|*}
    read -r -a opts <<<"${run#*|}"
    line=$("$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer "127.0.0.1:$((port + 1))" \
                  --frame-hash "${opts[@]}" | grep '^frame-hash ')
    printf '%-22s %s\n' "$name" "${line#frame-hash }"
done
