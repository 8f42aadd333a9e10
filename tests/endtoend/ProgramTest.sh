#!/usr/bin/env bash
# Starts the program on the sample game under the current X display and
# checks its window, single instance, settings channel, Esc and the refusal
# of a folder without System/System.xml. Usage: ProgramTest.sh VORN2 SETTINGS GAME
set -u
vorn2=$1
settings=$2
game=$3
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# No game folder: both message texts on stderr and a failure status.
mkdir "$work/empty"
# Without a display the boxes cannot wait for a click; stderr still has them.
(cd "$work/empty" && env -u DISPLAY timeout 10 "$vorn2" 2>"$work/missing.err")
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "missing System.xml exited with $status"
grep -q "システムファイルが見つかりません" "$work/missing.err" || fail "first text missing: $(cat "$work/missing.err")"
grep -q "ファイルが正常に展開されていない可能性があります" "$work/missing.err" || fail "second text missing"

"$settings" --game "$game" scale 2 2>/dev/null && fail "sender found a game before one runs"

(cd "$game" && exec "$vorn2") &
first=$!
find_window() {
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$first" --name "Vorn2" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
find_window || fail "no window"
info=$(xwininfo -id "$window")
echo "$info" | grep -q "Width: 640" || fail "width: $info"
echo "$info" | grep -q "Height: 480" || fail "height: $info"
echo "$info" | grep -q "星降りの谷" || fail "title: $info"

# A second copy exits at once with 0 and leaves the first running.
(cd "$game" && timeout 10 "$vorn2")
status=$?
[ $status -eq 0 ] || fail "second copy exited with $status"
kill -0 "$first" || fail "first copy gone"

# The settings channel reaches the running game.
for args in "scale 1.5" "bgm -2000" "sound -500" "adjust 0.5" "front 1"; do
  "$settings" --game "$game" $args || fail "settings $args not delivered"
done
# A value that is not a number reaches the game, which refuses it and runs on.
"$settings" --game "$game" scale nan || fail "settings scale nan not delivered"
kill -0 "$first" || fail "first copy gone after settings"

# Idle share of one core while running (frames every 20 ms, waiting between).
ticks() { awk '{print $14 + $15}' "/proc/$first/stat"; }
before=$(ticks); sleep 3; after=$(ticks)
hz=$(getconf CLK_TCK)
echo "cpu share over 3 s: $(( (after - before) * 100 / (3 * hz) ))%"

find_window || fail "window gone"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" Escape
for _ in $(seq 100); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "Esc did not end the program"
wait "$first"
status=$?
first=
[ $status -eq 0 ] || fail "Esc exit status $status"
echo "ok"
