#!/usr/bin/env bash
# Checks the #include lines of the instrument against the layering rules:
# data flows up, drawing never flows down, and only host/ talks to the
# operating system. Prints every breach and exits 1 when there is one.
set -u
cd "$(dirname "$0")/.."
status=0
breach() { echo "layering: $1: includes $2 ($3)"; status=1; }

# Operating-system and window-system headers: host/ only.
os_pattern='^(SDL|SDL2/|sys/|netinet/|arpa/|unistd\.h|fcntl\.h|poll\.h|netdb\.h|pthread\.h|windows\.h|winsock)'
# Modules that decode, store or compute: never any drawing.
data_modules='^(device|link|gps|flightdata)/|^nav/traffic_store\.|^pages/demo_data\.|^pages/alerts\.'

instrument_dirs="util device gfx pages nav fields flightdata setup link gps xpdr"
for dir in $instrument_dirs host; do
    [ -d "$dir" ] || continue
    while IFS= read -r file; do
        while IFS= read -r inc; do
            quoted=$(printf '%s' "$inc" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p')
            angled=$(printf '%s' "$inc" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p')
            header="$quoted$angled"
            [ -n "$header" ] || continue
            if [ "$dir" != host ] && printf '%s' "$header" | grep -Eq "$os_pattern"; then
                breach "$file" "$header" "only host/ uses the operating system"
            fi
            [ -n "$quoted" ] || continue
            top=${quoted%%/*}
            case "$dir" in
                util) [[ "$quoted" == util/* ]] || breach "$file" "$quoted" "util/ uses only the standard library" ;;
                gfx) [[ "$top" =~ ^(gfx|util|device)$ ]] || [[ "$quoted" != */* ]] ||
                         breach "$file" "$quoted" "gfx/ uses only util/ and device/" ;;
            esac
            if [ "$dir" != host ] && [[ "$top" == host || "$top" == tests || "$top" == tools ]]; then
                breach "$file" "$quoted" "the instrument does not reach up into the host, tests or tools"
            fi
            if printf '%s' "$file" | grep -Eq "$data_modules" && [[ "$top" == gfx ]]; then
                breach "$file" "$quoted" "data modules never draw"
            fi
            if printf '%s' "$file" | grep -Eq "$data_modules" && [[ "$quoted" =~ ^pages/ ]] &&
               ! [[ "$quoted" =~ ^pages/(demo_data|alerts)\.h$ ]]; then
                breach "$file" "$quoted" "data modules do not know pages"
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
    done < <(find "$dir" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/platform/*' | sort)
done
[ $status -eq 0 ] && echo "layering: all #include lines keep to the rules"
exit $status
