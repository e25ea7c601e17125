#!/bin/bash
# The real game in a real window under Xvfb (no window manager), driven by real X key events:
#   - the window closed as a window manager's close button does ends the program with status 0
#     within a second, wherever it is closed: on the title, in play, on the Lose and Win
#     screens, and in each wait between screens (after Escape in play; after a fall, before the
#     Lose screen; after the Lose screen; after reaching the goal, before the Win screen; after
#     the Win screen). The Reset screen lasts one frame and cannot be aimed at from outside;
#   - focus taken away for three seconds: on the title the music pauses and the game stands
#     still, hardly using the CPU; in play, with the right arrow held, not one frame is drawn
#     (the window's picture stays the same to the pixel) and the CPU is hardly used; focus given
#     back, the music goes on and play goes on;
#   - a level file missing or unreadable: the game names it on stderr and in a message box, and
#     the box closed with its close button ends the program with status 1, leaving no window
#     behind; SIGTERM, SIGINT or SIGHUP with the box up ends it by the signal.
#
# Where the game is comes from its screen (screenshots against img/*.png) and from its main
# thread: it sleeps at least once every frame (to wait for the next one, or for the X server),
# once for the whole of a wait between screens, and not at all while it stands still without
# focus. A close aimed at a wait is checked to have been sent before that wait could have
# ended; when a busy machine made it miss, the case is played again (up to three times).
#
# The Win screen is reached on a level of this test's own, flat ground all the way: the right
# arrow held wins it in 549 play frames (about 9.2 s).
#
# Usage: tests/e2e/window_robustness_test.sh BUILD_DIR SOURCE_DIR
#   BUILD_DIR holds tessarun and tests/sdl/tessarun_close_window; SOURCE_DIR holds the game's
#   files (img/, sound/, map.csv, collision.csv).
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

TakeBuildAndSource --closer "$@"
NeedTools Xvfb xdotool xwininfo import compare od

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb

readonly CloseLimitMillis=1000   # the program must be gone this long after the close
readonly StillMillis=80          # no sleep of the main thread for this long: no frame is drawn
readonly FramesToPit=79          # the right arrow held from the title: the fall into the first pit
readonly FramesToGoal=549        # the right arrow held on the flat level: the goal
readonly Tries=3

# --- the game seen from outside ---------------------------------------------------------------

# The loops that watch the game sample it every 10 ms; on a busy machine starting a process
# costs tens of milliseconds, so they start none: the clock, the pause and /proc are read in
# the shell itself.

