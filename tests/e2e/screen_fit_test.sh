#!/bin/bash
# The game on the screens players have, under Xvfb with a real window manager (openbox), driven
# by real X key events:
#   - on a 1366 x 768 laptop screen the window, title bar and borders included, lies inside the
#     screen, and shows the whole title picture scaled to the window (compared with the picture
#     resized by ImageMagick);
#   - F11 makes it fullscreen and back, and so does Alt+Enter, whose Enter does not start a game:
#     the title stays; each time the whole picture is shown, black bars around it;
#   - resized to 1000 x 700 the window shows the whole picture between black bars;
#   - Enter starts play and Escape held ends the game with status 0;
#   - on a 1920 x 1080 desktop with a window manager, and with a 30 px panel too, the window and
#     its title bar fit the screen;
#   - --window 1000x700 opens that interior and --fullscreen fills the screen; an option the game
#     does not know ends it with status 2 and one line on stderr, no window opened.
# (tests/e2e/window_test.sh checks that without a window manager the window is 1920 x 1080.)
#
# Usage: tests/e2e/screen_fit_test.sh BUILD_DIR SOURCE_DIR
#   BUILD_DIR holds tessarun and tests/sdl/tessarun_close_window and tessarun_fake_panel;
#   SOURCE_DIR holds the game's
#   files (img/, sound/, map.csv, collision.csv).
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
panel=$build/tests/sdl/tessarun_fake_panel
[[ -x $panel ]] || Fail "no tessarun_fake_panel at $panel"
NeedTools Xvfb openbox xdotool xwininfo xprop import compare convert

trap 'CleanUp; [[ -n ${PANEL_PID:-} ]] && kill "$PANEL_PID" 2>/dev/null' EXIT
MakeGameFolder "$source_dir"

# The largest the picture may differ from the title picture resized by ImageMagick (RMSE, 0 to
# 1): our scaler and ImageMagick's average a little differently; another screen is far off.
readonly SameTitle=0.03

# Waits up to 3 s for the interior to be WIDTHxHEIGHT ($1), then sets the geometry.
WaitForSize() {
  local tries
  for tries in $(seq 60); do
    Geometry
    [[ ${WIDTH}x$HEIGHT == "$1" ]] && return 0
    sleep 0.05
  done
  Fail "the window is ${WIDTH}x$HEIGHT, not $1"
}

# The window with its borders lies inside a screen of $1 x $2.
CheckInsideScreen() {
  Geometry
  local left=$((LEFT - B_LEFT)) top=$((TOP - B_TOP))
  local right=$((LEFT + WIDTH + B_RIGHT)) bottom=$((TOP + HEIGHT + B_BOTTOM))
  ((left >= 0 && top >= 0 && right <= $1 && bottom <= $2)) ||
    Fail "the window with its borders spans ($left,$top)-($right,$bottom), off a $1x$2 screen"
  echo "ok: the window (interior ${WIDTH}x$HEIGHT at $LEFT,$TOP, borders $B_LEFT $B_RIGHT" \
    "$B_TOP $B_BOTTOM) lies inside the $1x$2 screen"
}

# The brightest value of any channel in a region WxH+X+Y of the screenshot, 0 to 255.
Brightest() {
  convert "$SHOT" -crop "$1" +repage -depth 8 -format '%[fx:int(255*maxima)]' info:
}

# The window shows the whole title picture in its letterbox and black everywhere else.
CheckWholeTitle() {
  local what=$1
  TitleDifference
  awk -v d="$DIFFERENCE" -v most=$SameTitle 'BEGIN { exit !(d != "" && d < most) }' ||
    Fail "$what: the ${BOX_W}x$BOX_H picture at $BOX_X,$BOX_Y is not the whole title (RMSE $DIFFERENCE)"
  local bars="" region
  ((BOX_Y > 0)) && bars+=" ${WIDTH}x$BOX_Y+0+0 ${WIDTH}x$((HEIGHT - BOX_Y - BOX_H))+0+$((BOX_Y + BOX_H))"
  ((BOX_X > 0)) && bars+=" ${BOX_X}x$HEIGHT+0+0 $((WIDTH - BOX_X - BOX_W))x$HEIGHT+$((BOX_X + BOX_W))+0"
  for region in $bars; do
    [[ $region == 0x* || $region == *x0+* ]] && continue
    (($(Brightest "$region") == 0)) || Fail "$what: the bar $region is not black"
  done
  echo "ok: $what: ${WIDTH}x$HEIGHT shows the whole title at ${BOX_W}x$BOX_H+$BOX_X+$BOX_Y" \
    "(RMSE $DIFFERENCE)${bars:+, black bars}"
}

