#!/bin/bash
# Runs kept by the real game in a real window, under Xvfb with real key events:
#   - a game won on a flat level (Right held from the title) and one lost in open air: each
#     leaves last.run in the runs folder ($XDG_DATA_HOME/tessarun/runs, else
#     ~/.local/share/tessarun/runs), and each level its own best-XXXXXXXXXXXX.run, named by the
#     SHA-256 of its map.csv and collision.csv; --record FILE writes the same run;
#   - tessarun-replay --verify passes on both, naming the result, and the replay tool's trace
#     of each ends in the screen the window showed (Win, Lose);
#   - a runs folder that cannot be made (a file stands where it would be): the game plays on to
#     the title again, and says so in one line on stderr.
#
# Usage: tests/e2e/runs_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
NeedTools Xvfb xdotool xwininfo import compare sha256sum
replay=$build/tools/replay/tessarun-replay
[[ -x $replay ]] || Fail "no tessarun-replay at $replay"

work=$(mktemp -d)
trap 'CleanUp; rm -rf "$work"' EXIT
MakeGameFolder "$source_dir"
StartXvfb

# A level folder: the game's pictures, and 27 rows of 144 cells, open above the ground row
# (27: no ground at all), solid from it down.
MakeLevel() {
  mkdir -p "$1"
  cp -r "$GAME_FOLDER/img" "$GAME_FOLDER/sound" "$1"
  FlatLevel "$1" "$2"
}

BestName() { echo "best-$(cat "$1/map.csv" "$1/collision.csv" | sha256sum | cut -c1-12).run"; }

# The gameState column of the last frame line of the replay tool's trace of run $2 in folder $1.
LastScreen() {
  (cd "$1" && "$replay" "$2") | awk -F'\t' '/^[0-9]/ { s = $2 } END { print s }'
}

flat=$work/flat
air=$work/air
MakeLevel "$flat" 23
MakeLevel "$air" 27

echo "== a game won, recorded, with the runs folder not there yet"
export XDG_DATA_HOME=$work/data
runs=$XDG_DATA_HOME/tessarun/runs
GAME_ARGUMENTS=(--record "$work/won.run")
StartGame won "$flat"
sleep 1
Hold Return 0.3
xdotool keydown Right
WaitForPicture img/win.png 20
xdotool keyup Right
sleep 0.5
"$closer" "$WINDOW"
WaitForEnd 2
[[ $STATUS -eq 0 ]] || Fail "the game ended with status $STATUS"
[[ -f $runs/last.run ]] || Fail "no last.run in $runs: $(ls -la "$runs" 2>&1)"
cmp -s "$runs/last.run" "$work/won.run" || Fail "--record wrote another run than last.run"
flat_best=$runs/$(BestName "$flat")
cmp -s "$runs/last.run" "$flat_best" || Fail "the won game is not the flat level's best ($flat_best)"
cp "$runs/last.run" "$flat/last.run"
said=$(cd "$flat" && "$replay" --verify last.run) || Fail "--verify refused the won game: $said"
[[ $said == "last.run: won in "*" frames ("*" s), score "*", hit points "* ]] || Fail "--verify said: $said"
[[ $(LastScreen "$flat" last.run) == 4 ]] || Fail "the replay of the won game does not end on the Win screen"
echo "ok: $said; last.run, $(basename "$flat_best") and --record's file written"

echo "== a game lost on another level, the runs kept under HOME"
export XDG_DATA_HOME=  # empty: the default, as when unset
export HOME=$work/home
runs=$HOME/.local/share/tessarun/runs
GAME_ARGUMENTS=()
StartGame lost "$air"
sleep 1
Hold Return 0.3
WaitForPicture img/loose.png 10
sleep 0.5
"$closer" "$WINDOW"
WaitForEnd 2
air_best=$runs/$(BestName "$air")
[[ -f $runs/last.run ]] || Fail "no last.run in $runs"
cmp -s "$runs/last.run" "$air_best" || Fail "the lost game is not the open level's best"
[[ $(basename "$air_best") != $(basename "$flat_best") ]] || Fail "two levels share a best"
cp "$runs/last.run" "$air/lost.run"
said=$(cd "$air" && "$replay" --verify lost.run) || Fail "--verify refused the lost game: $said"
[[ $said == "lost.run: lost by falling in "* ]] || Fail "--verify said: $said"
[[ $(LastScreen "$air" lost.run) == 3 ]] || Fail "the replay of the lost game does not end on the Lose screen"
# Both runs verify in one call; either one on the other's level is refused.
cp "$flat/last.run" "$air/won.run"
said=$(cd "$air" && "$replay" --verify lost.run won.run)
status=$?
[[ $status -eq 1 && $(sed -n 2p <<<"$said") == "won.run: played on another level: map.csv is sha256 "* ]] ||
  Fail "a run of another level: status $status, $said"
echo "ok: lost by falling verified, its own best; a run of another level refused"

echo "== the runs folder cannot be made: the game plays on"
export XDG_DATA_HOME=$work/blocked
echo "a file where the runs folder would be" > "$XDG_DATA_HOME"
StartGame blocked "$air"
sleep 1
Hold Return 0.3
WaitForPicture img/loose.png 10
sleep 0.4
Hold space 0.3
WaitForPicture img/start.png 5
"$closer" "$WINDOW"
WaitForEnd 2
[[ $STATUS -eq 0 ]] || Fail "the game ended with status $STATUS"
# SDL's disk audio driver says where it writes; everything else is the game's.
lines=$(grep -vc '^CRITICAL: ' "$GAME_LOG")
[[ $lines -eq 1 ]] && grep -q "^tessarun: cannot keep the run in $XDG_DATA_HOME/tessarun/runs: " "$GAME_LOG" ||
  Fail "stderr was not one line about the runs folder: $(cat "$GAME_LOG")"
echo "ok: the game went on to the title; stderr: $(grep -v '^CRITICAL: ' "$GAME_LOG")"
echo "runs kept, verified and refused as they should be"
