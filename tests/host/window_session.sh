#!/usr/bin/env bash
# Runs inside an X server (with_xvfb.sh): starts the real window, checks its
# title and size, captures it, works the controls with the mouse, the wheel
# and the keys (each must reach the instrument as the same control event a
# click gives), saves a screenshot with F12, asks it to close and checks the
# exit code; then the same window at twice the size, where clicks and the
# wheel map back to the bezel. With a GPS log, its report shows on stderr and
# in the status strip below the bezel. The scaled run is recorded and
# replayed, headless and in the window.
# usage: window_session.sh ZR40SIM CLOSER OUTDIR [GPS-LOG]
set -u
sim=$1 closer=$2 out=$3 gpslog=${4:-}
mkdir -p "$out"
gps=()
[ -n "$gpslog" ] && gps=(--gps-file "$gpslog")
rm -f "$out"/zr40sim-*.png
fail() { echo "window test: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/free_ports.sh"
port=$(free_udp_ports 2) || exit 1
# Starts the simulator in $out (F12 saves there) with its events printed;
# sets pid and wid.
start() {
    local tag=$1; shift
    events="$out/$tag.events" errors="$out/$tag.stderr"
    (cd "$out" && exec "$sim" --no-dialogs --print-events --link-port "$port" \
        --link-peer 127.0.0.1:$((port + 1)) "$@") >"$events" 2>"$errors" &
    pid=$!
    # The window once it is mapped: a click before that reaches nothing.
    # Up to 30 s for a sanitizer build on a busy machine.
    wid=""
    for _ in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name '^Quillon ZR-40 Simulator$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "zr40sim ended early: $(cat "$errors")"
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window titled \"Quillon ZR-40 Simulator\" appeared"
}
geometry_of() {
    local g=""
    for _ in $(seq 1 50); do
        g=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p')
        [ -n "$g" ] && break
        sleep 0.1
    done
    echo "$g"
}
# Waits until the event printout holds at least N lines of the event (up to
# 15 s: a sanitizer build on a busy machine is slow, never wrong).
count() { grep -c "^[0-9.]* $1\$" "$events"; }
expect_events() {
    local n=$1 what=$2 why=$3
    for _ in $(seq 1 150); do
        [ "$(count "$what")" -ge "$n" ] && return 0
        sleep 0.1
    done
    fail "$why: $(count "$what") \"$what\" events, not $n; events: $(tr '\n' ';' <"$events")"
}
close_window() {
    "$closer" "$wid" || fail "cannot send the close request"
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then fail "the window did not close"; fi
    wait "$pid"
    local code=$?
    [ "$code" -eq 0 ] || fail "exit code $code after closing the window"
}

start plain --state-dir "$out/state" "${gps[@]}"
geometry=$(geometry_of "$wid")
[ "$geometry" = "480x625" ] || fail "window is $geometry, not 480x625"

pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }
# Light fraction of a part of the capture (WxH+X+Y) at a grey threshold.
light() { convert "$out/window.png" -crop "$1" +repage -colorspace gray -threshold "$2" -format "%[fx:mean]" info:; }
some() { awk -v m="$1" 'BEGIN { exit !(m > 0.002) }'; }
grey_outline() { case "$1" in *128,128,128*|*"#808080"*|grey50|gray50) return 0 ;; esac; return 1; }
# Under load the first frames may take a moment: capture until the outline,
# a composed frame in the display window and (with a GPS log) the status
# line are there, for up to 20 s. The window is shown (and may be captured)
# with the bezel alone just before its first frame: the display's test
# looks inside the round window only, where the bezel has nothing lit.
outline="" lit=0 text=0
for _ in $(seq 1 100); do
    if xwd -silent -id "$wid" -out "$out/window.xwd" 2>/dev/null && convert "xwd:$out/window.xwd" "$out/window.png" 2>/dev/null; then
        outline=$(pixel 215 405)
        lit=$(light 160x120+149+148 10%)
        [ -n "$gpslog" ] && text=$(light 480x43+0+578 50%)
        grey_outline "$outline" && some "$lit" && { [ -z "$gpslog" ] || some "$text"; } && break
    fi
    kill -0 "$pid" 2>/dev/null || fail "zr40sim ended early: $(cat "$errors")"
    sleep 0.2
done
# The zone outline around the knob is grey 0x808080; whatever page shows,
# something is drawn inside the display window.
grey_outline "$outline" || fail "knob outline pixel is $outline"
some "$lit" || fail "the display window is dark (lit fraction $lit): no frame composed"

# The GPS log's report: on stderr, and as light text in the status strip.
if [ -n "$gpslog" ]; then
    grep -q "GPS: replaying" "$errors" || fail "no GPS report on stderr: $(cat "$errors")"
    some "$text" || fail "no status line below the bezel (light fraction $text)"
fi