# Sets NOW: milliseconds of the wall clock.
Tick() {
  local micros=${EPOCHREALTIME//[.,]/}
  NOW=$((micros / 1000))
}

Now() {
  Tick
  echo "$NOW"
}

# Pauses $1 seconds: a read that times out on a pipe that this shell holds open for writing.
exec {pause_fd}<> <(:)
Pause() { read -r -t "$1" -u "$pause_fd"; }

# Sets SLEEPS: how many times the game's main thread has gone to sleep so far. The file is read
# whole (-d ''): a line at a time, read seeks back, and the kernel then writes it anew, changed.
Sleeps() {
  local status=
  read -r -d '' status 2>/dev/null <"/proc/$GAME_PID/task/$GAME_PID/status"
  [[ $status =~ voluntary_ctxt_switches:[[:space:]]*([0-9]+) ]] ||
    Fail "the game ended by itself: $(cat "$GAME_LOG")"
  SLEEPS=${BASH_REMATCH[1]}
}

# Waits up to $3 seconds for the screen to be within RMSE $2 of picture $1.
WaitForPicture() {
  local picture=$1 most=$2 limit=$3 start difference
  start=$(Now)
  while (( $(Now) - start < limit * 1000 )); do
    difference=$(Difference "$picture")
    awk -v d="$difference" -v m="$most" 'BEGIN { exit !(d <= m) }' && return 0
    sleep 0.2
  done
  Fail "after $limit s the screen is not $(basename "$picture") (RMSE $difference)"
}

# Waits up to 5 s for the screen to differ from the title picture: play has begun.
WaitForPlay() {
  local start difference
  start=$(Now)
  while (( $(Now) - start < 5000 )); do
    difference=$(Difference "$GAME_FOLDER/img/start.png")
    awk -v d="$difference" 'BEGIN { exit !(d > 0.05) }' && return 0
    sleep 0.1
  done
  Fail "Enter did not start play: the title picture is still shown (RMSE $difference)"
}

# Waits until the game draws no more frames: its main thread, having slept at least twice
# since the count $2 was taken (so it ran after whatever was done to it then), has not slept
# for StillMillis. Sets RUNNING_AT: the last time it was seen running before it stood still.
# Gives 1 if that takes $1 ms.
WaitUntilStill() {
  local limit=$1 start sampled previous woke changed
  Tick
  start=$NOW
  Sleeps
  woke=$((SLEEPS - ${2:-$SLEEPS}))
  previous=$SLEEPS
  sampled=$start
  changed=$start
  RUNNING_AT=$start
  while Tick; (( NOW - start < limit )); do
    Sleeps
    if (( SLEEPS != previous )); then
      woke=$((woke + SLEEPS - previous))
      previous=$SLEEPS
      RUNNING_AT=$sampled
      changed=$NOW
    elif (( woke >= 2 && NOW - changed >= StillMillis )); then
      return 0
    fi
    sampled=$NOW
    Pause 0.01
  done
  return 1
}

# Sends the close to the window, as a window manager's close button does, and checks that the
# game ends with status 0 within CloseLimitMillis. Sets CLOSED_AT: when the close had been sent.
Close() {
  local what=$1 from took
  Tick
  from=$NOW
  "$closer" "$WINDOW" || Fail "$what: could not ask the window to close"
  Tick
  CLOSED_AT=$NOW
  WaitForEnd 5
  took=$(($(Now) - from))
  [[ $STATUS -eq 0 ]] || Fail "$what: closing the window ended the game with status $STATUS: $(cat "$GAME_LOG")"
  (( took <= CloseLimitMillis )) || Fail "$what: the game took $took ms to end after the close"
  CLOSE_TOOK=$took
}

# --- the level of flat ground -----------------------------------------------------------------

# Writes a level file of 27 rows of 144 values: rows 0 to 21 all $2, rows 22 to 26 all $3.
WriteFlatLevel() {
  awk -v open="$2" -v ground="$3" 'BEGIN {
    for (row = 0; row < 27; row++) {
      value = row < 22 ? open : ground
      line = value
      for (column = 1; column < 144; column++) line = line "," value
      print line
    }
  }' >"$1"
}

FLAT_FOLDER=$GAME_FOLDER/flat
mkdir "$FLAT_FOLDER"
ln -s ../img "$FLAT_FOLDER/img"
ln -s ../sound "$FLAT_FOLDER/sound"
WriteFlatLevel "$FLAT_FOLDER/map.csv" 0 1
WriteFlatLevel "$FLAT_FOLDER/collision.csv" 0 1

# --- closing the window -------------------------------------------------------------------------
# Each case drives a freshly started game to a place and closes the window there. It gives 1
# when the close could not be placed as meant (MISSED says why); the game has ended either way.

# The steps that bring a fresh game to a screen. Right is pressed before Enter: X repeats the
# last key pressed, and each repeat would wake the game in its waits. PLAY_FROM is when Enter
# went down.
TitleShown() { WaitForPicture "$GAME_FOLDER/img/start.png" 0.02 10; }
PlayWithRightHeld() {
  TitleShown
  xdotool keydown Right
  PLAY_FROM=$(Now)
  Hold Return 0.2
}
LoseShown() {
  PlayWithRightHeld
  WaitForPicture "$GAME_FOLDER/img/loose.png" 0.05 10
  xdotool keyup Right
}
WinShown() {
  PlayWithRightHeld
  sleep "$((FramesToGoal / 60))"
  WaitForPicture "$GAME_FOLDER/img/win.png" 0.05 20
  xdotool keyup Right
}

