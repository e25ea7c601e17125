#!/bin/bash
# The game installed with `cmake --install`, as a player or a distribution installs it:
#   - the programs, the game's files under share/tessarun, the desktop entry, the icons at every
#     size, the metainfo and the manual pages are installed; the desktop entry passes
#     desktop-file-validate and the metainfo appstreamcli validate --no-net;
#   - the installed tree, moved to a folder named with a space and Japanese characters, still
#     works: started from an empty folder, the game finds its files in share/tessarun beside
#     its program and shows its title, Enter starts play, Escape held ends it with status 0;
#   - the installed tessarun-level, run in a level maker's folder that holds only map.csv and
#     collision.csv, checks the level and draws it with the installed tiles; and imports the
#     installed Tiled map (share/tessarun/tiled/) as the shipped level.
#
# Usage: tests/e2e/install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"
source "$here/installed_game.sh"

TakeBuildAndSource "$@"
NeedTools Xvfb xdotool xwininfo import compare identify desktop-file-validate appstreamcli

trap CleanUp EXIT
GAME_FOLDER=$(mktemp -d)  # removed by CleanUp
cmake --install "$build" --prefix "$GAME_FOLDER/prefix" >/dev/null || Fail "cmake --install failed"
CheckInstalledTree "$GAME_FOLDER/prefix"

moved="$GAME_FOLDER/遊び場 games/tessarun"
mkdir -p "$(dirname "$moved")"
mv "$GAME_FOLDER/prefix" "$moved"
game=$moved/bin/tessarun

levels=$GAME_FOLDER/levels  # removed by CleanUp
mkdir "$levels"
cp "$source_dir/map.csv" "$source_dir/collision.csv" "$levels"
said=$(cd "$levels" && "$moved/bin/tessarun-level" check 2>&1) ||
  Fail "the installed tessarun-level check fails in a folder with only the level files: $said"
said=$(cd "$levels" && "$moved/bin/tessarun-level" render level.png 2>&1) ||
  Fail "the installed tessarun-level render fails in a folder with only the level files: $said"
[[ $(identify -format '%wx%h' "$levels/level.png" 2>/dev/null) == 5760x1080 ]] ||
  Fail "the installed tessarun-level render drew no 5760 x 1080 picture"
(cd "$source_dir" && "$build/tools/level/tessarun-level" render "$levels/beside.png") ||
  Fail "tessarun-level render fails in $source_dir"
cmp -s "$levels/level.png" "$levels/beside.png" ||
  Fail "the installed tiles draw another picture than the tiles beside the level"
echo "ok: the installed tessarun-level checks and draws a folder with only map.csv and collision.csv"
# The installed Tiled map, beside the installed tile sheet, imports as the shipped level.
rm "$levels/map.csv" "$levels/collision.csv"
said=$(cd "$levels" && "$moved/bin/tessarun-level" import "$moved/share/tessarun/tiled/tessarun.tmx" 2>&1) ||
  Fail "the installed tessarun-level import of the installed Tiled map fails: $said"
cmp -s "$levels/map.csv" "$source_dir/map.csv" && cmp -s "$levels/collision.csv" "$source_dir/collision.csv" ||
  Fail "the installed Tiled map imports as another level than the shipped one"
grep -q 'source="../img/tiled.png"' "$moved/share/tessarun/tiled/tiles.tsx" && [ -f "$moved/share/tessarun/img/tiled.png" ] ||
  Fail "the installed tileset 'tiles' does not find the installed tile sheet"
echo "ok: the installed Tiled map imports as the shipped level"

StartXvfb
PlayFromAnEmptyFolder "$source_dir/img/start.png"
echo "install test passed"
