#!/usr/bin/env bash
# Regenerates gfx/font_data.cpp from the open fonts of Debian's fonts-b612 and
# fonts-dseg with the FreeType program in tools/fontgen (./dev fonts).
set -euo pipefail
cd "$(dirname "$0")/.."
B612=/usr/share/fonts/opentype/b612/B612-Bold.otf
DSEG7=/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf
DSEG14=/usr/share/fonts/truetype/dseg/DSEG14Classic-Bold.ttf
for f in "$B612" "$DSEG7" "$DSEG14"; do
    [ -f "$f" ] || { echo "gen_fonts: $f missing (apt-get install fonts-b612 fonts-dseg)" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -Wall -Wextra tools/fontgen/fontgen.cpp -o "$out/fontgen" $(pkg-config --cflags --libs freetype2)
"$out/fontgen" "$B612" "$DSEG7" "$DSEG14" gfx/font_data.cpp
echo "gen_fonts: wrote gfx/font_data.cpp" >&2
