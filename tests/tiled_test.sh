#!/usr/bin/env bash
# The shipped level in the real Tiled editor (Debian's tiled, run without a display): it opens
# the map and exports its two layers as the game's level files; its renderer draws the map as
# the game's level tool draws the level; saved by Tiled, the map is the generator's byte for
# byte; and saved with its tilesets embedded, tessarun-level import turns it back into the
# game's level files.
#   tests/tiled_test.sh BUILD_DIR SOURCE_DIR
# Without tiled installed it says so and is skipped (status 77); scripts/install-deps.sh and so CI
# install it.
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
level="$build/tools/level/tessarun-level"
if ! command -v tiled > /dev/null; then
  echo "SKIP: tiled is not installed (Debian: apt-get install tiled; scripts/install-deps.sh does)"
  exit 77
fi
export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The map's folder as it lies in the tree: the tilesets beside it, the tile sheet in ../img.
mkdir -p "$work/tiled" "$work/img" "$work/out"
cp "$source"/tiled/* "$work/tiled/"
cp "$source/img/tiled.png" "$work/img/"
cd "$work"

# Tiled's CSV export writes each tile layer to a file of its own, local tile ids with -1 for an
# empty cell; the game's files number the same tiles, with tile 0 (open) for an empty cell.
if ! tiled --export-map csv tiled/tessarun.tmx out/level.csv > tiled.log 2>&1; then
  fail "tiled cannot export the shipped map: $(cat tiled.log)"
fi
for layer in map collision; do
  exported="out/level_$layer.csv"
  if [ ! -f "$exported" ]; then
    fail "tiled exported no layer '$layer'"
    continue
  fi
  awk 'BEGIN { FS = OFS = "," } { for (i = 1; i <= NF; i++) if ($i == "-1") $i = 0; print }' \
    "$exported" > "out/$layer.csv"
  cmp -s "out/$layer.csv" "$source/$layer.csv" ||
    fail "layer '$layer' as Tiled exports it differs from $layer.csv: $(cmp "out/$layer.csv" "$source/$layer.csv")"
done

# Tiled's own renderer draws the layer 'map' pixel for pixel as the game's level tool draws the
# level: the tileset is the game's tile sheet, found from the map, and every tile in its place.
if tmxrasterizer --no-smoothing --hide-layer collision tiled/tessarun.tmx out/tiled.png > tiled.log 2>&1; then
  (cd "$source" && "$level" render "$work/out/game.png") || fail "tessarun-level render failed"
  convert out/tiled.png -background black -flatten -alpha off out/tiled-black.png
  convert out/game.png -alpha off out/game-rgb.png
  differing=$(compare -metric AE out/tiled-black.png out/game-rgb.png null: 2>&1)
  [ "$differing" = 0 ] || fail "Tiled draws the map otherwise than tessarun-level render: $differing pixels differ"
else
  fail "tmxrasterizer cannot draw the shipped map: $(cat tiled.log)"
fi

# Tiled writes the map as the generator does: a save changes only what the level maker changes.
tiled --export-map tmx tiled/tessarun.tmx tiled/saved.tmx > tiled.log 2>&1 ||
  fail "tiled cannot save the shipped map: $(cat tiled.log)"
cmp -s tiled/saved.tmx tiled/tessarun.tmx ||
  fail "the map saved by Tiled differs from the generator's: $(diff tiled/saved.tmx tiled/tessarun.tmx | head -n 5)"

# Saved by Tiled with its tilesets in it (known by their names then), it still imports as the
# game's level.
tiled --embed-tilesets --export-map tmx tiled/tessarun.tmx out/embedded.tmx > tiled.log 2>&1 ||
  fail "tiled cannot save the map with its tilesets embedded: $(cat tiled.log)"
grep -q '<tileset firstgid="1" name="tiles"' out/embedded.tmx ||
  fail "the map saved with embedded tilesets holds no embedded tileset 'tiles'"
mkdir imported
(cd imported && "$level" import ../out/embedded.tmx) || fail "import of the map saved by Tiled failed"
for file in map.csv collision.csv; do
  cmp -s "imported/$file" "$source/$file" || fail "imported $file differs from the shipped one"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "Tiled ($(tiled --version 2>/dev/null | head -n 1)) opens the shipped map: both layers are the game's files"
