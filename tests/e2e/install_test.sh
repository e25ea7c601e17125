#!/bin/bash
# The game installed with `cmake --install`, as a player or a distribution installs it:
#   - the programs, the game's files under share/tessarun, the desktop entry, the icons at every
#     size, the metainfo and the manual pages are installed; the desktop entry passes
#     desktop-file-validate and the metainfo appstreamcli validate --no-net;
#   - the installed tree, moved to a folder named with a space and Japanese characters, still
#     works: started from an empty folder, the game finds its files in share/tessarun beside
#     its program and shows its title, Enter starts play, Escape held ends it with status 0.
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
StartXvfb
PlayFromAnEmptyFolder "$source_dir/img/start.png"
echo "install test passed"
