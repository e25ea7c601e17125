#!/bin/bash
# The real game in a real window, under Xvfb with no window manager, driven by real X key events:
#   - the window is titled "Tessarun", has the game's icon and its interior is 1920 x 1080;
#   - the screen shows the title picture, and the title music is played (SDL's disk audio driver
#     writes what is played to a file);
#   - without focus the game stands still, music paused and no CPU used; with focus back it goes on;
#   - Enter starts play; Escape held through the Escape check ends the game with status 0;
#   - in a second run, closing the window ends the game with status 0 within a second;
#   - with no display at all, the game says so on stderr and ends with status 1;
#   - started from a folder without the game's files, it uses the files beside the executable;
#   - started from a level maker's folder with only map.csv and collision.csv, it plays that
#     level with the pictures beside the executable, started with the keypad's Enter.
#
# Usage: tests/e2e/window_test.sh BUILD_DIR SOURCE_DIR
#   BUILD_DIR holds tessarun and tests/sdl/tessarun_close_window; SOURCE_DIR holds the game's
#   files (img/, sound/, map.csv, collision.csv).
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
NeedTools Xvfb xdotool xwininfo import compare od

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb


echo "== first run: title, music, keys"
StartGame 1
read -r width height < <(xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[[ $(xdotool getwindowname "$WINDOW") == Tessarun ]] || Fail "window title is '$(xdotool getwindowname "$WINDOW")'"
[[ $width == 1920 && $height == 1080 ]] || Fail "window interior is ${width}x$height, not 1920x1080"
echo "ok: window 'Tessarun', interior ${width}x$height"
icon=$(xprop -id "$WINDOW" _NET_WM_ICON | head -c 200)
[[ $icon == *"Icon (64 x 64)"* ]] || Fail "the window has no 64 x 64 icon: $icon"
echo "ok: the window shows the game's 64 x 64 icon"

sleep 1.5
title_difference=$(Difference "$GAME_FOLDER/img/start.png")
awk -v d="$title_difference" 'BEGIN { exit !(d < 0.02) }' ||
  Fail "the screen does not show img/start.png (RMSE $title_difference)"
echo "ok: the title picture is shown (RMSE $title_difference)"

[[ -s $AUDIO ]] || Fail "no audio was written to $AUDIO"
loudest=$(Loudest)
(( loudest > 1000 )) || Fail "the audio written is silent (loudest sample $loudest)"
echo "ok: the title music plays (loudest sample $loudest of 32767)"

# Focus taken away (to the root window, as no window manager is there): the game stands still,
# its music paused, using no CPU; focus given back: the music goes on.
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
sleep 0.4
paused_from=$(AudioBytes)
ticks_before=$(CpuTicks)
sleep 1
ticks=$(($(CpuTicks) - ticks_before))
paused_to=$(AudioBytes)
(( ticks <= 10 )) || Fail "while not focused the game used $ticks ticks of CPU in a second"
paused_loudest=$(Loudest "$paused_from" "$paused_to")
(( paused_loudest < 100 )) || Fail "the music went on while the window had no focus (loudest $paused_loudest)"
echo "ok: without focus the game stands still: music paused, $ticks CPU ticks in 1 s"
xdotool windowfocus "$WINDOW"
sleep 0.5
resumed_loudest=$(Loudest "$paused_to")
(( resumed_loudest > 1000 )) || Fail "the music did not go on with focus back (loudest $resumed_loudest)"
echo "ok: with focus back the music goes on (loudest sample $resumed_loudest)"

Hold Return 0.3
sleep 0.5
play_difference=$(Difference "$GAME_FOLDER/img/start.png")
awk -v d="$play_difference" 'BEGIN { exit !(d > 0.05) }' ||
  Fail "Enter did not start play: the title picture is still shown (RMSE $play_difference)"
kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended after Enter"
echo "ok: Enter starts play (screen differs from the title, RMSE $play_difference)"

# Escape ends play at once; held through the 900 ms to the Escape check, it ends the game.
xdotool keydown Escape
WaitForEnd 4
xdotool keyup Escape
[[ $STATUS -eq 0 ]] || Fail "after Escape the game ended with status $STATUS"
echo "ok: Escape held through the check ends the game with status 0 (${ELAPSED} ms)"

echo "== second run: closing the window"
StartGame 2
sleep 1
"$closer" "$WINDOW" || Fail "could not ask the window to close"
WaitForEnd 1
[[ $STATUS -eq 0 ]] || Fail "after closing the window the game ended with status $STATUS"
echo "ok: closing the window ends the game with status 0 in ${ELAPSED} ms"

echo "== third run: no display"
message=$(cd "$GAME_FOLDER" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
  timeout 10 "$game" 2>&1 >/dev/null)
status=$?
[[ $status -eq 1 ]] || Fail "without a display the game ended with status $status, not 1"
grep -q 'cannot start: no display' <<<"$message" || Fail "without a display the game said: $message"
echo "ok: without a display the game says why and ends with status 1"

echo "== fourth run: started from a folder without the game's files"
# Players start games from file managers and shortcuts: the game then finds its files beside
# the executable, where the build puts a copy of them.
[[ -f $(dirname "$game")/map.csv ]] || Fail "the build put no map.csv beside $game"
elsewhere=$(mktemp -d)
StartGame 4 "$elsewhere"
sleep 1.5
elsewhere_difference=$(Difference "$GAME_FOLDER/img/start.png")
"$closer" "$WINDOW"
WaitForEnd 2
rm -rf "$elsewhere"
awk -v d="$elsewhere_difference" 'BEGIN { exit !(d < 0.02) }' ||
  Fail "started elsewhere, the game does not show its title (RMSE $elsewhere_difference)"
echo "ok: started elsewhere, the game runs from its own folder and shows its title"

echo "== fifth run: a level maker's folder with only the level files"
# A level of open air: the hero falls out of it at once, which the right arrow's step notices,
# and the Lose screen shows with the picture beside the executable.
maker=$(mktemp -d)
row=$(printf '0,%.0s' $(seq 143))0
for file in map.csv collision.csv; do
  for line in $(seq 27); do echo "$row"; done > "$maker/$file"
done
StartGame 5 "$maker"
sleep 1
maker_title=$(Difference "$GAME_FOLDER/img/start.png")
# The keypad's Enter starts a game as Enter does.
Hold KP_Enter 0.3
Hold Right 1
sleep 0.5
maker_lose=$(Difference "$GAME_FOLDER/img/loose.png")
"$closer" "$WINDOW"
WaitForEnd 2
rm -rf "$maker"
awk -v d="$maker_title" 'BEGIN { exit !(d < 0.02) }' ||
  Fail "in a level maker's folder the game does not show its title (RMSE $maker_title)"
awk -v d="$maker_lose" 'BEGIN { exit !(d < 0.05) }' ||
  Fail "the level maker's open level did not lead to the Lose screen (RMSE $maker_lose)"
echo "ok: a level maker's folder plays its own level with the game's pictures (title RMSE $maker_title, Lose RMSE $maker_lose)"

echo "window test passed"
