#!/bin/bash
# Pacing in a real window: the game's own play frame, mid-scroll, under Xvfb (1920x1080x24 unless
# another screen size is given, no window manager), and the intervals between the frames it
# presents. On a smaller screen the window fits it and every frame is scaled into it. Prints, each against its
# goal: how many frames were measured (at least 600), their median interval (16.7 +- 0.3 ms)
# and the share under 20 ms (at least 99 %), with the machine's load, since the last figure
# needs two cores not saturated by other work. A measurement, not a test: CI does not run it.
#
# Usage: tests/e2e/pacing.sh BUILD_DIR SOURCE_DIR [FRAMES [SCREEN]]
#   FRAMES defaults to 900, SCREEN (the screen's size, e.g. 1366x768) to 1920x1080.
# Exit status: 0 when every goal is met, 1 when one is not, 2 when it cannot run.
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR SOURCE_DIR [FRAMES [SCREEN]]" >&2; exit 2; }
build=$(realpath "$1")
source_dir=$(realpath "$2")
frames=${3:-900}
screen=${4:-1920x1080}
probe=$build/bench/tessarun-pacing-probe
[[ -x $probe ]] || { echo "no pacing probe at $probe" >&2; exit 2; }
NeedTools Xvfb xwininfo

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb "$screen"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before"
(cd "$GAME_FOLDER" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$GAME_FOLDER/audio.raw \
  "$probe" "$frames" 2> >(grep -v '^CRITICAL' >&2))
status=$?
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after"
exit $status
