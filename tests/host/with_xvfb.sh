#!/usr/bin/env bash
# Runs a command inside a virtual X server of its own and stops the server
# afterwards; the command's exit code is this script's.
# usage: with_xvfb.sh SCREEN COMMAND [ARGS...]   (SCREEN as WxHxDEPTH)
#
# The server picks a free display number itself (-displayfd) and says which
# once it accepts connections, so runs side by side on one machine never
# race for a number, as a search for a free one by lock files does.
set -u
screen=$1; shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/zr40sim-xvfb.XXXXXX") || exit 1
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
stop_server() {
    kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap stop_server EXIT
trap "exit 143" TERM INT
# The number arrives once the server is up; a server that cannot start
# closes the pipe without one. Generous for a loaded machine.
display=""
read -r -t 60 display <"$dir/display"
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    echo "with_xvfb: the virtual X server did not start: $(cat "$dir/xvfb.log")" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
