#!/bin/bash
# The real game in a real window (Xvfb, SDL's X11 driver) with bad files, driven by real keys:
#   - a picture or the music spoilt (missing, empty, cut off, not a file of its kind, a folder in
#     its place, a file it may not read): the game starts, a game is played to its end (the
#     right arrow held runs the hero into the first pit; the Lose screen shows), Space and
#     Escape then end the program with status 0; a picture it went without is named on stderr
#     with the reason;
#   - a level file missing or unreadable: the game names the file in a message box and on
#     stderr, and once the box is answered it ends with status 1 and leaves no window behind.
# The headless tests (bad_assets_test.cpp) try every file with every fault; this is a smaller
# set that goes through SDL_image and SDL_mixer themselves.
#
# Usage: tests/robustness/bad_files_window_test.sh BUILD_DIR SOURCE_DIR
#   BUILD_DIR holds tessarun; SOURCE_DIR holds the game's files (img/, sound/, map.csv,
#   collision.csv).
set -uo pipefail

here=$(dirname "$0")
source "$here/../e2e/xvfb.sh"

TakeBuildAndSource "$@"
NeedTools Xvfb xdotool xwininfo import compare convert

trap CleanUp EXIT
StartXvfb
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
black=$(mktemp --suffix=.png)
convert -size 1920x1080 xc:black "$black"

# Spoils FILE of the game folder in the way named.
Spoil() {
  local file=$GAME_FOLDER/$1
  case $2 in
    missing) rm -f "$file" ;;
    empty) : > "$file" ;;
    truncated) head -c "$(($(stat -c %s "$file") / 2))" "$file" > "$file.half" && mv "$file.half" "$file" ;;
    text) echo "This is a note, not a picture or a sound." > "$file" ;;
    folder) rm -f "$file" && mkdir "$file" ;;
    unreadable) chmod 000 "$file" ;;
  esac
}

# What stderr says of a spoilt picture: the line of a file found nowhere, or of one found in the
# game folder that the game cannot read.
SaidOf() {
  local file=$1 why
  case $2 in
    missing) echo "tessarun: $file: cannot open it in $GAME_FOLDER or $(dirname "$GAME_FOLDER")/share/tessarun: No such file or directory; the game goes on without it"; return ;;
    empty) why="the file is empty" ;;
    truncated | text) why="not a picture, or a damaged one" ;;
    folder) why="is a folder" ;;
    unreadable) why="Permission denied" ;;
  esac
  echo "tessarun: $file: cannot read it in $GAME_FOLDER: $why; the game goes on without it"
}

# Starts the game in the game folder. A copy of the game that lies in the folder itself: the
# game looks for a level missing from its working folder in its own folder too.
StartGameCopy() {
  cp "$game" "$GAME_FOLDER/tessarun"
  (cd "$GAME_FOLDER" && exec ./tessarun) > "$GAME_FOLDER/game.log" 2>&1 &
  GAME_PID=$!
}

# Windows titled Tessarun, one a line: "ID WIDTHxHEIGHT". SDL's own message box is found only
# this way: xdotool does not see its title.
TessarunWindows() {
  xwininfo -root -tree 2>/dev/null | awk '/"Tessarun"/ { split($0, a, ")  "); split(a[2], g, "+"); print $1, g[1] }'
}

# Waits for a window titled Tessarun: the game's ("1920x1080") or the message box ("box"), and
# names it in WINDOW. The game's window opens smaller before it gets its size, so the box is
# the other window once the game's has its 1920 x 1080.
FindWindow() {
  local want=$1 tries id size windows
  for tries in $(seq 100); do
    windows=$(TessarunWindows)
    while read -r id size; do
      [[ -z $id ]] && continue
      if [[ $want == box && $size != 1920x1080 && $windows == *" 1920x1080"* ]] ||
         [[ $size == "$want" ]]; then
        WINDOW=$id
        return 0
      fi
    done <<< "$windows"
    kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended before a $want window showed: $(cat "$GAME_FOLDER/game.log")"
    sleep 0.05
  done
  Fail "no $want window titled Tessarun after 5 s: $(cat "$GAME_FOLDER/game.log")"
}

