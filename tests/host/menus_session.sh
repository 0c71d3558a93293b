#!/usr/bin/env bash
# The menus through the headless runner and the bezel's mouse zones: the left
# button opens SETUP, UI STYLE goes to EFIS, the menu closes; the left button
# opens SETUP and then INSTALL, SERIAL 1 goes from NMEA 4800 to AV 9600, the
# menu closes. The frames on the way show the menus; the last frame is the
# one of a run that starts with those two settings.
# usage: menus_session.sh ZR40SIM OUTDIR
set -u
sim=$1 out=$2
mkdir -p "$out"
fail() { echo "menus test: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/free_ports.sh"
port=$(free_udp_ports 2) || exit 1
run() { "$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) "$@"; }

# Bezel zones: knob push, knob turns right and left, left button.
# Times are worked out by awk (bc is not on every machine).
add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a + b }'; }
click() { printf '%.2f down %s\n%.2f up %s\n' "$1" "$2" "$(add "$1" 0.05)" "$2"; }
knob="232 422" right="250 390" left_turn="215 390" button="176 404"
{
    click 1.00 "$knob"                     # past the start-up screen
    click 2.00 "$button"; click 2.30 "$button"   # MENU, SETUP
    click 3.00 "$right"                    # UI STYLE
    click 3.30 "$knob"; click 3.60 "$right"; click 3.90 "$knob"   # LEGACY -> EFIS
    click 4.20 "$button"                   # DONE
    click 5.00 "$button"; click 5.30 "$button"; click 5.60 "$button"   # MENU, SETUP, INSTALL
    t=6.00
    for _ in $(seq 24); do click "$t" "$right"; t=$(add "$t" 0.10); done   # to SERIAL 1
    click 8.60 "$knob"; click 8.90 "$left_turn"; click 9.20 "$knob"   # NMEA 4800 -> AV 9600
    click 9.50 "$button"                   # DONE
} >"$out/menus.txt"
click 1.00 "$knob" >"$out/plain.txt"

# How many pixels of the value box (132 x 40 at 94, 194) are of a colour
# (an awk condition on r, g, b): cyan for SETUP, white for INSTALL, magenta
# while editing. The presented frame is a little darker than the menu's own
# colours, so the conditions leave room.
box_pixels() {
    convert "$1" -crop 132x40+94+194 +repage txt:- |
        sed -n 's/^[0-9]*,[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk "{ r = \$1; g = \$2; b = \$3 } $2 { n++ } END { print n + 0 }"
}
cyan='r < 40 && g > 200 && b > 170'
white='r > 220 && g > 220 && b > 220'
magenta='r > 200 && g < 40 && b > 200'

shot() { run --seconds "$1" --input "$out/menus.txt" --display-shot "$out/at_$1.png" 2>"$out/err.txt" ||
             fail "run to $1 s failed: $(cat "$out/err.txt")"; }
shot 2.8; shot 4.1; shot 5.9; shot 8.8; shot 11
[ "$(box_pixels "$out/at_2.8.png" "$cyan")" -gt 50 ] || fail "no SETUP menu in cyan at 2.8 s"
[ "$(box_pixels "$out/at_4.1.png" "$cyan")" -gt 50 ] || fail "no SETUP menu in cyan at 4.1 s"
[ "$(box_pixels "$out/at_5.9.png" "$cyan")" -eq 0 ] || fail "the INSTALL menu at 5.9 s is not white"
[ "$(box_pixels "$out/at_5.9.png" "$white")" -gt 50 ] || fail "no INSTALL menu at 5.9 s"
[ "$(box_pixels "$out/at_8.8.png" "$magenta")" -gt 50 ] || fail "SERIAL 1 is not being edited at 8.8 s"
[ "$(box_pixels "$out/at_11.png" "$magenta")" -eq 0 ] || fail "the menu is still open at the end"

# EFIS style and SERIAL 1 = 1 (AV 9600), as if started with them.
run --seconds 11 --input "$out/plain.txt" --param 29=1 --param 28=1 --display-shot "$out/expected.png" 2>/dev/null ||
    fail "the run with the settings given failed"
cmp -s "$out/at_11.png" "$out/expected.png" || fail "the last frame is not the one of EFIS with SERIAL 1 at AV 9600"
run --seconds 11 --input "$out/plain.txt" --display-shot "$out/untouched.png" 2>/dev/null || fail "the plain run failed"
cmp -s "$out/at_11.png" "$out/untouched.png" && fail "the menus changed nothing"
echo "menus test: SETUP, then INSTALL from the bezel; UI STYLE and SERIAL 1 stored and shown"
