#!/bin/bash
# Saves of the level seen by the real game in a real window, under Xvfb with real key events:
#   - a save during play (map.csv written beside and renamed over, as editors save) starts play
#     again on the new level within a second: the sky shows the block of tiles the save added,
#     and the ground is back where play starts;
#   - a broken save (collision.csv with a 2 in it) shows its problem on the screen, in yellow,
#     and on stderr in the words of tessarun-level check, while the level before it plays on:
#     the hero runs and the level scrolls under the notice;
#   - a save that mends it clears the notice;
#   - with a window manager (openbox) and another window focused, as a level maker's editor is
#     while they save: the game stands still (not a pixel changes, the music stays paused, the
#     CPU idle over 10 s), yet each save shows in it within a second, and the game stands still
#     again: on the title the notice of a broken save, then cleared by a mending save; in play the
#     new level, play back at its start. With the focus back, play goes on.
#
# The level is this test's own: flat ground all the way, marked so that running shows as the
# ground moving. Screenshots of each step are kept in the folder named by
# TESSARUN_SCREENSHOTS, when set (reload-*.png), to look at.
#
# Usage: tests/e2e/reload_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
NeedTools Xvfb xdotool xwininfo import compare convert openbox xmessage

# The level maker's editor of the last part, a window that takes the focus (EDITOR_PID).
StopEditor() { [[ -n ${EDITOR_PID:-} ]] && kill "$EDITOR_PID" 2>/dev/null; return 0; }
trap 'StopEditor; CleanUp' EXIT
MakeGameFolder "$source_dir"
# Room for the whole window with openbox's borders beside another window.
StartXvfb 2400x1400

# The level: grass on dirt from row 22, with stone at the square columns (0, 1, 4, 9, 16, ...),
# which no scroll lines up again; with "block", the first screen's sky, rows 4 to 8, lava.
MakeMap() {
  awk -v block="${1:-}" 'BEGIN {
    for (row = 0; row < 27; ++row) {
      line = ""
      for (column = 0; column < 144; ++column) {
        root = int(sqrt(column) + 0.5)
        tile = 0
        if (block == "block" && row >= 4 && row <= 8 && column < 48) tile = 12
        else if (row >= 22) tile = root * root == column ? 10 : row == 22 ? 2 : 4
        line = line (column ? "," : "") tile
      }
      print line
    }
  }'
}
MakeCollision() {
  awk 'BEGIN {
    for (row = 0; row < 27; ++row) {
      line = ""
      for (column = 0; column < 144; ++column) line = line (column ? "," : "") (row >= 22 ? 1 : 0)
      print line
    }
  }'
}

# Saves as editors do: the new bytes written beside the file, then renamed over it.
Save() {
  local name=$1
  cat >"$GAME_FOLDER/$name.saving"
  mv "$GAME_FOLDER/$name.saving" "$GAME_FOLDER/$name"
}

# A screenshot of the window as $1.ppm in the game folder, kept as PNG where asked.
Shot() {
  import -window "$WINDOW" "$GAME_FOLDER/$1.ppm" 2>/dev/null || Fail "cannot take a screenshot"
  if [[ -n ${TESSARUN_SCREENSHOTS:-} ]]; then
    mkdir -p "$TESSARUN_SCREENSHOTS"
    convert "$GAME_FOLDER/$1.ppm" "$TESSARUN_SCREENSHOTS/reload-$1.png"
  fi
}

# RMSE (0 to 1) between the same region (WxH+X+Y) of two shots.
RegionDifference() {
  local region=$1 a=$GAME_FOLDER/region-a.ppm b=$GAME_FOLDER/region-b.ppm
  convert "$GAME_FOLDER/$2.ppm" -crop "$region" +repage "$a"
  convert "$GAME_FOLDER/$3.ppm" -crop "$region" +repage "$b"
  compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# Pixels of the notice's yellow in its first line's place, below the score and the top of the
# backdrop (whose strip of tiles has yellow in it), in shot $1.
YellowPixels() {
  convert "$GAME_FOLDER/$1.ppm" -crop 1900x34+0+42 +repage -fuzz 8% -fill white \
    -opaque 'rgb(255,220,0)' -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:
}

Above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

readonly Sky=1920x200+0+160      # rows 4 to 8, where the save puts its block
readonly Ground=1100x190+0+890   # the ground under the hero's start, clear of the creature

MakeMap >"$GAME_FOLDER/map.csv"
MakeCollision >"$GAME_FOLDER/collision.csv"
StartGame reload
sleep 1
Hold Return 0.3
sleep 0.5
Shot start

echo "== a save during play starts play again on the new level"
xdotool keydown Right
sleep 2.5
xdotool keyup Right
Shot ran
d=$(RegionDifference "$Ground" start ran)
Above "$d" 0.02 || Fail "the ground did not move while the hero ran (RMSE $d)"
MakeMap block | Save map.csv
sleep 1.2
Shot saved
d=$(RegionDifference "$Sky" ran saved)
Above "$d" 0.1 || Fail "the new tiles are not in the sky after the save (RMSE $d)"
d=$(RegionDifference "$Ground" start saved)
Above "$d" 0.02 && Fail "play did not start again: the ground is not where play starts (RMSE $d)"
(( $(YellowPixels saved) < 50 )) || Fail "a notice shows after a good save"

echo "== a broken save shows its problem, and the level before it plays on"
{ MakeCollision | head -2; echo "0,0,2"; MakeCollision | tail -n +4; } | Save collision.csv
sleep 1.2
Shot broken
yellow=$(YellowPixels broken)
((yellow > 500)) || Fail "no notice on the screen after a broken save ($yellow yellow pixels)"
# (Line ends taken off: the Windows build under wine ends its lines with CR LF.)
tr -d '\r' <"$GAME_LOG" | grep -q '^tessarun: collision.csv:3:5: value 2 is outside 0 to 1$' ||
  Fail "stderr does not name the problem: $(cat "$GAME_LOG")"
kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended after a broken save: $(cat "$GAME_LOG")"
xdotool keydown Right
sleep 2.5
xdotool keyup Right
Shot broken-ran
d=$(RegionDifference "$Ground" broken broken-ran)
Above "$d" 0.02 || Fail "play did not go on under the notice (RMSE $d)"
d=$(RegionDifference "$Sky" saved broken-ran)
Above "$d" 0.02 || Fail "the level did not scroll under the notice (RMSE $d)"
yellow=$(YellowPixels broken-ran)
((yellow > 500)) || Fail "the notice went before a save mended it ($yellow yellow pixels)"

echo "== a save that mends it clears the notice"
MakeCollision | Save collision.csv
sleep 1.2
Shot mended
yellow=$(YellowPixels mended)
((yellow < 50)) || Fail "the notice still shows after the mending save ($yellow yellow pixels)"

"$closer" "$WINDOW"
WaitForEnd 5
[[ $STATUS -eq 0 ]] || Fail "the game ended with status $STATUS: $(cat "$GAME_LOG")"

echo "== saves while another window has the focus"
# The level maker's editor: a small window in the screen's corner, clear of the game's.
StartEditor() {
  xmessage -geometry -0-0 "the level maker's editor" >/dev/null 2>&1 &
  EDITOR_PID=$!
  local tries
  for tries in $(seq 50); do
    EDITOR=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -1)
    [[ -n $EDITOR ]] && return 0
    sleep 0.1
  done
  Fail "the editor's window did not show"
}
Focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  for tries in $(seq 50); do
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
    sleep 0.1
  done
  Fail "the window manager did not give the focus to window $1"
}
EditorHasFocus() {
  [[ $(xdotool getactivewindow 2>/dev/null) == "$EDITOR" ]] || Fail "$1: the editor lost the focus"
}
# Pixels that differ between two shots.
Pixels() { compare -metric AE "$GAME_FOLDER/$1.ppm" "$GAME_FOLDER/$2.ppm" null: 2>&1 | awk '{ print $1 }'; }

