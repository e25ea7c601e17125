#!/usr/bin/env bash
# Makes every asset of the game from the sources in tools/assets, in one go:
#   img/*.png, map.csv and collision.csv   (written by the tessarun-assets generator)
#   sound/titleBgm.mp3                     (the generator's WAV, encoded by LAME)
#
# Usage: tools/assets/generate.sh [BUILD_DIR]     (default: build-assets in the repository)
# Needs: cmake, a C++20 compiler, libpng (Debian: libpng-dev) and lame (Debian: lame).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-assets}"

cmake -S "$root/tools/assets" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target tessarun-assets -j "$(nproc 2>/dev/null || echo 2)" > /dev/null

mkdir -p "$root/img" "$root/sound"
wav="$build/titleBgm.wav"
"$build/tessarun-assets" "$root/tools/assets" "$root" "$wav"

# 44.1 kHz joint stereo at a constant 160 kbit/s; the tags carry the title only, so the same
# WAV always gives the same MP3.
lame --quiet -b 160 -m j -q 2 --noreplaygain \
  --tt "Tessarun (title)" --ta "Tessarun" \
  "$wav" "$root/sound/titleBgm.mp3"
echo "generate.sh: sound/titleBgm.mp3 encoded ($(lame --version | head -n 1))"
