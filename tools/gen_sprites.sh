#!/usr/bin/env bash
# Renders the instrument's artwork from its SVG sources into the committed PNGs:
#   assets/bezel.svg        -> assets/bezel.png         480x625, 8-bit RGB
#   assets/display_mask.svg -> assets/display_mask.png  320x240, 8-bit RGB, black/white only
#   assets/sprites/NN_*.svg -> assets/sprites/NN_*.png  the 68 sprites, in table order
# Each sprite is written in the PNG kind named in the table below, so that the
# picture decoder meets every kind it has to handle in real data.
# Run with ./dev sprites (needs rsvg-convert from librsvg2-bin and ImageMagick).
set -euo pipefail
cd "$(dirname "$0")/.."

need() { command -v "$1" >/dev/null || { echo "gen_sprites: $1 is missing" >&2; exit 1; }; }
need rsvg-convert
need convert
need identify

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# No time stamps or other chunks that change from run to run.
STRIP=(-strip -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt,bKGD,cHRM,iCCP)

# The PNG colour type and bit depth of a file, as "type/depth".
png_kind() {
    identify -verbose "$1" | awk '/png:IHDR.color-type-orig/ {t=$2} /png:IHDR.bit-depth-orig/ {d=$2} END {print t "/" d}'
}

expect_kind() {  # file, expected type/depth
    local got
    got=$(png_kind "$1")
    [ "$got" = "$2" ] || { echo "gen_sprites: $1 came out as $got, wanted $2" >&2; exit 1; }
}

# ---- bezel and display mask -------------------------------------------------
rsvg-convert assets/bezel.svg -o "$TMP/bezel.png"
convert "$TMP/bezel.png" -background black -flatten -alpha off "${STRIP[@]}" \
    -define png:color-type=2 -define png:bit-depth=8 assets/bezel.png
expect_kind assets/bezel.png 2/8

rsvg-convert assets/display_mask.svg -o "$TMP/mask.png"
convert "$TMP/mask.png" -alpha off -threshold 50% -type TrueColor "${STRIP[@]}" \
    -define png:color-type=2 -define png:bit-depth=8 assets/display_mask.png
expect_kind assets/display_mask.png 2/8

# Wherever the mask lets the display through, the bezel must be pure black:
# the paint path ORs the bezel over the display. Frame (x, y) is window
# (69 + x, 91 + y).
leak=$(convert assets/bezel.png -crop 320x240+69+91 +repage assets/display_mask.png \
       -compose multiply -composite -format '%[max]' info:)
[ "$leak" = "0" ] || { echo "gen_sprites: bezel is not black inside the display mask (max $leak)" >&2; exit 1; }
echo "gen_sprites: bezel.png and display_mask.png"