OnTitle() {
  TitleShown
  Close "on the title"
}

InPlay() {
  TitleShown
  Hold Return 0.2
  WaitForPlay
  Close "in play"
}

# Escape leaves play; 900 ms of waits follow before the Escape check.
WaitAfterEscape() {
  local from
  TitleShown
  Hold Return 0.2
  WaitForPlay
  Sleeps
  from=$(Now)
  Hold Escape 0.1
  WaitUntilStill 700 "$SLEEPS" || { MISSED="play did not stop after Escape within 700 ms"; Close "after Escape"; return 1; }
  Close "in the wait after Escape in play"
  InTime "$from" 900
}

# The right arrow held from the title runs into the first pit; 300 ms of wait follow the fall.
WaitAfterFall() {
  PlayWithRightHeld
  WaitUntilStill 10000 || { xdotool keyup Right; MISSED="play went on for 10 s"; Close "after the fall"; return 1; }
  Close "in the wait after a fall, before the Lose screen"
  xdotool keyup Right
  NotBefore "$PLAY_FROM" "$FramesToPit" && InTime "$RUNNING_AT" 300
}

OnLose() {
  LoseShown
  Close "on the Lose screen"
}

# Space leaves the Lose screen; 600 ms of waits follow before the Escape check.
WaitAfterLose() {
  local from
  LoseShown
  Sleeps
  from=$(Now)
  xdotool keydown space
  WaitUntilStill 500 "$SLEEPS" || { xdotool keyup space; MISSED="the Lose screen went on after Space"; Close "after the Lose screen"; return 1; }
  Close "in the wait after the Lose screen"
  xdotool keyup space
  InTime "$from" 600
}

# The goal reached; 600 ms of waits follow before the Win screen.
WaitAfterGoal() {
  PlayWithRightHeld
  WaitUntilStill 30000 || { xdotool keyup Right; MISSED="play went on for 30 s"; Close "after the goal"; return 1; }
  Close "in the wait after the goal, before the Win screen"
  xdotool keyup Right
  NotBefore "$PLAY_FROM" "$FramesToGoal" && InTime "$RUNNING_AT" 600
}

OnWin() {
  WinShown
  Close "on the Win screen"
}

# Space leaves the Win screen; 300 ms of wait follow before the Escape check.
WaitAfterWin() {
  local from
  WinShown
  Sleeps
  from=$(Now)
  xdotool keydown space
  WaitUntilStill 250 "$SLEEPS" || { xdotool keyup space; MISSED="the Win screen went on after Space"; Close "after the Win screen"; return 1; }
  Close "in the wait after the Win screen"
  xdotool keyup space
  InTime "$from" 300
}

# Whether the close was sent before a wait of $2 ms could have ended, the wait having begun
# after $1 and after RUNNING_AT (the game enters a wait an instant before its thread sleeps in
# it: 20 ms allow for its being pre-empted in between).
InTime() {
  local begun=$1 late
  (( RUNNING_AT - 20 > begun )) && begun=$((RUNNING_AT - 20))
  late=$((CLOSED_AT - begun))
  PLACED=", sent at most $late ms into the $2 ms wait"
  (( late < $2 )) && return 0
  MISSED="the close was sent $late ms after the wait could have begun: not surely within its $2 ms"
  return 1
}

# Whether the game stood still no sooner than $2 play frames after $1: not before it could.
NotBefore() {
  local soonest=$(($2 * 1000 / 60)) ran=$((RUNNING_AT - $1))
  (( ran >= soonest * 9 / 10 )) && return 0
  MISSED="play stood still $ran ms after Enter, before $2 frames could be played"
  return 1
}

