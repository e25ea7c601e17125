#!/bin/bash
# The Windows build's figures under wine on Xvfb (no window manager), each against its goal:
#   - how late the pacer's timer wakes, against two other ways of sleeping (no goal: the choice);
#   - frame pacing: the pacing probe's play frame, mid-scroll (median 16.7 +- 0.3 ms, at least
#     99 % of the intervals under 20 ms);
#   - CPU time of the game's process, as a share of one core, on the title and in play (at most
#     15 %);
#   - start-up to the first frame with a warm wineserver: from starting wine to the window
#     showing, which it does with its first frame (the median of five starts).
# A measurement, not a test: CI does not run it.
#
# Usage: tests/windows/measure.sh WINDOWS_BUILD_DIR [SCREEN [SECONDS]]
#   WINDOWS_BUILD_DIR is build-windows (scripts/windows.sh); SCREEN the screen's size, 1920x1080
#   unless given (the window then fits it with its borders, and frames are scaled; 2560x1440
#   gives a 1920x1080 window, drawn on directly); SECONDS of each CPU measurement, 10 unless given.
# Exit status: 0 when every goal is met, 1 when one is not, 2 when it cannot run.
set -uo pipefail

here=$(dirname "$0")
source "$here/../e2e/xvfb.sh"
source "$here/wine.sh"

[[ $# -ge 1 ]] || { echo "usage: $0 WINDOWS_BUILD_DIR [SCREEN [SECONDS]]" >&2; exit 2; }
build=$(realpath "$1")
screen=${2:-1920x1080}
seconds=${3:-10}
[[ -d $build/Tessarun && -f $build/bench/tessarun-pacing-probe.exe &&
   -f $build/bench/tessarun-windows-timer-probe.exe ]] ||
  { echo "no Tessarun folder or pacing probe in $build: run scripts/windows.sh" >&2; exit 2; }
NeedTools Xvfb xdotool wine

trap 'CleanUp; StopWineServer' EXIT
PrepareWine
GAME_FOLDER=$(mktemp -d)
cp -r "$build/Tessarun/." "$build/bench/tessarun-pacing-probe.exe" "$GAME_FOLDER"
game=$GAME_FOLDER/tessarun.exe
StartXvfb "$screen"
StartWineServer
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before; screen $screen"
met=0

echo "== waking to 60 Hz deadlines"
wine "$build/bench/tessarun-windows-timer-probe.exe" | tr -d '\r'

echo "== pacing"
(cd "$GAME_FOLDER" && SDL_AUDIODRIVER=dummy wine tessarun-pacing-probe.exe 900) | tr -d '\r'
[[ ${PIPESTATUS[0]} -eq 0 ]] || met=1

# The share of a core the game used over SECONDS, against the goal. From its clock ticks
# (xvfb.sh), which count its ended threads too: wine's threads come and go.
CpuShare() {
  local what=$1 start_cpu start_time cpu elapsed
  start_cpu=$(CpuTicks)
  start_time=$(date +%s%N)
  sleep "$seconds"
  cpu=$((($(CpuTicks) - start_cpu) * 10000000))
  elapsed=$(($(date +%s%N) - start_time))
  kill -0 "$GAME_PID" 2>/dev/null || Fail "the game ended during the measurement"
  awk -v cpu="$cpu" -v elapsed="$elapsed" -v what="$what" 'BEGIN {
    share = 100 * cpu / elapsed
    printf "CPU %-8s %5.1f %% of a core (%.2f ms a frame)   goal <= 15 %%   %s\n", what, share,
      cpu / 1e6 / (elapsed / 1e9 * 60), share <= 15 ? "met" : "NOT MET"
    exit share <= 15 ? 0 : 1
  }' || met=1
}

GAME_LAUNCHER=(wine)
GAME_START_SECONDS=10
GAME_POLL_SECONDS=0.01  # start-up to the window, to 10 ms or so

StopWindowsGame() {
  kill "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=
  # Until the window is gone, so that the next start waits for a window of its own.
  while xdotool search --onlyvisible --name '^Tessarun$' >/dev/null 2>&1; do sleep 0.05; done
}

echo "== CPU"
StartGame measure
read -r width height < <(xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
echo "window ${width}x$height$([[ ${width}x$height == 1920x1080 ]] && echo ", drawn on directly" || echo ", every frame scaled")"
sleep 2
CpuShare title
xdotool windowfocus "$WINDOW"
Hold Return 0.3
sleep 1
CpuShare "in play"
StopWindowsGame

echo "== start-up to the first frame, wineserver warm"
times=()
for run in 1 2 3 4 5; do
  StartGame measure
  times+=("$STARTED")
  StopWindowsGame
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "start-up: median %d ms (of %s)\n", t[3], t[1] " " t[2] " " t[3] " " t[4] " " t[5] }'
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after"
exit $met
