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
#   - with map.csv missing, a message box names it and the two places looked in, the working
#     directory and the game's folder (no share\tessarun, which the player's folder never has);
#     status 1;
#   - a level file of the working directory that the game cannot use is named in the message
#     box by its whole path, on stderr by its name; status 1;
#   - --version, an unknown option (status 2), and tessarun-level.exe check in that folder, and
#     its import of the folder's Tiled map giving the shipped level files, solved with the Linux
#     build's route byte for byte, which tessarun-replay.exe verifies; the
#     tools are console programs giving the same version (tessarun-replay.exe --version);
#     tessarun-replay.exe --link gives the Linux tool's links;
#   - started as a shortcut starts it (no console, nothing redirected), the game shows in a
#     message box what it would have written: a wrong option's line followed by the help
#     (status 2), the help, the version (status 0).
#
# Usage: tests/windows/wine_test.sh ZIP LINUX_BUILD_DIR SOURCE_DIR
#   ZIP is build-windows/Tessarun-windows.zip, with tests/windows/tessarun-windows-box-text.exe
#   (it reads what a message box says) in the same build folder; LINUX_BUILD_DIR holds
#   tests/sdl/tessarun_close_window (it asks a window to close as a close button does) and
#   tools/replay/tessarun-replay.
set -uo pipefail

here=$(dirname "$0")
source "$here/../e2e/xvfb.sh"
source "$here/wine.sh"

