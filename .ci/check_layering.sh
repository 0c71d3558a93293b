#!/usr/bin/env bash
# Checks the #include lines of the instrument against the layering rules,
# stated per folder: data flows up, drawing never flows down.
#   data folders     util device traffic gps flightdata link: decode, store,
#                    compute; never include a display folder or the host
#   display folders  gfx fields nav setup xpdr pages: draw; may include every
#                    data folder and each other, never the host
#   util/            only util/ and the standard library
#   gfx/             only gfx/, util/ and device/
#   host/            on top: may include everything; the only folder that
#                    uses operating-system or window-system headers
# Nothing includes tests/ or tools/. Prints every breach, exits 1 on any.
set -u
cd "$(dirname "$0")/.."

data_folders="util device traffic gps flightdata link"
display_folders="gfx fields nav setup xpdr pages"
# Operating-system and window-system headers.
os_pattern='^(SDL|SDL2/|X11/|sys/|netinet/|arpa/|unistd\.h|fcntl\.h|poll\.h|netdb\.h|termios\.h|pthread\.h|signal\.h|dirent\.h|windows\.h|winsock)'

is_in() { case " $2 " in *" $1 "*) return 0 ;; esac; return 1; }

status=0
breach() { echo "layering: $1: includes $2 ($3)"; status=1; }

for dir in $data_folders $display_folders host; do
    [ -d "$dir" ] || continue
    while IFS= read -r file; do
        while IFS= read -r line; do
            quoted=$(printf '%s' "$line" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p')
            angled=$(printf '%s' "$line" | sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p')
            if [ -n "$angled" ]; then
                if [ "$dir" != host ] && printf '%s' "$angled" | grep -Eq "$os_pattern"; then
                    breach "$file" "<$angled>" "only host/ uses the operating system"
                fi
                # The C++ standard library's headers have no extension and no folder.
                if [ "$dir" = util ] && [[ "$angled" == */* || "$angled" == *.* ]]; then
                    breach "$file" "<$angled>" "util/ uses only the standard library"
                fi
                continue
            fi
            [ -n "$quoted" ] || continue
            [[ "$quoted" == */* ]] || continue   # a generated header beside the file
            top=${quoted%%/*}
            [ "$top" = "$dir" ] && continue
            if [ "$top" = tests ] || [ "$top" = tools ]; then
                breach "$file" "$quoted" "the program does not reach into tests/ or tools/"
            elif [ "$dir" = host ]; then
                :
            elif [ "$top" = host ]; then
                breach "$file" "$quoted" "only the host is on top; nothing below includes it"
            elif [ "$dir" = util ]; then
                breach "$file" "$quoted" "util/ uses only the standard library"
            elif [ "$dir" = gfx ] && [ "$top" != util ] && [ "$top" != device ]; then
                breach "$file" "$quoted" "gfx/ uses only util/ and device/"
            elif is_in "$dir" "$data_folders" && is_in "$top" "$display_folders"; then
                breach "$file" "$quoted" "data folders never include a display folder"
            elif ! is_in "$top" "$data_folders $display_folders"; then
                breach "$file" "$quoted" "no such instrument folder"
            fi
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
    done < <(find "$dir" \( -name '*.h' -o -name '*.cpp' \) | sort)
done
[ $status -eq 0 ] && echo "layering: all #include lines keep to the rules"
exit $status
