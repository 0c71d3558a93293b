#!/usr/bin/env bash
# One hash per scripted headless run over every display frame it presents:
# the demonstration flight in each UI style, the start-up screen and the
# display-mode cycle of knob holds. Two trees that print the same lines draw
# the same frames, pixel for pixel, all the way through; a change to the
# code that must not change what the instrument shows is checked this way.
# The runs are the table tools/frame_hashes/runs.txt, which the web page's
# self-test runs too.
# usage: tools/frame_hashes.sh [ZR40SIM]   (default build/host/zr40sim)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/host/zr40sim}
[ -x "$sim" ] || { echo "frame_hashes: no simulator at $sim (./dev build first)" >&2; exit 2; }
sim=$(realpath "$sim")

. tools/free_ports.sh
port=$(free_udp_ports 2) || exit 1
while IFS='|' read -r name options; do
    read -r name <<<"$name"  # trimmed
    case "$name" in ''|'#'*) continue ;; esac
    read -r -a opts <<<"$options"
    # From the table's folder, where its input scripts are.
    line=$(cd tools/frame_hashes && "$sim" --headless --fast --no-dialogs --link-port "$port" \
               --link-peer "127.0.0.1:$((port + 1))" --frame-hash "${opts[@]}" | grep '^frame-hash ')
    printf '%-22s %s\n' "$name" "${line#frame-hash }"
done <tools/frame_hashes/runs.txt
