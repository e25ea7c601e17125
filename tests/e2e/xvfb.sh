# Shared by the end-to-end scripts (sourced, not run): a private Xvfb display at the game's size,
# a folder holding the game's files, and clean-up on exit.

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

NeedTools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || Fail "$tool is not installed"
  done
}

# The arguments of the scripts that run the game itself, BUILD_DIR SOURCE_DIR: sets build,
# source_dir and game (the binary). With --closer, also closer, the program that closes a window
# as a window manager's close button does.
TakeBuildAndSource() {
  local want_closer=
  [[ ${1:-} == --closer ]] && { want_closer=1; shift; }
  [[ $# -eq 2 ]] || { echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2; exit 2; }
  build=$(realpath "$1")
  source_dir=$(realpath "$2")
  game=$build/tessarun
  [[ -x $game ]] || Fail "no game binary at $game"
  if [[ -n $want_closer ]]; then
    closer=$build/tests/sdl/tessarun_close_window
    [[ -x $closer ]] || Fail "no tessarun_close_window at $closer"
  fi
}

# Copies the game's files from $1 into a new folder, named in GAME_FOLDER.
MakeGameFolder() {
  local source=$1 file
  for file in img/start.png img/tiled.png sound/titleBgm.mp3 map.csv collision.csv; do
    [[ -f $source/$file ]] || Fail "the game's file $file is not in $source"
  done
  GAME_FOLDER=$(mktemp -d)
  cp -r "$source/img" "$source/sound" "$source/map.csv" "$source/collision.csv" "$GAME_FOLDER"
}

# Starts Xvfb on the first free display from :90, with a screen of $1 (1920x1080 unless given)
# and no window manager, and exports DISPLAY. -noreset: by default the server resets whenever
# its last client leaves (each xdotool, xwininfo or game run), and a game that connects during a
# reset finds no display.
StartXvfb() {
  local size=${1:-1920x1080} number=90
  while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$number
  local tries
  for tries in $(seq 50); do
    xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  Fail "Xvfb did not start on $DISPLAY"
}

# Starts openbox on the display, as a player's desktop has a window manager: title bars and
# borders, placement, fullscreen, and the usable area less any panel.
StartWindowManager() {
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  local tries
  for tries in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  Fail "openbox did not start on $DISPLAY"
}

CleanUp() {
  [[ -n ${GAME_PID:-} ]] && kill "$GAME_PID" 2>/dev/null
  [[ -n ${WM_PID:-} ]] && kill "$WM_PID" 2>/dev/null
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null
  [[ -n ${GAME_FOLDER:-} ]] && rm -rf "$GAME_FOLDER"
  return 0
}

# The game run by run: the helpers below expect $game (the binary) and set GAME_PID and WINDOW.

# Starts the game in FOLDER ($GAME_FOLDER unless given) with the arguments in the array
# GAME_ARGUMENTS (none unless set), playing into a disk audio file named in AUDIO, and waits
# for its window, up to GAME_START_SECONDS (10 unless set), looking every GAME_POLL_SECONDS
# (0.05 unless set); STARTED is how long that took, in ms. GAME_LAUNCHER, an array, runs the
# game (the Windows build: wine); none unless set.
StartGame() {
  local name=$1 folder=${2:-$GAME_FOLDER} start now
  AUDIO=$folder/audio-$name.raw
  GAME_LOG=$folder/game-$name.log
  start=$(date +%s%N)
  # The game keeps a run of every game: in the folder's .runs-data/ unless the test says where
  # (XDG_DATA_HOME set, empty for the player's default), not in the home of whoever runs the tests.
  (cd "$folder" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO \
    XDG_DATA_HOME=${XDG_DATA_HOME-$folder/.runs-data} \
    exec ${GAME_LAUNCHER[@]+"${GAME_LAUNCHER[@]}"} "$game" ${GAME_ARGUMENTS[@]+"${GAME_ARGUMENTS[@]}"}) \
    >"$GAME_LOG" 2>&1 &
  GAME_PID=$!
  while :; do
    WINDOW=$(xdotool search --onlyvisible --name '^Tessarun$' 2>/dev/null | head -1)
    now=$(date +%s%N)
    if [[ -n $WINDOW ]]; then
      STARTED=$(((now - start) / 1000000))
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended before its window showed: $(cat "$GAME_LOG")"
    ((now - start < ${GAME_START_SECONDS:-10} * 1000000000)) ||
      Fail "no visible window titled Tessarun after ${GAME_START_SECONDS:-10} s: $(cat "$GAME_LOG")"
    sleep "${GAME_POLL_SECONDS:-0.05}"
  done
}

# Waits up to $1 seconds for the game to end; sets STATUS and ELAPSED (in ms).
WaitForEnd() {
  local limit=$1 start now
  start=$(date +%s%N)
  while kill -0 "$GAME_PID" 2>/dev/null; do
    now=$(date +%s%N)
    (( (now - start) / 1000000 > limit * 1000 )) && Fail "the game was still running after $limit s"
    sleep 0.02
  done
  wait "$GAME_PID"
  STATUS=$?
  ELAPSED=$((($(date +%s%N) - start) / 1000000))
  GAME_PID=
}

# Root-mean-square difference of a screenshot of the window from a picture, 0 to 1. (The shot
# is kept as PPM: a PNG of the whole window takes three times as long to write.)
Difference() {
  local shot=$GAME_FOLDER/shot.ppm
  import -window "$WINDOW" "$shot" 2>/dev/null || Fail "cannot take a screenshot"
  compare -metric RMSE "$shot" "$1" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# Sets LEFT TOP WIDTH HEIGHT (the interior on the screen) and the borders B_LEFT B_RIGHT B_TOP
# B_BOTTOM of the game's window.
Geometry() {
  read -r LEFT TOP WIDTH HEIGHT < <(xwininfo -id "$WINDOW" | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  read -r B_LEFT B_RIGHT B_TOP B_BOTTOM < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ',' | awk 'NF == 4 { print; next } { print 0, 0, 0, 0 }')
  [[ -n $B_LEFT ]] || { B_LEFT=0; B_RIGHT=0; B_TOP=0; B_BOTTOM=0; }
}

# Sets BOX_X BOX_Y BOX_W BOX_H: where the 1920 x 1080 picture goes in the interior, the largest
# of its shape that fits, centred, sides rounded to the nearest pixel.
Letterbox() {
  if ((WIDTH * 1080 > HEIGHT * 1920)); then
    BOX_H=$HEIGHT BOX_W=$(((HEIGHT * 1920 * 2 + 1080) / 2160))
  else
    BOX_W=$WIDTH BOX_H=$(((WIDTH * 1080 * 2 + 1920) / 3840))
  fi
  BOX_X=$(((WIDTH - BOX_W) / 2)) BOX_Y=$(((HEIGHT - BOX_H) / 2))
}

# Takes a screenshot (SHOT) and sets DIFFERENCE: the RMSE of its letterbox from the title
# picture resized to the letterbox's size.
TitleDifference() {
  Geometry
  Letterbox
  SHOT=$GAME_FOLDER/shot.ppm
  import -window "$WINDOW" "$SHOT" 2>/dev/null || Fail "cannot take a screenshot"
  convert "$GAME_FOLDER/img/start.png" -resize "${BOX_W}x${BOX_H}!" \
    "$GAME_FOLDER/expected.ppm"
  convert "$SHOT" -crop "${BOX_W}x${BOX_H}+$BOX_X+$BOX_Y" +repage "$GAME_FOLDER/shown.ppm"
  DIFFERENCE=$(compare -metric RMSE "$GAME_FOLDER/shown.ppm" "$GAME_FOLDER/expected.ppm" null: 2>&1 |
    sed -n 's/.*(\(.*\)).*/\1/p')
}

# Holds a key down for a while, as a player does: a press shorter than a frame may go unseen.
Hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# The largest absolute 16-bit sample in the audio written so far, or from byte $1 to byte $2.
Loudest() {
  local from=${1:-0} to=${2:-$(stat -c %s "$AUDIO")}
  od -An -v -t d2 -w2 -j "$from" -N "$((to - from))" "$AUDIO" |
    awk 'BEGIN { m = 0 } { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m }'
}

AudioBytes() { stat -c %s "$AUDIO"; }
# CPU time the game has used, in clock ticks.
CpuTicks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }

# Writes map.csv and collision.csv of a flat level into folder $1: 27 rows of 144 cells, open
# above row $2 and solid from it down (row 27: no ground at all).
FlatLevel() {
  local folder=$1 ground=$2 line row
  for line in $(seq 0 26); do
    if ((line >= ground)); then row=$(printf '1,%.0s' $(seq 143))1; else row=$(printf '0,%.0s' $(seq 143))0; fi
    echo "$row"
  done >"$folder/map.csv"
  cp "$folder/map.csv" "$folder/collision.csv"
}

# Waits up to $2 seconds for the window to show picture $1 of the game's folder (RMSE under 0.05).
WaitForPicture() {
  local picture=$1 limit=$2 start d
  start=$(date +%s)
  while :; do
    d=$(Difference "$GAME_FOLDER/$picture")
    awk -v d="$d" 'BEGIN { exit !(d < 0.05) }' && return 0
    (($(date +%s) - start < limit)) || Fail "the window did not show $picture in $limit s (RMSE $d)"
    sleep 0.2
  done
}