StartWindowManager
MakeMap >"$GAME_FOLDER/map.csv"
MakeCollision >"$GAME_FOLDER/collision.csv"
StartGame unfocused
Focus "$WINDOW"
sleep 1
StartEditor
Focus "$EDITOR"
sleep 0.5
from_bytes=$(AudioBytes)
Shot title-still
ticks=$(CpuTicks)
sleep 10
ticks=$(($(CpuTicks) - ticks))
echo "note: the game without focus on the title used $ticks CPU ticks in 10 s"
((ticks <= 10)) || Fail "without focus the game used $ticks CPU ticks in 10 s"
Shot title-still-after
[[ $(Pixels title-still title-still-after) == 0 ]] || Fail "the game did not stand still without focus"
(($(YellowPixels title-still) < 50)) || Fail "a notice shows before any save"

{ MakeCollision | head -2; echo "0,0,2"; MakeCollision | tail -n +4; } | Save collision.csv
sleep 1
Shot title-broken
EditorHasFocus "after the broken save"
yellow=$(YellowPixels title-broken)
((yellow > 500)) || Fail "without focus, no notice on the title within a second of a broken save ($yellow yellow pixels)"
sleep 1
Shot title-broken-after
[[ $(Pixels title-broken title-broken-after) == 0 ]] || Fail "the game did not stand still again after showing the save"
MakeCollision | Save collision.csv
sleep 1
Shot title-mended
EditorHasFocus "after the mending save"
yellow=$(YellowPixels title-mended)
((yellow < 50)) || Fail "without focus, the notice still shows a second after the mending save ($yellow yellow pixels)"
loudest=$(Loudest "$from_bytes")
((loudest < 100)) || Fail "the music went on without focus (loudest sample $loudest)"
echo "ok: on the title without focus: the broken save's notice shown and cleared by the mending one, each within a second; the music paused"

Focus "$WINDOW"
Hold Return 0.3
sleep 0.5
Shot play-start
xdotool keydown Right
sleep 2
xdotool keyup Right
Focus "$EDITOR"
sleep 0.5
Shot play-ran
d=$(RegionDifference "$Ground" play-start play-ran)
Above "$d" 0.02 || Fail "the ground did not move while the hero ran (RMSE $d)"
MakeMap block | Save map.csv
sleep 1
Shot play-saved
EditorHasFocus "after the save in play"
d=$(RegionDifference "$Sky" play-ran play-saved)
Above "$d" 0.1 || Fail "without focus, the new tiles are not in the sky a second after the save (RMSE $d)"
d=$(RegionDifference "$Ground" play-start play-saved)
Above "$d" 0.02 && Fail "without focus, play is not back at its start after the save (RMSE $d)"
ticks=$(CpuTicks)
sleep 2
ticks=$(($(CpuTicks) - ticks))
Shot play-still
[[ $(Pixels play-saved play-still) == 0 ]] || Fail "without focus, play went on after the save"
((ticks <= 4)) || Fail "without focus, after the save, the game used $ticks CPU ticks in 2 s"
echo "ok: in play without focus: the new level shown within a second, play at its start, standing still"

Focus "$WINDOW"
sleep 1
Shot play-back
[[ $(Pixels play-still play-back) != 0 ]] || Fail "with the focus back play did not go on"
"$closer" "$WINDOW"
WaitForEnd 5
[[ $STATUS -eq 0 ]] || Fail "the game ended with status $STATUS: $(cat "$GAME_LOG")"
echo "PASS: each save shown in the running game"
