#!/usr/bin/env bash
# A short monkey on the bezel: zr40-monkey's seeded random input (taps,
# holds, both buttons, bursts of turns, the wheel and the keys, errands into
# the menus and their procedures) through the headless runner for 40
# simulated seconds on the attitude page, the transponder's control head and
# the traffic page. Each run must end cleanly with nothing on stderr (the
# sanitizer build reports there), and one of them, run twice, must give the
# same frames. tools/monkey_run.sh is the long form.
# usage: monkey_session.sh ZR40SIM ZR40_MONKEY OUTDIR
set -u
sim=$1 monkey=$2 out=$3
mkdir -p "$out"
fail() { echo "monkey test: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/free_ports.sh"
base=$(free_udp_ports 12) || exit 1  # four for each of the three runs

# name | seed | zr40sim options | zr40-monkey options
runs='
attitude     | 11 |                                   | --errands 20
control-head | 12 | --param 7=1 --param 2=3 --param 30=1 |
traffic      | 13 | --param 12=4 --param 6=0 --param 29=2 |
'
pids=() names=() n=0
while IFS='|' read -r name seed opts hand; do
    name=$(echo $name) seed=$(echo $seed)
    [ -n "$name" ] || continue
    read -r -a extra <<<"$opts"
    read -r -a hand_opts <<<"$hand"
    "$monkey" --seed "$seed" --seconds 40 "${hand_opts[@]}" >"$out/$name.txt" || fail "zr40-monkey failed"
    port=$((base + 4 * n))
    for pass in 1 2; do
        [ "$pass" = 2 ] && [ "$name" != attitude ] && continue
        timeout 120 "$sim" --headless --fast --no-dialogs --seconds 40 --link-port "$((port + pass - 1))" \
            --link-peer "127.0.0.1:$((port + 3))" --input "$out/$name.txt" --frame-hash "${extra[@]}" \
            >"$out/$name.$pass.hash" 2>"$out/$name.$pass.err" &
        pids+=($!) names+=("$name.$pass")
    done
    n=$((n + 1))
done <<<"$runs"

for i in "${!pids[@]}"; do
    wait "${pids[$i]}"
    rc=$?
    name=${names[$i]}
    [ "$rc" -eq 124 ] && fail "$name hung (script $out/${name%.*}.txt)"
    [ "$rc" -eq 0 ] || fail "$name ended with $rc: $(head -30 "$out/$name.err")"
    [ -s "$out/$name.err" ] && fail "$name said on stderr: $(head -30 "$out/$name.err")"
    grep -q '^frame-hash .* frames 2001$' "$out/$name.hash" || fail "$name: $(cat "$out/$name.hash")"
done
cmp -s "$out/attitude.1.hash" "$out/attitude.2.hash" || fail "one script gave two different runs"
echo "monkey test: ${#pids[@]} runs of 40 s clean and repeatable"