# Runs a case in a freshly started game, up to Tries times until the close lands where meant.
Try() {
  local case=$1 folder=${2:-$GAME_FOLDER} attempt start
  for attempt in $(seq "$Tries"); do
    start=$(Now)
    PLACED=
    StartGame "$case-$attempt" "$folder"
    if "$case"; then
      echo "ok: $case: status 0, ${CLOSE_TOOK} ms after the close$PLACED ($((($(Now) - start) / 1000)) s)"
      return 0
    fi
    echo "note: $case: try $attempt: $MISSED (status 0, ${CLOSE_TOOK} ms after the close)"
  done
  Fail "$case: the close missed its place $Tries times (is the machine very busy?)"
}

echo "== closing the window"
Try OnTitle
Try InPlay
Try WaitAfterEscape
Try WaitAfterFall
Try OnLose
Try WaitAfterLose
Try WaitAfterGoal "$FLAT_FOLDER"
Try OnWin "$FLAT_FOLDER"
Try WaitAfterWin "$FLAT_FOLDER"

# --- focus ------------------------------------------------------------------------------------

RootWindow() { xwininfo -root | awk '/Window id:/ { print $4 }'; }

# Sets STILL_TICKS and STILL_SLEEPS: CPU ticks and sleeps of the main thread over $1 seconds.
Watch() {
  local ticks sleeps
  ticks=$(CpuTicks)
  Sleeps
  sleeps=$SLEEPS
  sleep "$1"
  STILL_TICKS=$(($(CpuTicks) - ticks))
  Sleeps
  STILL_SLEEPS=$((SLEEPS - sleeps))
}

# The game used hardly any CPU over the last Watch (running, it uses 15 to 30 ticks in 3 s here,
# standing still 0 to 4). Its main thread may still wake: while a key is held down X repeats
# it, and each repeat wakes the game's event wait, though no frame follows.
CheckIdle() {
  (( STILL_TICKS <= 8 )) || Fail "$1: without focus the game used $STILL_TICKS CPU ticks in 3 s"
}

# Waits up to 3 s for the main thread to sleep again and again: frames are drawn.
WaitForFrames() {
  local start first
  Sleeps
  first=$SLEEPS
  start=$(Now)
  while (( $(Now) - start < 3000 )); do
    Sleeps
    (( SLEEPS - first >= 10 )) && return 0
    sleep 0.05
  done
  Fail "$1: with focus back the game did not go on"
}

# How many pixels differ between two pictures.
Pixels() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print $1 }'; }

echo "== focus taken away and given back"
StartGame focus "$FLAT_FOLDER"
root=$(RootWindow)
TitleShown
for tries in $(seq 50); do
  (( $(Loudest) > 1000 )) && break
  sleep 0.1
done
(( $(Loudest) > 1000 )) || Fail "the title music does not play"

xdotool windowfocus "$root"
sleep 0.3
paused_from=$(AudioBytes)
Watch 3
paused_to=$(AudioBytes)
CheckIdle "on the title"
# No key is held: not even the event wait wakes.
(( STILL_SLEEPS <= 2 )) || Fail "on the title without focus the game went on: its main thread slept $STILL_SLEEPS times"
(( paused_to - paused_from >= 176400 )) ||
  Fail "the sound device wrote only $((paused_to - paused_from)) bytes in 3 s: cannot tell whether the music paused"
paused_loudest=$(Loudest "$paused_from" "$paused_to")
(( paused_loudest < 100 )) || Fail "the music went on without focus (loudest sample $paused_loudest)"
echo "ok: on the title without focus for 3 s: music paused (loudest $paused_loudest), $STILL_TICKS CPU ticks, $STILL_SLEEPS wake-ups"
xdotool windowfocus "$WINDOW"
sleep 0.5
resumed_loudest=$(Loudest "$paused_to")
(( resumed_loudest > 1000 )) || Fail "the music did not go on with focus back (loudest $resumed_loudest)"
WaitForFrames "on the title"
echo "ok: with focus back the music goes on (loudest sample $resumed_loudest)"

