#!/usr/bin/env bash
# Starts the program on the sample game under the current X display and
# checks its window, single instance, settings channel, that it waits
# between frames, Esc, the refusal of a folder without System/System.xml,
# the failed step of a start that cannot finish and odd configured window
# sizes. Usage: ProgramTest.sh VORN2 SETTINGS GAME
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

# The window of the game started last ($first).
find_window() {
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$first" --name "Vorn2" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
# The game listens for settings once its start-up has finished.
wait_listening() {
  for _ in $(seq 300); do
    "$settings" --game "$1" front 1 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# No game folder: both message texts on stderr and a failure status.
mkdir "$work/empty"
# Without a display the boxes cannot wait for a click; stderr still has them.
(cd "$work/empty" && env -u DISPLAY timeout 10 "$vorn2" 2>"$work/missing.err")
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "missing System.xml exited with $status"
grep -q "システムファイルが見つかりません" "$work/missing.err" || fail "first text missing: $(cat "$work/missing.err")"
grep -q "ファイルが正常に展開されていない可能性があります" "$work/missing.err" || fail "second text missing"

# A start that cannot finish names its step and the file it missed.
cp -r "$game" "$work/nowave"
rm "$work/nowave/System/WaveDefine.xml"
(cd "$work/nowave" && timeout 60 "$vorn2" 2>"$work/nowave.err")
status=$?
[ $status -eq 1 ] || fail "missing WaveDefine.xml exited with $status"
grep -q "the sound effects could not start.*missing System/WaveDefine.xml" "$work/nowave.err" ||
  fail "no reason given: $(cat "$work/nowave.err")"

"$settings" --game "$game" scale 2 2>/dev/null && fail "sender found a game before one runs"

# Window sizes that are not positive numbers keep 640 x 480; one larger
# than the screen is cut to it.
screen=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
for sizes in "abc -5:640 480" "100000 0:${screen% *} 480"; do
  configured=${sizes%%:*}
  expected=${sizes#*:}
  odd="$work/odd"
  rm -rf "$odd"
  cp -r "$game" "$odd"
  sed -i "s/width=\"640\" height=\"480\"/width=\"${configured% *}\" height=\"${configured#* }\"/" \
    "$odd/System/config.xml"
  grep -q "width=\"${configured% *}\"" "$odd/System/config.xml" || fail "config.xml not rewritten"
  (cd "$odd" && exec "$vorn2") &
  first=$!
  wait_listening "$odd" || fail "the game on configured size $configured never finished starting"
  find_window || fail "no window for configured size $configured"
  size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  [ "$size" = "$expected" ] || fail "configured $configured gave $size, not $expected"
  kill "$first"
  wait "$first" 2>/dev/null
  first=
done

# The rest runs on the sample's start without the world map: the waiting
# between frames is measured below, and the world land drawn by Mesa's
# software renderer in the sanitizer build would alone take most of a core.
plain="$work/plain"
cp -r "$game" "$plain"
LC_ALL=C sed -i '/<LoadEvent path="Event\/World.xml"\/>/d' "$plain/Event/GameStart.xml"
LC_ALL=C grep -q 'Event/World.xml' "$plain/Event/GameStart.xml" && fail "GameStart.xml not rewritten"
game=$plain

(cd "$game" && exec "$vorn2") &
first=$!
wait_listening "$game" || fail "the game never listened for settings"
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

# With the focus the game draws a frame every 20 ms and waits in between. A
# loop that spun instead would want the processor all the time but for its
# waits on the X server (90% of the time here, running or waiting for its
# turn) and take a whole core where one is free; a loop that waits sleeps
# between its frames (its thread wants the processor 7% of the time here,
# and the game takes 15% of a core with software rendering). Only a machine
# too slow to draw fifty frames a second keeps a waiting loop that busy, and
# a busy machine leaves a game far less than most of a core: the loop has
# failed to wait where both hold.
find_window || fail "window gone"
xdotool windowfocus --sync "$window" 2>/dev/null
[ "$(xdotool getwindowfocus)" = "$window" ] || fail "the window did not get the focus"
# The game's processor time in clock ticks, its frame loop's thread's time
# running and waiting to run in nanoseconds, and the time now in nanoseconds.
ticks() { awk '{print $14 + $15}' "/proc/$first/stat"; }
wanted() {
  local running waiting rest
  read -r running waiting rest <"/proc/$first/task/$first/schedstat"
  echo $((running + waiting))
}
now() { date +%s%N; }
ticks_before=$(ticks); wanted_before=$(wanted); before=$(now)
sleep 3
ticks_after=$(ticks); wanted_after=$(wanted); after=$(now)
share=$(( (ticks_after - ticks_before) * 1000000000 / $(getconf CLK_TCK) * 100 / (after - before) ))
busy=$(( (wanted_after - wanted_before) * 100 / (after - before) ))
echo "the focused game over 3 s: $share% of a core, its frame loop wanting the processor $busy% of the time"
if [ "$share" -ge 60 ] && [ "$busy" -ge 80 ]; then
  fail "the frame loop does not wait: $share% of a core, wanting the processor $busy% of the time"
fi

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
