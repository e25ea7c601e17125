#!/bin/bash
# The CPU time the game's process takes per frame of play, measured from outside in a real
# window: the real game under Xvfb (no window manager), started with Enter, then the CPU time of
# all its threads over some seconds of play divided by the frames in them (60 a second). Unlike
# tessarun-bench, whose figures run with warm caches in a tight loop, this is what a player's
# machine pays: caches cold between frames, the hand-over to the X server, the event handling.
# A measurement, not a test: CI does not run it.
#
# Usage: tests/e2e/cpu_per_frame.sh BUILD_DIR SOURCE_DIR [SCREEN [SECONDS]]
#   SCREEN is the screen's size (default 1920x1080: the window is exactly the frame and drawn
#   on directly; 1366x768: the window fits the screen and every frame is scaled); SECONDS of
#   play defaults to 10.
# Exit status: 0 when the goal (at most 1.5 ms a frame) is met, 1 when not, 2 when it cannot run.
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR SOURCE_DIR [SCREEN [SECONDS]]" >&2; exit 2; }
build=$(realpath "$1")
source_dir=$(realpath "$2")
screen=${3:-1920x1080}
seconds=${4:-10}
game=$build/tessarun
[[ -x $game ]] || { echo "no game binary at $game" >&2; exit 2; }
NeedTools Xvfb xdotool xwininfo

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb "$screen"

# Nanoseconds of CPU time used by every thread of the game so far.
CpuNanoseconds() {
  cat /proc/"$GAME_PID"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before"
StartGame cpu
read -r width height < <(xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
sleep 1
Hold Return 0.3
sleep 1  # play settles
start_cpu=$(CpuNanoseconds)
start_time=$(date +%s%N)
sleep "$seconds"
cpu=$(($(CpuNanoseconds) - start_cpu))
elapsed=$(($(date +%s%N) - start_time))
kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended during the measurement: $(cat "$GAME_LOG")"
kill "$GAME_PID"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after"

awk -v cpu="$cpu" -v elapsed="$elapsed" -v w="$width" -v h="$height" -v screen="$screen" 'BEGIN {
  frames = elapsed / 1e9 * 60
  per_frame = cpu / 1e6 / frames
  printf "screen %s, window %dx%d%s\n", screen, w, h, (w == 1920 && h == 1080) ? " (drawn on directly)" : " (every frame scaled)"
  printf "CPU time of the game: %.1f ms over %.2f s of play (%.0f frames at 60 a second)\n", cpu / 1e6, elapsed / 1e9, frames
  printf "per frame: %.2f ms   goal <= 1.5 ms   %s\n", per_frame, per_frame <= 1.5 ? "met" : "NOT MET"
  exit per_frame <= 1.5 ? 0 : 1
}'