Hold Return 0.2
WaitForPlay
xdotool keydown Right
sleep 0.5
xdotool windowfocus "$root"
sleep 0.3
import -window "$WINDOW" "$GAME_FOLDER/before.png" || Fail "cannot take a screenshot"
Watch 3
import -window "$WINDOW" "$GAME_FOLDER/after.png" || Fail "cannot take a screenshot"
CheckIdle "in play"
changed=$(Pixels "$GAME_FOLDER/before.png" "$GAME_FOLDER/after.png")
[[ $changed == 0 ]] || Fail "in play without focus, with the right arrow held, $changed pixels changed in 3 s"
echo "ok: in play without focus for 3 s, right arrow held: not a pixel changed, $STILL_TICKS CPU ticks ($STILL_SLEEPS wake-ups of the event wait)"
xdotool windowfocus "$WINDOW"
WaitForFrames "in play"
sleep 0.3
import -window "$WINDOW" "$GAME_FOLDER/resumed.png" || Fail "cannot take a screenshot"
changed=$(Pixels "$GAME_FOLDER/after.png" "$GAME_FOLDER/resumed.png")
[[ $changed =~ ^[0-9]+$ && $changed -gt 0 ]] || Fail "in play with focus back the picture did not change ($changed)"
xdotool keyup Right
echo "ok: with focus back play goes on ($changed pixels changed)"
Close "in play after the focus came back"
echo "ok: closed in play after the focus came back: status 0, ${CLOSE_TOOK} ms after the close"

# --- level files --------------------------------------------------------------------------------

# Windows titled Tessarun, one a line: "ID WIDTHxHEIGHT". SDL's message box has that title too,
# and xdotool does not see it.
TessarunWindows() {
  xwininfo -root -tree 2>/dev/null |
    awk '/"Tessarun"/ { split($0, a, ")  "); split(a[2], g, "+"); print $1, g[1] }'
}

# Waits up to 5 s for the message box: a window titled Tessarun beside the game's own, once
# that one is 1920x1080 (it is opened smaller, and given its size before the level is read).
WaitForBox() {
  local tries id size game_window box
  for tries in $(seq 100); do
    game_window=
    box=
    while read -r id size; do
      if [[ $size == 1920x1080 ]]; then game_window=$id; else box=$id; fi
    done < <(TessarunWindows)
    [[ -n $game_window && -n $box ]] && { BOX=$box; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || Fail "$1: the game ended before a message box showed: $(cat "$GAME_LOG")"
    sleep 0.05
  done
  Fail "$1: no message box after 5 s: $(cat "$GAME_LOG")"
}

# Spoils file $1 in the way named by $2, starts the game, closes the message box with its close
# button, and checks status 1, the message "$1: $3 in PLACES: $4" on stderr, no window left.
# How long the game takes to end is shown, not bounded: it waits for the tile sheet, decoded
# meanwhile, which on a busy machine has taken up to 2 s.
LevelFileCase() {
  local file=$1 fault=$2 expected folder places from took
  folder=$GAME_FOLDER/$fault
  mkdir "$folder"
  cp -r "$GAME_FOLDER/img" "$GAME_FOLDER/sound" "$GAME_FOLDER/map.csv" "$GAME_FOLDER/collision.csv" "$folder"
  # The game looks for a level missing from its working folder in its own folder too: the
  # build folder has one, so the game must lie in the folder itself.
  cp "$game" "$folder/tessarun"
  case $fault in
    missing) rm "$folder/$file" ;;
    folder) rm "$folder/$file" && mkdir "$folder/$file" ;;
    unreadable) chmod 000 "$folder/$file" ;;
  esac
  # A file found nowhere names every place looked in: the folder (working directory and the
  # game's own at once) and share/tessarun beside it.
  places=$folder
  [[ $fault == missing ]] && places="$folder or $GAME_FOLDER/share/tessarun"
  expected="$file: $3 in $places: $4"
  GAME_LOG=$folder/game.log
  (cd "$folder" && SDL_AUDIODRIVER=dummy exec ./tessarun) >"$GAME_LOG" 2>&1 &
  GAME_PID=$!
  WaitForBox "$file $fault"
  from=$(Now)
  "$closer" "$BOX" || Fail "$file $fault: could not ask the message box to close"
  WaitForEnd 10
  took=$(($(Now) - from))
  [[ $STATUS -eq 1 ]] || Fail "$file $fault: the game ended with status $STATUS, not 1"
  grep -qFx "$expected" "$GAME_LOG" || Fail "$file $fault: the game did not say \"$expected\": $(cat "$GAME_LOG")"
  [[ -z $(TessarunWindows) ]] || Fail "$file $fault: windows are left: $(TessarunWindows)"
  echo "ok: $file $fault: \"$expected\"; the box closed: status 1 in $took ms, no window left"
}