spoils=("img/tiled.png missing" "img/start.png text" "img/player.png truncated" "img/hit.png empty"
        "img/loose.png truncated" "img/enemy.png folder" "sound/titleBgm.mp3 truncated"
        "sound/titleBgm.mp3 text" "sound/titleBgm.mp3 missing")
# Root reads a file whatever its permissions.
[[ $(id -u) -ne 0 ]] && spoils+=("img/shot.png unreadable")
for spoilt in "${spoils[@]}"; do
  read -r file fault <<< "$spoilt"
  MakeGameFolder "$source_dir"
  Spoil "$file" "$fault"
  StartGameCopy
  FindWindow 1920x1080
  # Return once the title shows (black where img/start.png is the spoilt file): a picture that is
  # no whole PNG is decoded at its load to find out, after the pictures queued before it, so
  # start-up may take a while on a busy machine, and a key let go before it ends goes unseen.
  title_picture=$source_dir/img/start.png
  [[ $file == img/start.png ]] && title_picture=$black
  for tries in $(seq 40); do
    difference=$(Difference "$title_picture")
    awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' && break
    sleep 0.25
  done
  awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' ||
    Fail "$spoilt: no title after 10 s (RMSE $difference from $(basename "$title_picture")): $(cat "$GAME_FOLDER/game.log")"
  sleep 0.2
  Hold Return 0.3
  # The right arrow held runs the hero into the first pit, about 1.4 s in: the game is lost and
  # the Lose screen shows its picture, or black where that picture is the spoilt file.
  lose_picture=$source_dir/img/loose.png
  [[ $file == img/loose.png ]] && lose_picture=$black
  xdotool keydown Right
  for tries in $(seq 20); do
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || Fail "$spoilt: the game ended during play: $(cat "$GAME_FOLDER/game.log")"
    difference=$(Difference "$lose_picture")
    awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' && break
  done
  xdotool keyup Right
  awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' ||
    Fail "$spoilt: no Lose screen after 10 s (RMSE $difference from $(basename "$lose_picture"))"
  xdotool keydown Escape
  Hold space 0.3
  WaitForEnd 4
  xdotool keyup Escape
  [[ $STATUS -eq 0 ]] || Fail "$spoilt: the game ended with status $STATUS: $(cat "$GAME_FOLDER/game.log")"
  said=""
  if [[ $file == img/* ]]; then
    said=$(SaidOf "$file" "$fault")
    grep -qFx "$said" "$GAME_FOLDER/game.log" ||
      Fail "$spoilt: stderr does not say \"$said\": $(cat "$GAME_FOLDER/game.log")"
    said=", stderr: \"$said\""
  fi
  echo "ok: $file $fault: a whole game to the Lose screen (RMSE $difference), then status 0$said"
  rm -rf "$GAME_FOLDER"
done

for spoilt in "map.csv missing" "collision.csv folder"; do
  read -r file fault <<< "$spoilt"
  MakeGameFolder "$source_dir"
  Spoil "$file" "$fault"
  StartGameCopy
  # SDL draws the box itself with the X server's fonts (xfonts-base), where zenity is missing.
  FindWindow box
  xdotool key --window "$WINDOW" Return
  WaitForEnd 3
  [[ $STATUS -eq 1 ]] || Fail "$spoilt: the game ended with status $STATUS, not 1"
  message=$(cat "$GAME_FOLDER/game.log")
  # Found nowhere, a file is named with every place looked in: the folder (working directory
  # and the game's own at once) and share/tessarun beside it.
  case $fault in
    missing) expected="$file: cannot open it in $GAME_FOLDER or $(dirname "$GAME_FOLDER")/share/tessarun: No such file or directory" ;;
    folder) expected="$file: cannot read it in $GAME_FOLDER: is a folder" ;;
  esac
  grep -qFx "$expected" "$GAME_FOLDER/game.log" ||
    Fail "$spoilt: the message is not \"$expected\": $message"
  left=$(TessarunWindows | wc -l)
  [[ $left -eq 0 ]] || Fail "$spoilt: $left window(s) titled Tessarun are left"
  echo "ok: $file $fault: \"$message\" in a message box, status 1, no window left"
  rm -rf "$GAME_FOLDER"
done
rm -f "$black"
echo "bad files window test passed"
