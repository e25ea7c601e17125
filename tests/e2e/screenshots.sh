#!/bin/bash
# Takes the screenshots of docs/ from the real game in a real window under Xvfb: the title,
# play at the start, in the middle of the level and at the goal, the Win screen (after playing
# the winning route of tests/replays/shipped_win.replay with real key events, in real time),
# the Lose screen (running into the first pit), and the whole level from tessarun-level. Then
# the game on other screens, with a window manager (openbox): play in the window that fits a
# 1366 x 768 laptop screen, the title in a window resized to 1000 x 700, and a detail of play
# fullscreen on a 2560 x 1440 screen beside the same detail of the 1920 x 1080 frame.
#
# A screenshot holds up the X server and, on two cores, the game with it, which would put the
# later key presses of a route out of step with the game. So each run of the game takes its
# screenshots only after its last timed key.
#
# Usage: tests/e2e/screenshots.sh BUILD_DIR SOURCE_DIR OUT_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

[[ $# -eq 3 ]] || { echo "usage: $0 BUILD_DIR SOURCE_DIR OUT_DIR" >&2; exit 2; }
build=$(realpath "$1")
source_dir=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
NeedTools Xvfb openbox xdotool import convert

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb

Launch() {
  (cd "$GAME_FOLDER" && SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$GAME_FOLDER/.runs-data \
    exec "$build/tessarun" "$@") \
    >>"$GAME_FOLDER/game.log" 2>&1 &
  GAME_PID=$!
  WINDOW=
  for tries in $(seq 100); do
    WINDOW=$(xdotool search --onlyvisible --name '^Tessarun$' 2>/dev/null | head -1)
    [[ -n $WINDOW ]] && break
    sleep 0.05
  done
  [[ -n $WINDOW ]] || Fail "no window titled Tessarun"
  # Without a window manager the focus may stay where the last game's window was.
  xdotool windowfocus "$WINDOW"
  sleep 1.5
}

Quit() {
  kill "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=
  xdotool keyup Right keyup space keyup b 2>/dev/null
}

Shot() { import -window "$WINDOW" "$out/$1.png" && echo "took $1.png"; }

# Holds Right, starts a game from the title and notes when its first play frame is due.
StartRunning() {
  start=$(date +%s%N)
  xdotool keydown Right keydown Return sleep 0.1 keyup Return
}

# Waits until play frame $1 of the game is due, at 60 frames a second.
AtFrame() {
  local wait=$((start + $1 * 1000000000 / 60 - $(date +%s%N)))
  ((wait > 0)) && sleep "$((wait / 1000000000)).$(printf '%09d' $((wait % 1000000000)))"
}

# A jump: B held for a few frames, as a player presses it.
Jump() { xdotool keydown b sleep 0.15 keyup b; }

# The winning route up to play frame $1: B at six play frames, Space held in the hollow.
Route() {
  local until=$1 frame
  local -a steps=("56 Jump" "115 Jump" "190 xdotool keydown space" "256 xdotool keyup space"
                  "260 Jump" "303 Jump" "334 Jump" "403 Jump")
  for step in "${steps[@]}"; do
    frame=${step%% *}
    ((frame > until)) && break
    AtFrame "$frame"
    ${step#* }
  done
  AtFrame "$until"
}

Launch
Shot title
StartRunning
AtFrame 30
Shot play-start
Quit

Launch
StartRunning
Route 240
Shot play-middle
Quit

Launch
StartRunning
Route 530
Shot play-goal
AtFrame 600
xdotool keyup Right
sleep 1
Shot win
Quit

# Into the first pit, as tests/replays/shipped_pit.replay does.
Launch
StartRunning
AtFrame 90
xdotool keyup Right
sleep 0.8
Shot lose
Quit

(cd "$GAME_FOLDER" && "$build/tools/level/tessarun-level" render "$out/level.png") &&
  convert "$out/level.png" -resize 50% "$out/level.png" && echo "took level.png"

# --- Other screens -----------------------------------------------------------------------------

# A new X server of size $1 with openbox on it.
NewScreen() {
  [[ -n ${WM_PID:-} ]] && kill "$WM_PID" 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  StartXvfb "$1"
  StartWindowManager
}

NewScreen 1366x768
Launch
StartRunning
AtFrame 30
import -window root "$out/laptop-window.png" && echo "took laptop-window.png"
Quit

Launch
xdotool windowsize "$WINDOW" 1000 700
sleep 1
Shot resized-window
Quit

# The moment of play-start.png fullscreen at 2560 x 1440, and a detail of it (the player and the
# ground around him) shown three ways, each enlarged twice so that its pixels show: the
# 1920 x 1080 frame scaled up by repeating the nearest pixel (uneven: every third row and column
# doubled), by the game (whole pixels, only their edges blended), and bilinearly (soft).
NewScreen 2560x1440
Launch --fullscreen
StartRunning
AtFrame 30
Shot play-1440
Quit
detail=(-crop 320x240+440+960 +repage -filter point -resize 200%)
convert \( "$out/play-start.png" -filter point -resize '2560x1440!' "${detail[@]}" \) \
  \( "$out/play-1440.png" "${detail[@]}" \) \
  \( "$out/play-start.png" -filter triangle -resize '2560x1440!' "${detail[@]}" \) \
  -bordercolor white -border 4 +append "$out/upscaled-detail.png" && echo "took upscaled-detail.png"
rm -f "$out/play-1440.png"
