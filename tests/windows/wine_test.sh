#!/bin/bash
# The game built for Windows, as a player gets it, under wine on Xvfb, driven by real X key
# events:
#   - the player's folder is unzipped from Tessarun-windows.zip into a folder whose name has a
#     space and Japanese characters, and the game is started from another working directory:
#     it finds its files beside tessarun.exe;
#   - the window is titled "Tessarun" and shows the title picture, the title music plays;
#   - Enter starts play; Escape held through the Escape check ends the game with status 0;
#   - in a second run, the close button (the window manager's request) ends it with status 0;
#   - on a 1366 x 768 screen with a window manager the window fits and shows the whole title,
#     scaled; minimised, the game stands still (no CPU, music paused), restored it goes on;
#   - with map.csv missing, a message box names it and every place looked in; status 1;
#   - --version, an unknown option (status 2), and tessarun-level.exe check in that folder.
#
# Usage: tests/windows/wine_test.sh ZIP LINUX_BUILD_DIR SOURCE_DIR
#   ZIP is build-windows/Tessarun-windows.zip; LINUX_BUILD_DIR holds
#   tests/sdl/tessarun_close_window (it asks a window to close as a close button does).
set -uo pipefail

here=$(dirname "$0")
source "$here/../e2e/xvfb.sh"
source "$here/wine.sh"

