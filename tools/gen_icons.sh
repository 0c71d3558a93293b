#!/usr/bin/env bash
# Renders the application icon from its SVG source into the committed PNGs:
#   assets/icon.svg -> assets/icons/zr40sim_48.png, _128.png, _256.png (8-bit RGBA)
# The SVG itself is installed as the scalable icon.
# Run with ./dev icons (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "gen_icons: rsvg-convert is missing" >&2; exit 1; }
mkdir -p assets/icons
for size in 48 128 256; do
    out=assets/icons/zr40sim_$size.png
    rsvg-convert -w "$size" -h "$size" assets/icon.svg -o "$out.tmp"
    # IHDR width and height, bytes 16 to 23 of the file.
    dims=$(od -An -tu4 --endian=big -j16 -N8 "$out.tmp" | tr -s ' ' | sed 's/^ //')
    [ "$dims" = "$size $size" ] || { rm -f "$out.tmp"; echo "gen_icons: $out is not ${size}x$size" >&2; exit 1; }
    mv "$out.tmp" "$out"
done
echo "gen_icons: assets/icons/zr40sim_48.png, _128.png, _256.png"
