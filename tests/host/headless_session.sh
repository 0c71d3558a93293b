#!/usr/bin/env bash
# The headless runner end to end: identical frames for identical input in
# --fast runs, scripted clicks reaching the instrument (a knob push ends the
# start-up screen), and clear errors for bad options.
# usage: headless_session.sh ZR40SIM OUTDIR
set -u
sim=$1 out=$2
mkdir -p "$out"
fail() { echo "headless test: $*" >&2; exit 1; }
port=$(( 20000 + ($$ * 7) % 30000 ))
run() { "$sim" --headless --fast --no-dialogs --link-port "$port" --link-peer 127.0.0.1:$((port + 1)) "$@"; }

run --seconds 2 --display-shot "$out/a.png" --screenshot "$out/aw.png" 2>"$out/a.err" || fail "plain run failed: $(cat "$out/a.err")"
run --seconds 2 --display-shot "$out/b.png" 2>/dev/null || fail "second run failed"
cmp -s "$out/a.png" "$out/b.png" || fail "two identical --fast runs gave different frames"
[ "$(identify -format '%wx%h' "$out/aw.png")" = "480x625" ] || fail "window image is not 480x625"
[ "$(identify -format '%wx%h' "$out/a.png")" = "320x240" ] || fail "display frame is not 320x240"

# A knob push at 1.0 s ends the start-up screen: the frame at 2 s differs.
printf '# knob push\n1.00 down 232 422\n1.10 up 232 422\n' > "$out/knob.txt"
run --seconds 2 --input "$out/knob.txt" --display-shot "$out/c.png" 2>/dev/null || fail "scripted run failed"
cmp -s "$out/a.png" "$out/c.png" && fail "the scripted knob push changed nothing"

# Errors are reported, with a non-zero exit code.
printf '1.0 press 1 2\n' > "$out/bad.txt"
run --seconds 1 --input "$out/bad.txt" 2>"$out/bad.err" && fail "a bad input script was accepted"
grep -q "line 1" "$out/bad.err" || fail "the bad script's line is not named: $(cat "$out/bad.err")"
"$sim" --bogus 2>"$out/usage.err" && fail "an unknown option was accepted"
grep -q "usage:" "$out/usage.err" || fail "no usage text for an unknown option"
echo "headless test: deterministic frames, scripted input, clear errors"
