#!/usr/bin/env bash
# Checks the #include lines of the instrument against its floors. Every
# folder is one floor, and a file may include only its own floor and the
# floors below it, so drawing never flows down and nothing reaches up:
#
#   host/platform             the program's entry: command line, then the backends
#   host/platform/web         (the web page: a canvas, the browser's events and animation frames)
#   host/platform/sdl         (the real window)
#   host/platform/headless    (the virtual clock)
#   host                      start-up, timers, paint path, link transport
#   host/flight_sources       FlightGear and X-Plane input
#   host/gps_sources          gpsd, serial port, recorded log, the flight simulator's NMEA
#   host/recording            recording a run and replaying it (every source reads through it)
#   host/files                safe writes, the settings file, input scripts, decimal text
#   host/window               bezel, scaling, compositor, built-in art, status line, messages
#   host/net                  UDP sockets that a flood cannot knock out (sender filter, buffer)
#   --- display: draws ---
#   pages                     page manager, page table, attitude page, close-everything hub
#   fields                    data fields, field editor, tapes and gauges
#   xpdr                      transponder control head
#   setup                     installer menu, procedures, monitors, start-up screen
#   nav                       heading page, HSI and arc, overlays, traffic page
#   frame                     what every display folder shares (modes, events, bottom bar,
#                             legends, composition, display filter, value box, field texts)
#   gfx                       pixels, blending, primitives, fonts, sprites
#   --- data: decodes, stores, computes ---
#   link                      GDL90 framing, link messages and status, report decoding
#   flightdata                magnetometer, calibration, magnetic model, demonstration
#   gps                       GPS navigation store, input formats, track stabilisation
#   traffic                   the traffic target store
#   device                    stores, simulated devices, control levels
#   util                      vector and angle math, the text formatter
#
# On top of the order: util/ uses only the standard library, gfx/ only util/
# and device/, only host/ uses operating-system or window-system headers,
# and nothing includes tests/ or tools/. Prints every breach, exits 1 on any.
set -u
cd "$(dirname "$0")/.."

# Bottom to top.
floors=(util device traffic gps flightdata link
        gfx frame nav setup xpdr fields pages
        host/net host/window host/files host/recording host/gps_sources host/flight_sources host
        host/platform/headless host/platform/sdl host/platform/web host/platform)
# Operating-system and window-system headers.
os_pattern='^(SDL|SDL2/|X11/|sys/|netinet/|arpa/|unistd\.h|fcntl\.h|poll\.h|netdb\.h|termios\.h|pthread\.h|signal\.h|dirent\.h|windows\.h|winsock|emscripten)'

declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

status=0
breach() { echo "layering: $1: includes $2 ($3)"; status=1; }

while IFS= read -r file; do
    floor=$(dirname "$file")
    if [ -z "${level[$floor]+x}" ]; then
        echo "layering: $file: the folder $floor is not one of the floors (add it to .ci/check_layering.sh)"
        status=1
        continue
    fi
    own=${level[$floor]}
    while IFS= read -r line; do
        quoted=$(printf '%s' "$line" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p')
        angled=$(printf '%s' "$line" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p')
        if [ -n "$angled" ]; then
            if [[ "$floor" != host && "$floor" != host/* ]] && printf '%s' "$angled" | grep -Eq "$os_pattern"; then
                breach "$file" "<$angled>" "only host/ uses the operating system"
            fi
            # The C++ standard library's headers have no extension and no folder.
            if [ "$floor" = util ] && [[ "$angled" == */* || "$angled" == *.* ]]; then
                breach "$file" "<$angled>" "util/ uses only the standard library"
            fi
            continue
        fi
        [ -n "$quoted" ] || continue
        [[ "$quoted" == */* ]] || continue   # a generated header beside the file
        target=$(dirname "$quoted")
        top=${quoted%%/*}
        if [ "$top" = tests ] || [ "$top" = tools ]; then
            breach "$file" "$quoted" "the program does not reach into tests/ or tools/"
        elif [ -z "${level[$target]+x}" ]; then
            breach "$file" "$quoted" "no such floor"
        elif [ "${level[$target]}" -gt "$own" ]; then
            breach "$file" "$quoted" "$target stands above $floor"
        elif [ "$floor" = util ] && [ "$target" != util ]; then
            breach "$file" "$quoted" "util/ uses only the standard library"
        elif [ "$floor" = gfx ] && [ "$target" != gfx ] && [ "$target" != util ] && [ "$target" != device ]; then
            breach "$file" "$quoted" "gfx/ uses only util/ and device/"
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <({ for f in "${floors[@]}"; do [ -d "$f" ] && find "$f" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \); done
           # every source folder of the program must be a floor
           find util device traffic gps flightdata link gfx frame nav setup xpdr fields pages host \
                -mindepth 1 -type d 2>/dev/null | while IFS= read -r d; do
               ls "$d"/*.h "$d"/*.cpp 2>/dev/null | head -n 1
           done; } | sort -u)
[ $status -eq 0 ] && echo "layering: every #include keeps to the floors, each folder including only its own and those below"
exit $status