# A click on the knob pushes it.
xdotool mousemove --window "$wid" 232 422 mousedown 1 sleep 0.1 mouseup 1 || fail "cannot click"
expect_events 1 "knob push" "a click on the knob"
# A turn: the click on the right turn zone, the Right key and a wheel notch
# away from the user all turn the knob one detent clockwise; the Left key and
# a notch towards the user anticlockwise.
xdotool mousemove --window "$wid" 250 390 click 1 || fail "cannot click"
expect_events 1 "knob right" "a click on the right turn zone"
xdotool windowfocus "$wid" 2>/dev/null; sleep 0.2
xdotool key --window "$wid" Right
expect_events 2 "knob right" "the Right key"
xdotool mousemove --window "$wid" 232 422 click 4
expect_events 3 "knob right" "a wheel notch away from the user over the knob"
xdotool key --window "$wid" Left
expect_events 1 "knob left" "the Left key"
xdotool click 5
expect_events 2 "knob left" "a wheel notch towards the user"
# Enter pushes the knob as the click did; the middle button too.
xdotool key --window "$wid" Return
expect_events 2 "knob push" "the Enter key"
xdotool click 2
expect_events 3 "knob push" "a middle click on the knob"
# A held key is a long press, however often the keyboard repeats it.
xdotool keydown --window "$wid" a sleep 0.8 keyup --window "$wid" a
expect_events 1 "left hold" "holding A"
[ "$(count "left down")" -eq 1 ] || fail "holding A gave $(count "left down") presses, not 1"
# F12 saves the window at 480x625 in the current folder and says where.
xdotool key --window "$wid" F12
for _ in $(seq 1 150); do grep -q "screenshot saved as" "$events" && break; sleep 0.1; done
shot=$(sed -n 's/^zr40sim: screenshot saved as //p' "$events" | head -n 1)
[ -n "$shot" ] && [ -f "$shot" ] || fail "F12 saved no screenshot: $(cat "$events" "$errors")"
[ "$(dirname "$shot")" = "$(cd "$out" && pwd)" ] || fail "the screenshot is not in the current folder: $shot"
[ "$(identify -format '%wx%h' "$shot")" = "480x625" ] || fail "the screenshot is not 480x625"
xdotool key --window "$wid" Escape
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "Esc ended the program"
close_window

[ -f "$out/state/settings.bin" ] || fail "no settings file in --state-dir after a clean exit"

# Twice the size: 960x1250, and the knob at twice its bezel position. The
# settings go to the default folder under XDG_CONFIG_HOME.
rm -rf "$out/xdg"
export XDG_CONFIG_HOME="$out/xdg"
start scaled --scale 2 --record "$out/scaled.rec" --record-replace --frame-hash
geometry=$(geometry_of "$wid")
[ "$geometry" = "960x1250" ] || fail "window at --scale 2 is $geometry, not 960x1250"
xdotool mousemove --window "$wid" 464 844 mousedown 1 sleep 0.1 mouseup 1 || fail "cannot click"
expect_events 1 "knob push" "a click on the knob at scale 2"
xdotool mousemove --window "$wid" 500 780 click 1
expect_events 1 "knob right" "a click on the right turn zone at scale 2"
xdotool mousemove --window "$wid" 464 844 click 4
expect_events 2 "knob right" "a wheel notch over the knob at scale 2"
# The bezel's (232, 422) outside the knob at this scale: nothing.
xdotool mousemove --window "$wid" 232 422 click 1
sleep 0.3
[ "$(count "knob push")" -eq 1 ] || fail "a click at the unscaled position pushed the knob"
close_window
[ -f "$out/xdg/zr40sim/settings.bin" ] || fail "no settings file under \$XDG_CONFIG_HOME/zr40sim after a clean exit"

# The scaled run was recorded: its clicks, wheel and timer ticks as the
# window delivered them. Replayed headless, and in the window at its pace
# with its controls off, it draws the same frames.
recorded=$(grep '^frame-hash' "$out/scaled.events") || fail "the recorded window run printed no frame hash"
"$sim" --headless --fast --frame-hash --replay "$out/scaled.rec" >"$out/replayed.txt" 2>"$out/replayed.err" \
    || fail "the headless replay failed: $(cat "$out/replayed.err")"
grep -qx "frame-hash as recorded" "$out/replayed.txt" \
    || fail "the headless replay of the window run drew other frames: $(cat "$out/replayed.txt") against $recorded"
"$sim" --no-dialogs --frame-hash --replay "$out/scaled.rec" >"$out/wreplay.out" 2>"$out/wreplay.err" &
pid=$!
wid=""
for _ in $(seq 1 600); do
    wid=$(xdotool search --onlyvisible --name 'replay ended$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the replay in the window ended early: $(cat "$out/wreplay.err")"
    sleep 0.1
done
[ -n "$wid" ] || fail "the replay in the window did not come to its end"
close_window
[ "$(grep '^frame-hash' "$out/wreplay.out")" = "$recorded" ] || fail "the replay in the window drew other frames"
echo "window test: shown, composed, clicks, keys, wheel and F12 work, closed with exit code 0, at scale 1 and 2; a recorded window run replays with its frames"
