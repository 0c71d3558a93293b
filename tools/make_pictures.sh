#!/usr/bin/env bash
# Remakes the README's pictures in docs/ through the headless runner, one row
# of the table below per picture. A new page, overlay or menu adds its row
# (and, when it needs the controls, an input script in tools/pictures/).
# A row with zrlink-sim options in its fifth column runs in real time with
# zrlink-sim beside it as the link module (the traffic pages); the others run
# with --fast.
# usage: tools/make_pictures.sh [ZR40SIM]   (./dev pictures builds first)
set -euo pipefail
cd "$(dirname "$0")/.."
sim=${1:-build/host/zr40sim}
[ -x "$sim" ] || { echo "make_pictures: no simulator at $sim (./dev build first)" >&2; exit 2; }

# picture | window (480x625 with the bezel) or display (320x240) | zr40sim options | input script in tools/pictures/ or - [| zrlink-sim options]
traffic='--param 12=4 --param 6=0 --param 40=0'
link='--replay tools/pictures/traffic_scene.gdl90 --loop --replay-rate 20'
PICTURES='
docs/window.png | window | --seconds 12 | -
docs/xpdr_squawk_entry.png | window | --seconds 3.9 --param 7=1 --param 2=3 | xpdr_squawk_entry.txt
docs/heading_rose.png | window | --seconds 12 --param 12=1 | -
docs/heading_hsi.png | window | --seconds 12 --param 12=1 --param 2=1 | -
docs/heading_arc.png | window | --seconds 12 --param 12=1 --param 2=2 | heading_arc_range.txt
docs/heading_tape.png | display | --seconds 12 --param 2=1 | -
docs/heading_hsi_bu353s4.png | display | --seconds 4 --param 12=1 --param 2=1 --gps-file tests/data/nmea/receivers/bu353s4.nmea | startup_skipped.txt
docs/heading_hsi_standing.png | display | --seconds 4 --param 12=1 --param 2=1 --gps-file tests/data/nmea/receivers/ublox_zed_f9p.nmea | startup_skipped.txt
docs/field_editor.png | window | --seconds 4.6 --param 6=0 | field_editor.txt
docs/traffic.png | window | --seconds 5 '"$traffic"' | traffic.txt | '"$link"'
docs/traffic_select.png | window | --seconds 6 '"$traffic"' | traffic_select.txt | '"$link"'
docs/traffic_menu.png | window | --seconds 6 '"$traffic"' | traffic_menu.txt | '"$link"'
docs/menu_install_title.png | display | --seconds 3 | menu_install_title.txt
docs/menu_editing.png | display | --seconds 4.7 | menu_editing.txt
docs/menu_greyed.png | display | --seconds 4.2 | menu_greyed.txt
docs/menu_conflict.png | display | --seconds 6.2 | menu_conflict.txt
docs/attitude_layout1.png | display | --seconds 12 --param 2=0 | -
docs/attitude_layout2.png | display | --seconds 12 --param 2=1 | -
docs/attitude_layout3.png | display | --seconds 12 --param 2=2 | -
docs/attitude_layout3_efis.png | display | --seconds 12 --param 2=2 --param 29=1 | -
docs/attitude_layout3_vintage.png | display | --seconds 12 --param 2=2 --param 29=2 | -
docs/attitude_set_baro.png | window | --seconds 4 | attitude_set_baro.txt
docs/attitude_brightness.png | window | --seconds 4 | attitude_brightness.txt
docs/cal_pitot_zero.png | display | --seconds 5 | cal_pitot_zero.txt
docs/cal_zrmag_install.png | display | --seconds 8.6 --param 59=1 | cal_zrmag_install.txt
docs/cal_zrmag_cal.png | display | --seconds 18.6 --param 59=1 --turn 3 | cal_zrmag_cal.txt
docs/cal_gyro.png | display | --seconds 203.5 | cal_gyro.txt
docs/cal_int_mag.png | display | --seconds 135 --turn 3 | cal_int_mag.txt
docs/mon_mag.png | display | --seconds 7 | mon_mag.txt
docs/mon_vibe.png | display | --seconds 9 | mon_vibe.txt
docs/act_reset_zrlink.png | display | --seconds 8 | act_reset_zrlink.txt
docs/act_tamber_gtm.png | display | --seconds 9.5 | act_tamber_gtm.txt
'

. tools/free_ports.sh
port=$(free_udp_ports 3) || exit 1
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }
zrlink=$(dirname "$sim")/../tools/zrlink_sim/zrlink-sim
while IFS='|' read -r file kind opts script module; do
    file=$(trim "$file"); kind=$(trim "$kind"); opts=$(trim "$opts"); script=$(trim "${script:-}")
    module=$(trim "${module:-}")
    [ -n "$file" ] || continue
    case "$kind" in
        window) shot=(--screenshot "$file") ;;
        display) shot=(--display-shot "$file") ;;
        *) echo "make_pictures: $file: kind is window or display, not \"$kind\"" >&2; exit 2 ;;
    esac
    input=()
    if [ -n "$script" ] && [ "$script" != - ]; then
        [ -f "tools/pictures/$script" ] || { echo "make_pictures: $file: no input script tools/pictures/$script" >&2; exit 2; }
        input=(--input "tools/pictures/$script")
    fi
    read -r -a extra <<<"$opts"
    mkdir -p "$(dirname "$file")"
    if [ -z "$module" ]; then
        "$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer "127.0.0.1:$((port + 1))" \
            "${extra[@]}" "${input[@]}" "${shot[@]}"
    else
        [ -x "$zrlink" ] || { echo "make_pictures: $file: no zrlink-sim at $zrlink" >&2; exit 2; }
        read -r -a link_opts <<<"$module"
        "$sim" --headless --no-dialogs --link-port "$port" --link-peer "127.0.0.1:$((port + 1))" \
            "${extra[@]}" "${input[@]}" "${shot[@]}" &
        sim_pid=$!
        "$zrlink" --quiet --port "$((port + 1))" --instrument "127.0.0.1:$port" --seconds 8 "${link_opts[@]}" \
            >/dev/null &
        link_pid=$!
        wait "$sim_pid"
        kill "$link_pid" 2>/dev/null || true
        wait "$link_pid" 2>/dev/null || true
    fi
    echo "make_pictures: $file"
done <<<"$PICTURES"

# Flown from the test sender over FlightGear's generic protocol: the state of
# the scripted manoeuvre at 15 s (a 30-degree right bank, turning through
# 340) held, so the picture does not depend on timing; in real time.
sender="$(dirname "$sim")/../tools/flight_sender/flight-sender"
[ -x "$sender" ] || { echo "make_pictures: no flight-sender at $sender (./dev build first)" >&2; exit 2; }
fgport=$((port + 2))
"$sender" fgfs --protocol packaging/flightgear/zr40sim.xml --to "127.0.0.1:$fgport" --seconds 12 --hold 15 >/dev/null &
sender_pid=$!
"$sim" --headless --no-dialogs --link-port "$port" --link-peer "127.0.0.1:$((port + 1))" \
    --flight-data "fgfs:$fgport" --seconds 10 --screenshot docs/flight_data.png 2>/dev/null
wait "$sender_pid"
echo "make_pictures: docs/flight_data.png"
