#!/usr/bin/env bash
# Renders the instrument's artwork from its SVG sources into the committed PNGs:
#   assets/bezel.svg        -> assets/bezel.png         480x625, 8-bit RGB
#   assets/display_mask.svg -> assets/display_mask.png  320x240, 8-bit RGB, black/white only
#   assets/sprites/NN_*.svg -> assets/sprites/NN_*.png  the 68 sprites, in table order
#   assets/heading/*.svg    -> nav/heading_art.cpp      the heading displays' 4-bit pictures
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

# ---- sprites -----------------------------------------------------------------
# Kind of each sprite's PNG (by number); anything not listed is 8-bit RGBA.
#   rgb    8-bit RGB, opaque (flattened on black)     rgb16  the same, 16 bits a channel
#   rgba16 RGBA, 16 bits a channel                    ga     8-bit grey with alpha
#   grey   8-bit grey, opaque                         grey1  1-bit grey, opaque
#   pal    palette with tRNS (one ink plus coverage, or few colours)
#   palop  palette, opaque
# A "+g" keeps the gAMA and sRGB chunks; all other files carry no gamma
# chunk. Both mean a gamma of 0.45455, so the decoder leaves values as drawn.
declare -A KIND=(
    [01]=rgba+g [14]=ga [15]=pal [16]=pal [17]=pal
    [22]=ga [23]=ga [24]=ga [25]=ga [26]=ga
    [27]=rgb [28]=pal [29]=rgb16 [30]=ga [32]=ga [37]=ga [38]=ga [59]=ga
    [40]=rgb+g [42]=pal [49]=rgba16 [56]=grey1 [57]=rgb [58]=pal [60]=pal
    [61]=palop [65]=grey [66]=pal
)

write_png() {  # kind, rendered RGBA, output
    local kind=${1%+g} src=$2 out=$3 chunks=("${STRIP[@]}")
    [ "$1" != "$kind" ] && chunks=(-define png:exclude-chunks=date,time,tEXt,zTXt,iTXt,bKGD,cHRM,iCCP)
    case $kind in
        rgba)   convert "$src" "${chunks[@]}" -define png:color-type=6 -define png:bit-depth=8 "$out"; expect_kind "$out" 6/8 ;;
        rgba16) convert "$src" -depth 16 "${chunks[@]}" -define png:color-type=6 -define png:bit-depth=16 "$out"; expect_kind "$out" 6/16 ;;
        rgb)    convert "$src" -background black -flatten -alpha off "${chunks[@]}" -define png:color-type=2 -define png:bit-depth=8 "$out"; expect_kind "$out" 2/8 ;;
        rgb16)  convert "$src" -background black -flatten -alpha off -depth 16 "${chunks[@]}" -define png:color-type=2 -define png:bit-depth=16 "$out"; expect_kind "$out" 2/16 ;;
        ga)     convert "$src" -colorspace gray "${chunks[@]}" -define png:color-type=4 -define png:bit-depth=8 "$out"; expect_kind "$out" 4/8 ;;
        grey)   convert "$src" -background black -flatten -alpha off -colorspace gray "${chunks[@]}" -define png:color-type=0 -define png:bit-depth=8 "$out"; expect_kind "$out" 0/8 ;;
        grey1)  convert "$src" -background black -flatten -alpha off -colorspace gray -threshold 50% "${chunks[@]}" -define png:color-type=0 -define png:bit-depth=1 "$out"; expect_kind "$out" 0/1 ;;
        # PNG8 would keep only on/off transparency: with no more than 256
        # colours the writer itself chooses a palette with a full tRNS.
        pal)    convert "$src" "${chunks[@]}" -define png:bit-depth=8 "$out"; expect_kind "$out" 3/8 ;;
        palop)  convert "$src" -background black -flatten -alpha off "${chunks[@]}" -define png:bit-depth=8 "$out"; expect_kind "$out" 3/8 ;;
        *) echo "gen_sprites: unknown kind $kind" >&2; exit 1 ;;
    esac
}

count=0
for svg in assets/sprites/[0-9][0-9]_*.svg; do
    base=${svg%.svg}
    n=$(basename "$base"); n=${n%%_*}
    rsvg-convert "$svg" -o "$TMP/s.png"
    write_png "${KIND[$n]:-rgba}" "$TMP/s.png" "$base.png"
    count=$((count + 1))
done
[ "$count" -eq 68 ] || { echo "gen_sprites: $count sprites, the table has 68" >&2; exit 1; }
echo "gen_sprites: $count sprites"

# ---- the heading displays' 4-bit pictures ------------------------------------
tools/gen_heading_art.sh
