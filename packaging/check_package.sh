#!/usr/bin/env bash
# Checks a built zr40sim Debian package as a user would meet it: lintian clean
# (no error, no warning), dependencies found, the programs run from the
# unpacked package, the desktop entry valid and its program and icons there,
# the manual pages render cleanly and name every option of --help, and the
# copyright file carries both licences.
# usage: check_package.sh zr40sim_<version>_amd64.deb   (run by ./dev package)
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: check_package.sh PACKAGE.deb (exactly one)" >&2; exit 2; }
deb=$1
fail() { echo "package check: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "zr40sim_${version}_amd64.deb" ] || fail "$(basename "$deb") does not name version $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2 libpng16; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

# lintian: any error or warning fails; the informational notes are shown.
lintian_ok=1
lintian_out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || lintian_ok=0
printf '%s\n' "$lintian_out" | grep -v -e 'running with root privileges' -e '^$' || true
[ $lintian_ok -eq 1 ] || fail "lintian reports errors or warnings (above)"

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
bin=$root/usr/bin

# The programs run from the package and name its version.
[ "$("$bin/zr40sim" --version | head -n 1)" = "zr40sim $version" ] || fail "zr40sim --version does not say $version"
[ "$("$bin/zrlink-sim" --version | head -n 1)" = "zrlink-sim $version" ] || fail "zrlink-sim --version does not say $version"
. "$(dirname "${BASH_SOURCE[0]}")/../tools/free_ports.sh"
port=$(free_udp_ports 2) || fail "no free UDP ports"
"$bin/zr40sim" --headless --fast --seconds 2 --no-dialogs --link-port "$port" --link-peer "127.0.0.1:$((port + 1))" \
    --display-shot "$scratch/frame.png" 2>"$scratch/run.err" || fail "headless run failed: $(cat "$scratch/run.err")"
[ -s "$scratch/frame.png" ] || fail "the headless run wrote no frame"

# The desktop entry, the program it starts and its icon in every size.
desktop=$root/usr/share/applications/zr40sim.desktop
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which the package lacks"
icons=$root/usr/share/icons/hicolor
svg=$icons/scalable/apps/$icon_name.svg
[ -s "$svg" ] || fail "no scalable icon $icon_name.svg"
# Desktops tell an SVG from other XML by "<svg" within its first bytes.
head -c 256 "$svg" | grep -q '<svg' || fail "$icon_name.svg does not start its <svg> element early enough to be known as SVG"
for size in 48 128 256; do
    png=$icons/${size}x$size/apps/$icon_name.png
    [ -f "$png" ] || fail "no ${size}px icon"
    dims=$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    [ "$dims" = "$size $size" ] || fail "the ${size}px icon is $dims"
done

# Manual pages: render without a warning and list every option the program's
# --help names.
for prog in zr40sim zrlink-sim; do
    page=$root/usr/share/man/man1/$prog.1.gz
    [ -f "$page" ] || fail "no manual page for $prog"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$scratch/$prog.txt") || true
    [ -z "$warnings" ] || fail "$prog(1) renders with warnings: $warnings"
    for opt in $("$bin/$prog" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -q -- "$opt" "$scratch/$prog.txt" || fail "$prog(1) lacks $opt"
    done
done

copyright=$root/usr/share/doc/zr40sim/copyright
grep -q '^License: Expat' "$copyright" && grep -q '^License: OFL-1.1' "$copyright" ||
    fail "the copyright file lacks the MIT or the OFL licence"

echo "package check: $(basename "$deb") is lintian clean, runs unpacked, and its desktop entry, icons and manual pages are complete"