# Closes the window as its close button does; the game ends with status 0.
EndGame() {
  "$closer" "$WINDOW" || Fail "could not ask the window to close"
  WaitForEnd 2
  [[ $STATUS -eq 0 ]] || Fail "closed, the game ended with status $STATUS"
}

ToggleWith() {
  if [[ $1 == F11 ]]; then xdotool key F11; else Hold alt+Return 0.2; fi
}

echo "== a 1366 x 768 laptop screen"
StartXvfb 1366x768
StartWindowManager
StartGame laptop
sleep 1.5
CheckInsideScreen 1366 768
CheckWholeTitle "the window at start"
windowed=${WIDTH}x$HEIGHT

for key in F11 Alt+Enter; do
  ToggleWith "$key"
  WaitForSize 1366x768
  ((LEFT == 0 && TOP == 0)) || Fail "$key: fullscreen, but at $LEFT,$TOP"
  sleep 0.3
  CheckWholeTitle "$key: fullscreen"
  ToggleWith "$key"
  WaitForSize "$windowed"
  sleep 0.3
  CheckWholeTitle "$key again: back in the window"
  CheckInsideScreen 1366 768
done

xdotool windowsize "$WINDOW" 1000 700
WaitForSize 1000x700
sleep 0.3
CheckWholeTitle "resized to 1000 x 700"

Hold Return 0.3
sleep 0.5
TitleDifference
awk -v d="$DIFFERENCE" 'BEGIN { exit !(d > 0.05) }' ||
  Fail "Enter did not start play: the title is still shown (RMSE $DIFFERENCE)"
echo "ok: Enter starts play (RMSE $DIFFERENCE from the title)"
xdotool keydown Escape
WaitForEnd 4
xdotool keyup Escape
[[ $STATUS -eq 0 ]] || Fail "after Escape the game ended with status $STATUS"
echo "ok: Escape held ends the game with status 0"
kill "$WM_PID" "$XVFB_PID" 2>/dev/null
wait "$WM_PID" "$XVFB_PID" 2>/dev/null
WM_PID= XVFB_PID=

echo "== a 1920 x 1080 desktop"
StartXvfb 1920x1080
StartWindowManager
StartGame desktop
sleep 1
CheckInsideScreen 1920 1080
CheckWholeTitle "the window at start"
EndGame

"$panel" 30 &
PANEL_PID=$!
sleep 0.5
StartGame panel
sleep 1
CheckInsideScreen 1920 1050
CheckWholeTitle "the window above a 30 px panel"
EndGame
kill "$PANEL_PID"
PANEL_PID=

echo "== the command line"
GAME_ARGUMENTS=(--window 1000x700)
StartGame asked
WaitForSize 1000x700
sleep 0.5
CheckWholeTitle "--window 1000x700"
EndGame

GAME_ARGUMENTS=(--fullscreen)
StartGame fullscreen
WaitForSize 1920x1080
((LEFT == 0 && TOP == 0)) || Fail "--fullscreen: the window is at $LEFT,$TOP"
sleep 0.5
CheckWholeTitle "--fullscreen"
EndGame
GAME_ARGUMENTS=()

message=$(cd "$GAME_FOLDER" && timeout 10 "$game" --windowed 2>&1 >/dev/null)
status=$?
[[ $status -eq 2 ]] || Fail "an unknown option ended the game with status $status, not 2"
[[ $(wc -l <<<"$message") -eq 1 && $message == *"'--windowed'"* ]] ||
  Fail "an unknown option gave: $message"
[[ -z $(xdotool search --name '^Tessarun$' 2>/dev/null) ]] || Fail "an unknown option opened a window"
echo "ok: an unknown option: status 2, one line naming it, no window"

echo "screen fit test passed"
