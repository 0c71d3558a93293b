#!/usr/bin/env bash
# Runs inside an X server (xvfb-run): starts the real window, checks its
# title and size, captures it, clicks the knob, asks it to close and checks
# the exit code. usage: window_session.sh ZR40SIM CLOSER OUTDIR
set -u
sim=$1 closer=$2 out=$3 gpslog=${4:-}
mkdir -p "$out"
gps=()
[ -n "$gpslog" ] && gps=(--gps-file "$gpslog")
fail() { echo "window test: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

port=$(( 20000 + $$ % 30000 ))
"$sim" --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) "${gps[@]}" 2>"$out/stderr.txt" &
pid=$!

wid=""
for _ in $(seq 1 100); do
    wid=$(xdotool search --name '^Quillon ZR-40 Simulator$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "zr40sim ended early: $(cat "$out/stderr.txt")"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled \"Quillon ZR-40 Simulator\" appeared"
geometry=""
for _ in $(seq 1 50); do
    geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ "$geometry" = "480x625" ] || fail "window is $geometry, not 480x625"

pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }
# Under load the first frames may take a moment: capture until the outline
# and a lit display window are there, for up to 10 s.
outline="" lit=0
for _ in $(seq 1 50); do
    if xwd -silent -id "$wid" -out "$out/window.xwd" 2>/dev/null && convert "xwd:$out/window.xwd" "$out/window.png" 2>/dev/null; then
        outline=$(pixel 215 405)
        lit=$(convert "$out/window.png" -crop 320x234+69+92 +repage -colorspace gray -threshold 10% -format "%[fx:mean]" info:)
        case "$outline" in *128,128,128*|*"#808080"*|grey50|gray50)
            awk -v m="$lit" 'BEGIN { exit !(m > 0.002) }' && break ;;
        esac
    fi
    kill -0 "$pid" 2>/dev/null || fail "zr40sim ended early: $(cat "$out/stderr.txt")"
    sleep 0.2
done
# The zone outline around the knob is grey 0x808080; whatever page shows,
# something is drawn inside the display window.
case "$outline" in *128,128,128*|*"#808080"*|grey50|gray50) ;; *) fail "knob outline pixel is $outline" ;; esac
awk -v m="$lit" 'BEGIN { exit !(m > 0.002) }' || fail "the display window is dark (lit fraction $lit): no frame composed"

# The GPS log's report: on stderr, and as light text in the status strip.
if [ -n "$gpslog" ]; then
    grep -q "GPS: replaying" "$out/stderr.txt" || fail "no GPS report on stderr: $(cat "$out/stderr.txt")"
    text=$(convert "$out/window.png" -crop 480x43+0+578 +repage -colorspace gray -threshold 50% -format "%[fx:mean]" info:)
    awk -v m="$text" 'BEGIN { exit !(m > 0.002) }' || fail "no status line below the bezel (light fraction $text)"
fi

# A click on the knob must not upset the program.
xdotool mousemove --window "$wid" 232 422 mousedown 1 sleep 0.1 mouseup 1 || fail "cannot click"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "zr40sim ended after a click"

"$closer" "$wid" || fail "cannot send the close request"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "the window did not close"; fi
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code after closing the window"
echo "window test: window shown, composed, clickable, closed with exit code 0"
