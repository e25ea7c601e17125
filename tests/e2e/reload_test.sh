#!/bin/bash
# Saves of the level seen by the real game in a real window, under Xvfb with real key events:
#   - a save during play (map.csv written beside and renamed over, as editors save) starts play
#     again on the new level within a second: the sky shows the block of tiles the save added,
#     and the ground is back where play starts;
#   - a broken save (collision.csv with a 2 in it) shows its problem on the screen, in yellow,
#     and on stderr in the words of tessarun-level check, while the level before it plays on:
#     the hero runs and the level scrolls under the notice;
#   - a save that mends it clears the notice.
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
NeedTools Xvfb xdotool xwininfo import compare convert

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb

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
echo "PASS: each save shown in the running game"
