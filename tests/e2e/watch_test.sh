#!/bin/bash
# Watching a run in a real window, under Xvfb with real key events:
#   - a game won with real keys (Right held from the title, on a flat level), recorded with
#     --record; tessarun --watch of that run ends on the game's own end picture (the screenshots
#     equal but for the line over the picture) and holds it;
#   - paused at the start, ten frames on one at a time (plain playback, frame by frame), then
#     five seconds on and five back (two seeks): the same picture, pixel for pixel;
#   - Escape leaves with status 0;
#   - a damaged run: tessarun-replay --verify's line on stderr, status 1.
#
# Usage: tests/e2e/watch_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
NeedTools Xvfb xdotool import compare convert
replay=$build/tools/replay/tessarun-replay
[[ -x $replay ]] || Fail "no tessarun-replay at $replay"

work=$(mktemp -d)
trap 'CleanUp; rm -rf "$work"' EXIT
MakeGameFolder "$source_dir"
StartXvfb

# The game's folder with a flat level: solid from row 23 down.
FlatLevel "$GAME_FOLDER" 23

# A screenshot of the window to $1; with --below-line, without the top 40 rows, where the line
# over the picture is while watching.
Shot() {
  local file=$1 crop=${2:-}
  import -window "$WINDOW" "$work/raw.ppm" 2>/dev/null || Fail "cannot take a screenshot"
  if [[ $crop == --below-line ]]; then
    convert "$work/raw.ppm" -crop 1920x1040+0+40 +repage "$file"
  else
    cp "$work/raw.ppm" "$file"
  fi
}

# The RMSE of two pictures, 0 to 1.
Rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }

Same() {
  local d
  d=$(Rmse "$1" "$2")
  awk -v d="$d" 'BEGIN { exit !(d == 0) }' || Fail "$3 (RMSE $d)"
}

# A key pressed for two refreshes and let go, then a moment for the window to show its effect.
Tap() {
  Hold "$1" 0.05
  sleep "${2:-0.3}"
}

echo "== a game won with real keys, recorded"
GAME_ARGUMENTS=(--record "$work/won.run")
StartGame played
sleep 1
Hold Return 0.3
xdotool keydown Right
WaitForPicture img/win.png 20
xdotool keyup Right
sleep 0.5
Shot "$work/played-end.ppm" --below-line
"$closer" "$WINDOW"
WaitForEnd 2
[[ $STATUS -eq 0 ]] || Fail "the game ended with status $STATUS"
said=$(cd "$GAME_FOLDER" && "$replay" --verify "$work/won.run") || Fail "--verify refused it: $said"
frames=$(sed -n 's/.* won in \([0-9]*\) frames.*/\1/p' <<<"$said")
echo "ok: $said"

echo "== watched: the game's end picture, held"
GAME_ARGUMENTS=(--watch "$work/won.run")
StartGame watched
WaitForPicture img/win.png 20
sleep 0.3
Shot "$work/watched-end.ppm" --below-line
Same "$work/played-end.ppm" "$work/watched-end.ppm" "the watched run ends on another picture than the game"
sleep 2
Shot "$work/watched-later.ppm" --below-line
Same "$work/watched-end.ppm" "$work/watched-later.ppm" "the end picture did not stay"
kill -0 "$GAME_PID" 2>/dev/null || Fail "the watch ended by itself at the run's end"
echo "ok: the end picture of $frames play frames, as the game showed it, held"

echo "== ten frames on one by one, and the same frame after two seeks"
Tap Home
Tap space
Tap Home  # paused, at the first frame
Shot "$work/first.ppm"
for _ in $(seq 10); do Tap Right 0.1; done
sleep 0.3
Shot "$work/stepped.ppm"
d=$(Rmse "$work/first.ppm" "$work/stepped.ppm")
awk -v d="$d" 'BEGIN { exit !(d > 0.01) }' || Fail "ten frames on show the first frame still (RMSE $d)"
Tap Next 0.5   # PageDown: five seconds on
Shot "$work/on.ppm"
d=$(Rmse "$work/stepped.ppm" "$work/on.ppm")
awk -v d="$d" 'BEGIN { exit !(d > 0.01) }' || Fail "five seconds on shows the same picture (RMSE $d)"
Tap Prior 0.5  # PageUp: five seconds back
Shot "$work/back.ppm"
Same "$work/stepped.ppm" "$work/back.ppm" "a seek on and back does not show the frame played one by one"
echo "ok: frame 11 stepped to and sought to are the same picture"

echo "== Escape leaves"
Tap Escape 0
WaitForEnd 3
[[ $STATUS -eq 0 ]] || Fail "Escape ended the watch with status $STATUS"
echo "ok: status 0"

echo "== a damaged run is refused in --verify's words"
sed '5s/.*/Rigth *3/' "$work/won.run" >"$work/damaged.run"
expected=$(cd "$GAME_FOLDER" && "$replay" --verify "$work/damaged.run")
(cd "$GAME_FOLDER" && DISPLAY= "$game" --watch "$work/damaged.run") >"$work/out.txt" 2>"$work/err.txt"
status=$?
[[ $status -eq 1 ]] || Fail "a damaged run: status $status"
[[ $(cat "$work/err.txt") == "$expected" ]] || Fail "stderr: $(cat "$work/err.txt"), --verify: $expected"
[[ ! -s $work/out.txt ]] || Fail "stdout: $(cat "$work/out.txt")"
echo "ok: $expected"
echo "watching works in a real window"
