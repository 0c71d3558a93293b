#!/usr/bin/env bash
# The knob's set-value overlays through the whole program: a headless --fast
# run pushes the knob on the attitude page three times (SET BARO, DG ADJ,
# HDG BUG), turns the bug 20 degrees and then leaves the controls alone past
# the 30-second time-out. The display frames before, during and after differ
# where the value box is, the bug on the heading tape moves with the turns,
# and after the box has closed the bug stays where it was set.
# usage: knob_overlay_session.sh ZR40SIM OUTDIR
set -u
sim=$1 out=$2
mkdir -p "$out"
fail() { echo "knob overlay test: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/free_ports.sh"
port=$(free_udp_ports 2) || exit 1
run() { "$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) "$@"; }

script=$out/knob.txt
{
    echo "# past the start-up screen"
    echo "1.00 down 232 422"
    echo "1.10 up 232 422"
    echo "# SET BARO, DG ADJ, HDG BUG"
    for t in 2 3 4; do echo "$t.00 down 232 422"; echo "$t.10 up 232 422"; done
    echo "# twenty detents to the right, a tenth of a second apart"
    for i in $(seq 0 19); do
        t=$(printf '%d.%d' $((5 + i / 10)) $((i % 10)))
        echo "$t down 250 390"
        echo "$t up 250 390"
    done
} >"$script"

for s in 2 8 40; do
    run --seconds "$s" --input "$script" --display-shot "$out/at_$s.png" 2>"$out/run_$s.err" ||
        fail "the run of $s s failed: $(cat "$out/run_$s.err")"
done

# Pixels that differ between two frames inside a rectangle WxH+X+Y.
differ() { compare -metric AE -crop "$3" "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
box=132x40+94+194   # the value box
tape=130x16+95+56   # the heading tape where the bug sits (clear of the roll scale)

[ "$(differ "$out/at_2.png" "$out/at_8.png" "$box")" -gt 500 ] || fail "the value box did not open"
[ "$(differ "$out/at_8.png" "$out/at_40.png" "$box")" -gt 500 ] || fail "the value box did not close after the time-out"
[ "$(differ "$out/at_2.png" "$out/at_8.png" "$tape")" -gt 50 ] || fail "the turns did not move the bug on the tape"
[ "$(differ "$out/at_8.png" "$out/at_40.png" "$tape")" -eq 0 ] || fail "the bug did not keep its value after the box closed"
echo "knob overlay test: the box opens and closes, the bug moves and stays"