[[ $# -eq 3 ]] || { echo "usage: $0 ZIP LINUX_BUILD_DIR SOURCE_DIR" >&2; exit 2; }
zip=$(realpath "$1")
box_text=$(dirname "$zip")/tests/windows/tessarun-windows-box-text.exe
linux_build=$(realpath "$2")
closer=$linux_build/tests/sdl/tessarun_close_window
source_dir=$(realpath "$3")
[[ -f $zip ]] || Fail "no zip at $zip"
[[ -f $box_text ]] || Fail "no tessarun-windows-box-text.exe at $box_text"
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
            map.csv collision.csv ipag.ttf ipag-licence.txt README.txt LICENSE.txt \
            LICENSES/MIT.txt LICENSES/CC-BY-4.0.txt; do
  [[ -f $GAME_FOLDER/$file ]] || Fail "the zip has no Tessarun/$file"
done
echo "ok: the zip holds the programs, the game's files, the font and its licence, README.txt, the game's licences"

# The game is started with wine from the player's home, not the game's folder.
GAME_LAUNCHER=(wine)
GAME_START_SECONDS=15
StartWindowsGame() { StartGame "$1" "$PLAYER"; }

# Started as a double-click or a shortcut starts it: through start, which gives the game no
# standard handles (no console, nothing redirected), from the player's home; in the background,
# GAME_PID.
StartFromShortcut() {
  GAME_LOG=$PLAYER/game-$1.log
  shift
  (cd "$PLAYER" && exec wine start /wait /unix "$game" "$@") >"$GAME_LOG" 2>&1 &
  GAME_PID=$!
}

# A folder as the game names it: wine reaches the whole file system as drive Z:.
WindowsPath() { echo "Z:${1//\//\\}"; }

# Waits for the message box, a window titled Tessarun narrower than the game's, and names it in
# BOX; BOX_TEXT is what it says, read by tessarun-windows-box-text.exe.
FindBox() {
  local tries id width
  BOX=
  for tries in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Tessarun$' 2>/dev/null); do
      width=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
      ((width < 1000)) && BOX=$id
    done
    [[ -n $BOX ]] && break
    sleep 0.1
  done
  [[ -n $BOX ]] || Fail "$1: no message box: $(cat "$GAME_LOG")"
  BOX_TEXT=$(wine "$box_text" Tessarun | tr -d '\r')
  [[ -n $BOX_TEXT ]] || Fail "$1: the message box says nothing that can be read"
}

# The player presses Enter in the box.
AnswerBox() {
  xdotool windowfocus "$BOX" 2>/dev/null
  xdotool key --window "$BOX" Return
}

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
# With its output redirected the game writes there and shows no box: a box would hold the
# command up, and the time limit would end it.
version=$(timeout 30 wine "$game" --version | tr -d '\r')
[[ $version == "tessarun "[0-9]* ]] || Fail "--version printed '$version'"
help=$(timeout 30 wine "$game" --help | tr -d '\r')
[[ $help == "Usage: tessarun "*"Options:"*"--window WIDTHxHEIGHT"* ]] || Fail "--help printed '$help'"
[[ $help != *share* ]] || Fail "--help names a share folder, which the player's folder never has: $help"
timeout 30 wine "$game" --no-such-option >/dev/null 2>&1
status=$?
[[ $status -eq 2 ]] || Fail "an unknown option ended the game with status $status, not 2"
refusal=$(timeout 30 wine "$game" --window '1280*720' 2>&1 >/dev/null | tr -d '\r')
[[ $refusal == "tessarun: bad window size '1280*720': give WIDTHxHEIGHT"*"(tessarun --help lists the options)" ]] ||
  Fail "--window 1280*720 wrote '$refusal' on stderr"
(cd "$GAME_FOLDER" && wine tessarun-level.exe check) >/dev/null 2>&1 ||
  Fail "tessarun-level.exe check does not accept the shipped level"
# The Tiled map in the folder imports as the shipped level, byte for byte, in another folder.
imported=$(mktemp -d)
(cd "$imported" && wine "$GAME_FOLDER/tessarun-level.exe" import "$GAME_FOLDER/tiled/tessarun.tmx") >/dev/null 2>&1 ||
  Fail "tessarun-level.exe import of tiled/tessarun.tmx failed"
cmp -s "$imported/map.csv" "$source_dir/map.csv" && cmp -s "$imported/collision.csv" "$source_dir/collision.csv" ||
  Fail "tessarun-level.exe import of tiled/tessarun.tmx did not give the shipped map.csv and collision.csv"
# solve there wins the level with the Linux build's route, byte for byte, and the Windows
# replay tool verifies it.
(cd "$imported" && timeout 120 wine "$GAME_FOLDER/tessarun-level.exe" solve) >/dev/null 2>&1 ||
  Fail "tessarun-level.exe solve does not win the shipped level"
mkdir "$imported/linux"
cp "$imported/map.csv" "$imported/collision.csv" "$imported/linux/"
linux_solved=$(cd "$imported/linux" && "$linux_build/tools/level/tessarun-level" solve 2>&1) ||
  Fail "the Linux build's tessarun-level solve does not win the shipped level: $linux_solved"
cmp -s "$imported/route.run" "$imported/linux/route.run" ||
  Fail "tessarun-level.exe solve's route differs from the Linux build's"
cp "$imported/route.run" "$GAME_FOLDER/route.run"
solved=$(cd "$GAME_FOLDER" && timeout 60 wine tessarun-replay.exe --verify route.run 2>/dev/null | tr -d '\r')
rm -f "$GAME_FOLDER/route.run"
[[ $solved == "route.run: won in "* ]] || Fail "tessarun-replay.exe --verify of solve's route: '$solved'"
rm -rf "$imported"
tool_version=$(timeout 30 wine "$GAME_FOLDER/tessarun-replay.exe" --version | tr -d '\r')
[[ $tool_version == "tessarun-replay ${version#tessarun }" ]] ||
  Fail "tessarun-replay.exe --version printed '$tool_version', the game '$version'"
echo "ok: --version says '$version', --help lists the options, an unknown option gives status 2, the level checks, solve's route is Linux's and verifies ($solved), the replay tool says '$tool_version'"
# The link that plays a run in the page: the same zlib built in gives the Linux tool's link.
for run in tests/runs/flat-won.run tests/runs/shipped-lost.run; do
  windows_link=$(cd "$source_dir" && timeout 30 wine "$GAME_FOLDER/tessarun-replay.exe" --link "$run" | tr -d '\r')
  linux_link=$(cd "$source_dir" && "$linux_build/tools/replay/tessarun-replay" --link "$run")
  [[ $windows_link == "#run="* && $windows_link == "$linux_link" ]] ||
    Fail "tessarun-replay.exe --link $run printed '${windows_link:0:40}...', the Linux tool '${linux_link:0:40}...'"
done
echo "ok: tessarun-replay.exe --link gives the Linux tool's links"

echo "== started from a shortcut: no console, so the answers are in a message box"
# Each: the name, the arguments, the status, and what the box says: what a console would show,
# a wrong option's line with the help after it.
ShortcutCase() {
  local name=$1 arguments=$2 expected_status=$3 expected_text=$4
  StartFromShortcut "$name" $arguments
  FindBox "$name"
  [[ $BOX_TEXT == "$expected_text" ]] ||
    Fail "$name: the message box says:
$BOX_TEXT
and not:
$expected_text"
  AnswerBox
  WaitForEnd 10
  [[ $STATUS -eq $expected_status ]] || Fail "$name: status $STATUS, not $expected_status"
  echo "ok: $name: a message box saying \"${BOX_TEXT%%$'\n'*}\"..., status $STATUS"
}
ShortcutCase "a wrong option" "--window 1280*720" 2 "$refusal"$'\n\n'"$help"
ShortcutCase "--help" "--help" 0 "$help"
ShortcutCase "--version" "--version" 0 "$version"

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
FindBox "map.csv missing"
# The working directory and the game's folder, and no other: the player's folder has no
# share\tessarun.
missing="map.csv: cannot open it in $(WindowsPath "$PLAYER") or $(WindowsPath "$GAME_FOLDER"): No such file or directory"
[[ $BOX_TEXT == "$missing" ]] || Fail "with map.csv missing the box says '$BOX_TEXT', not '$missing'"
AnswerBox
WaitForEnd 10
[[ $STATUS -eq 1 ]] || Fail "with map.csv missing the game ended with status $STATUS, not 1"
grep -qxF "$missing" <(tr -d '\r' <"$GAME_LOG") ||
  Fail "stderr does not say '$missing': $(cat "$GAME_LOG")"
mv "$PLAYER/aside/map.csv" "$GAME_FOLDER/map.csv"
echo "ok: map.csv missing: a message box and stderr, status 1: $missing"

echo "== a level file of the working directory that the game cannot use"
# A level maker's folder holding only map.csv, the game started there: the box names the
# file by its whole path, stderr by its name.
maker="$PLAYER/my level レベル"
mkdir -p "$maker"
printf '0,0,0,0\r\n0,0,0,48\r\n' >"$maker/map.csv"
StartGame bad-level "$maker"
FindBox "a bad map.csv"
expected="$(WindowsPath "$maker")\\map.csv:2:7: value 48 is outside 0 to 15"
[[ $BOX_TEXT == "$expected" ]] || Fail "for a bad map.csv the box says '$BOX_TEXT', not '$expected'"
AnswerBox
WaitForEnd 10
[[ $STATUS -eq 1 ]] || Fail "with a bad map.csv the game ended with status $STATUS, not 1"
grep -qxF "map.csv:2:7: value 48 is outside 0 to 15" <(tr -d '\r' <"$GAME_LOG") ||
  Fail "stderr does not name map.csv by its name: $(cat "$GAME_LOG")"
echo "ok: a bad map.csv: the box says '$BOX_TEXT', stderr names map.csv; status 1"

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