echo "== level files the game cannot use"
LevelFileCase map.csv missing "cannot open it" "No such file or directory"
LevelFileCase collision.csv folder "cannot read it" "is a folder"
if [[ $(id -u) -ne 0 ]]; then
  LevelFileCase collision.csv unreadable "cannot open it" "Permission denied"
else
  echo "note: running as root, a file without read permission can still be read: not tried"
fi

# A terminating signal while the box is up ends the program as it ends any other: by the signal
# (status 128 + its number, as the shell reports it), within 2 s, leaving no window. The game is
# started with the signal's default action, as from a terminal: a shell's background job would
# ignore SIGINT. With `timeout`, which signals its whole process group, timeout's own status 124.

# Starts the game in a new folder named after $1, its level incomplete, and waits for the box.
StartWithBox() {
  local folder=$GAME_FOLDER/signal-$1
  shift
  mkdir "$folder"
  cp -r "$GAME_FOLDER/img" "$GAME_FOLDER/sound" "$GAME_FOLDER/collision.csv" "$folder"
  cp "$game" "$folder/tessarun"
  GAME_LOG=$folder/game.log
  (cd "$folder" && SDL_AUDIODRIVER=dummy exec "$@" ./tessarun) >"$GAME_LOG" 2>&1 &
  GAME_PID=$!
  WaitForBox "$1"
}

# Checks that the game ended with status $2 and left no window, for case $1.
EndedWithNoWindow() {
  local tries
  ((STATUS == $2)) || Fail "$1 with the box up: the game ended with status $STATUS, not $2"
  # The X server takes the windows of a connection that a signal cut a moment after.
  for tries in $(seq 20); do
    [[ -z $(TessarunWindows) ]] && break
    sleep 0.05
  done
  [[ -z $(TessarunWindows) ]] || Fail "$1 with the box up: windows are left: $(TessarunWindows)"
}

SignalCase() {
  local signal=$1 from took
  StartWithBox "$signal" env --default-signal=INT
  from=$(Now)
  kill -s "$signal" "$GAME_PID"
  WaitForEnd 2
  took=$(($(Now) - from))
  EndedWithNoWindow "SIG$signal" $((128 + $(kill -l "$signal")))
  echo "ok: SIG$signal with the box up: ended by the signal (status $STATUS) in $took ms, no window left"
}

echo "== a terminating signal with the message box up"
SignalCase TERM
SignalCase INT
SignalCase HUP
StartWithBox timeout timeout 4
WaitForEnd 7
EndedWithNoWindow "timeout 4" 124
echo "ok: timeout 4 with the box up: ended (status 124) after $ELAPSED ms of waiting, no window left"

echo "window robustness test passed"
