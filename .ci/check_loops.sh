#!/usr/bin/env bash
# Looks for loops of modules in the program: a module is a .h/.cpp pair, and
# every quoted #include in either file is an edge to the module it names. No
# two modules may include each other, directly or round a ring, so the graph
# must sort (tsort reports every loop it has to break). Prints each loop,
# exits 1 when there is one.
# usage: .ci/check_loops.sh [-q]   (-q: only the count)
set -u
cd "$(dirname "$0")/.."
folders="util device traffic gps flightdata link gfx frame nav setup xpdr fields pages host"
quiet=${1:-}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for dir in $folders; do
    [ -d "$dir" ] || continue
    find "$dir" \( -name '*.h' -o -name '*.cpp' \)
done | sort | while IFS= read -r file; do
    module=${file%.*}
    echo "$module $module"   # every module is a node, even one with no edges
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while IFS= read -r inc; do
        target=${inc%.*}
        [ "$target" = "$module" ] && continue
        [ -f "$target.h" ] || [ -f "$target.cpp" ] || continue   # generated or outside the program
        echo "$module $target"
    done
done | sort -u >"$edges"

# GNU tsort names the members of each loop it breaks on stderr:
#   tsort: FILE: input contains a loop:
#   tsort: a
#   tsort: b
report=$(tsort "$edges" 2>&1 >/dev/null)
loops=$(printf '%s\n' "$report" | grep -c 'input contains a loop' || true)
modules=$(cut -d' ' -f1 "$edges" | sort -u | wc -l)
if [ "$loops" -gt 0 ]; then
    if [ "$quiet" != -q ]; then
        printf '%s\n' "$report" | awk '
            /input contains a loop/ { if (ring != "") print "loops: " ring " -> (back)"; ring = ""; next }
            { sub(/^tsort: /, ""); ring = ring == "" ? $0 : ring " -> " $0 }
            END { if (ring != "") print "loops: " ring " -> (back)" }'
    fi
    echo "loops: $loops loop(s) among $modules modules"
    exit 1
fi
echo "loops: none among $modules modules"
