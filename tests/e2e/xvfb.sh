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

# Copies the game's files from $1 into a new folder, named in GAME_FOLDER.
MakeGameFolder() {
  local source=$1 file
  for file in img/start.png img/tiled.png sound/titleBgm.mp3 map.csv collision.csv; do
    [[ -f $source/$file ]] || Fail "the game's file $file is not in $source"
  done
  GAME_FOLDER=$(mktemp -d)
  cp -r "$source/img" "$source/sound" "$source/map.csv" "$source/collision.csv" "$GAME_FOLDER"
}

# Starts Xvfb on the first free display from :90, 1920x1080x24 and no window manager, and
# exports DISPLAY. -noreset: by default the server resets whenever its last client leaves (each
# xdotool, xwininfo or game run), and a game that connects during a reset finds no display.
StartXvfb() {
  local number=90
  while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$number
  local tries
  for tries in $(seq 50); do
    xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  Fail "Xvfb did not start on $DISPLAY"
}

CleanUp() {
  [[ -n ${GAME_PID:-} ]] && kill "$GAME_PID" 2>/dev/null
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null
  [[ -n ${GAME_FOLDER:-} ]] && rm -rf "$GAME_FOLDER"
  return 0
}
