#!/bin/bash
# Measures, in a real window under Xvfb (1920x1080x24, no window manager), what the game's
# frames feel like on this machine: the rendering path chosen, start-up to the first presented
# frame, the interval between presented frames over the given number of play frames (median,
# 99th percentile, share under 20 ms), drawing and hand-over cost, CPU use and allocations per
# frame. It runs tessarun_pacing_probe, which plays the game's own frames mid-scroll.
#
# Usage: tests/e2e/pacing.sh BUILD_DIR SOURCE_DIR [FRAMES]   (FRAMES defaults to 900)
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"

[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR SOURCE_DIR [FRAMES]" >&2; exit 2; }
build=$(realpath "$1")
source_dir=$(realpath "$2")
frames=${3:-900}
probe=$build/tests/sdl/tessarun_pacing_probe
[[ -x $probe ]] || Fail "no pacing probe at $probe"
NeedTools Xvfb xwininfo

trap CleanUp EXIT
MakeGameFolder "$source_dir"
StartXvfb
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
(cd "$GAME_FOLDER" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$GAME_FOLDER/audio.raw \
  "$probe" "$frames" 2>&1 | grep -v '^CRITICAL')
