#!/usr/bin/env bash
# "DEMO MODE" as it holds for a run is one function, demo_mode_in_force
# (flightdata/demo_data): a flight simulator turns the demonstration off for
# the run without changing the stored setting. Only the store, that function,
# the page manager's demonstration reset (which keeps the stored value) and
# the installer's item table (whose DEMO MODE item edits the setting) may
# name PARAM_DEMO_MODE itself; the menu's own code asks the function too.
# Prints every other reader and exits 1 when there is one.
set -u
cd "$(dirname "$0")/.."
allowed='^(device/param_store\.(h|cpp)|flightdata/demo_data\.cpp|pages/page_manager\.cpp|setup/installer_items\.cpp)$'
status=0
for dir in util device traffic gps flightdata link gfx frame nav setup xpdr fields pages host; do
    [ -d "$dir" ] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        printf '%s' "$file" | grep -Eq "$allowed" && continue
        echo "demo mode: $hit: ask demo_mode_in_force() instead"
        status=1
    done < <(grep -rn --include='*.cpp' --include='*.h' 'PARAM_DEMO_MODE' "$dir")
done
[ $status -eq 0 ] && echo "demo mode: every reader asks demo_mode_in_force"
exit $status