[[ $# -eq 3 ]] || { echo "usage: $0 ZIP LINUX_BUILD_DIR SOURCE_DIR" >&2; exit 2; }
zip=$(realpath "$1")
closer=$(realpath "$2")/tests/sdl/tessarun_close_window
source_dir=$(realpath "$3")
[[ -f $zip ]] || Fail "no zip at $zip"
[[ -x $closer ]] || Fail "no tessarun_close_window at $closer"
NeedTools Xvfb openbox xdotool xwininfo xprop import compare convert unzip od wine

trap 'CleanUp; StopWineServer; rm -rf "${PLAYER:-}"' EXIT
PrepareWine

# Unzipped where a player might put it.
PLAYER=$(mktemp -d)
folder="$PLAYER/My Games ゲーム"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder" || Fail "cannot unzip $zip"
GAME_FOLDER=$folder/Tessarun
game=$GAME_FOLDER/tessarun.exe
for file in tessarun.exe tessarun-replay.exe tessarun-level.exe img/start.png sound/titleBgm.mp3 \
            map.csv collision.csv ipag.ttf ipag-licence.txt README.txt; do
  [[ -f $GAME_FOLDER/$file ]] || Fail "the zip has no Tessarun/$file"
done
echo "ok: the zip holds the programs, the game's files, the font and its licence, README.txt"

# The game is started with wine from the player's home, not the game's folder.
GAME_LAUNCHER=(wine)
GAME_START_SECONDS=15
StartWindowsGame() { StartGame "$1" "$PLAYER"; }

# The title picture fills the window's letterbox (scaled by ImageMagick for the comparison).
CheckTitle() {
  local what=$1 tries
  # The first frames come while the pictures are still being decoded: wait for the title.
  for tries in $(seq 40); do
    TitleDifference
    awk -v d="$DIFFERENCE" 'BEGIN { exit !(d != "" && d < 0.03) }' && break
    sleep 0.25
  done
  awk -v d="$DIFFERENCE" 'BEGIN { exit !(d != "" && d < 0.03) }' ||
    Fail "$what: the window does not show the title picture (RMSE $DIFFERENCE)"
  echo "ok: $what: the ${WIDTH}x$HEIGHT window shows the title (RMSE $DIFFERENCE)"
}

# Wine is started with a display from the first: programs started after a wineserver that
# started without one (an earlier test's) cannot open windows.
StopWineServer
StartXvfb 2560x1440
StartWineServer

echo "== the command line and the level tool"
version=$(wine "$game" --version | tr -d '\r')
[[ $version == "tessarun "[0-9]* ]] || Fail "--version printed '$version'"
wine "$game" --no-such-option >/dev/null 2>&1
status=$?
[[ $status -eq 2 ]] || Fail "an unknown option ended the game with status $status, not 2"
(cd "$GAME_FOLDER" && wine tessarun-level.exe check) >/dev/null 2>&1 ||
  Fail "tessarun-level.exe check does not accept the shipped level"
echo "ok: --version says '$version', an unknown option gives status 2, the level checks"

echo "== first run: a 2560 x 1440 screen, the game started from the player's home"
StartWindowsGame 1
[[ $(xdotool getwindowname "$WINDOW") == Tessarun ]] || Fail "window title is '$(xdotool getwindowname "$WINDOW")'"
CheckTitle "2560x1440 screen"
[[ ${WIDTH}x$HEIGHT == 1920x1080 ]] || Fail "the window is ${WIDTH}x$HEIGHT, not 1920x1080"
sleep 1
loudest=$(Loudest)
((loudest > 1000)) || Fail "the title music does not play (loudest sample $loudest)"
echo "ok: the title music plays (loudest sample $loudest of 32767)"

xdotool windowfocus "$WINDOW"
Hold Return 0.3
sleep 0.6
TitleDifference
awk -v d="$DIFFERENCE" 'BEGIN { exit !(d > 0.05) }' ||
  Fail "Enter did not start play: the title is still shown (RMSE $DIFFERENCE)"
echo "ok: Enter starts play (the screen differs from the title, RMSE $DIFFERENCE)"

xdotool keydown Escape
WaitForEnd 10
xdotool keyup Escape
[[ $STATUS -eq 0 ]] || Fail "after Escape the game ended with status $STATUS: $(cat "$GAME_LOG")"
echo "ok: Escape held through the check ends the game with status 0 (${ELAPSED} ms)"

echo "== second run: the close button"
StartWindowsGame 2
CheckTitle "second run"
"$closer" "$WINDOW" || Fail "could not ask the window to close"
WaitForEnd 10
[[ $STATUS -eq 0 ]] || Fail "after the close button the game ended with status $STATUS: $(cat "$GAME_LOG")"
echo "ok: the close button ends the game with status 0 (${ELAPSED} ms)"

echo "== third run: map.csv missing"
# Put aside out of every place the game looks in (the working directory is $PLAYER).
mkdir -p "$PLAYER/aside"
mv "$GAME_FOLDER/map.csv" "$PLAYER/aside/map.csv"
StartWindowsGame 3
box=
for tries in $(seq 100); do
  for id in $(xdotool search --onlyvisible --name '^Tessarun$' 2>/dev/null); do
    width=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
    ((width < 1000)) && box=$id
  done
  [[ -n $box ]] && break
  sleep 0.1
done
[[ -n $box ]] || Fail "no message box: $(cat "$GAME_LOG")"
xdotool key --window "$box" Return
WaitForEnd 10
[[ $STATUS -eq 1 ]] || Fail "with map.csv missing the game ended with status $STATUS, not 1"
grep -qF "map.csv: cannot open it in " "$GAME_LOG" ||
  Fail "the message does not name map.csv: $(cat "$GAME_LOG")"
mv "$PLAYER/aside/map.csv" "$GAME_FOLDER/map.csv"
echo "ok: map.csv missing: a message box, status 1: $(grep -o 'map.csv: cannot open it.*directory' "$GAME_LOG")"

echo "== fourth run: a 1366 x 768 screen, a window manager"
StopWineServer
kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null
StartXvfb 1366x768
StartWindowManager
StartWineServer
StartWindowsGame 4
CheckTitle "1366x768 screen"
((LEFT >= 0 && TOP >= 0 && LEFT + WIDTH <= 1366 && TOP + HEIGHT <= 768)) ||
  Fail "the ${WIDTH}x$HEIGHT window at $LEFT,$TOP is off the 1366x768 screen"
echo "ok: on a 1366x768 screen with a window manager the window fits and shows the whole title"

# Minimised, the game stands still: no CPU, the music paused; restored, it goes on.
xdotool windowminimize "$WINDOW"
sleep 0.5
paused_from=$(AudioBytes)
ticks_before=$(CpuTicks)
sleep 1
ticks=$(($(CpuTicks) - ticks_before))
paused_loudest=$(Loudest "$paused_from" "$(AudioBytes)")
((ticks <= 10)) || Fail "minimised, the game used $ticks ticks of CPU in a second"
((paused_loudest < 100)) || Fail "minimised, the music went on (loudest sample $paused_loudest)"
xdotool windowactivate "$WINDOW"
sleep 1
playing_from=$(AudioBytes)
sleep 0.5
resumed_loudest=$(Loudest "$playing_from" "$(AudioBytes)")
((resumed_loudest > 1000)) || Fail "restored, the music did not go on (loudest $resumed_loudest)"
echo "ok: minimised the game stands still ($ticks CPU ticks in 1 s, music silent); restored it goes on"
"$closer" "$WINDOW" || Fail "could not ask the window to close"
WaitForEnd 10
[[ $STATUS -eq 0 ]] || Fail "the fourth run ended with status $STATUS"
echo "PASS"
