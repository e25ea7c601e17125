#!/bin/bash
# The Debian package as a player installs it, on this machine itself (it needs root or sudo,
# so it runs in scripts/test.sh, not among the tests of ctest):
#   - `cpack -G DEB` in the build folder makes tessarun_VERSION_amd64.deb, whose dependencies
#     dpkg-shlibdeps found, and lintian finds no error in it;
#   - `apt-get install ./tessarun_*.deb` installs the tree under /usr: the checks of
#     installed_game.sh pass there, and `tessarun` from PATH, started in an empty folder under
#     Xvfb, shows the title, plays and ends with status 0;
#   - `apt-get remove` takes it all away again.
#
# Usage: tests/e2e/package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

here=$(dirname "$0")
source "$here/xvfb.sh"
source "$here/installed_game.sh"

TakeBuildAndSource "$@"
NeedTools Xvfb xdotool xwininfo import compare identify desktop-file-validate appstreamcli \
  cpack lintian dpkg-shlibdeps apt-get

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
dpkg-query -W tessarun >/dev/null 2>&1 && Fail "a tessarun package is installed already: remove it first"

trap 'CleanUp; $sudo apt-get remove -y -q tessarun >/dev/null 2>&1' EXIT
GAME_FOLDER=$(mktemp -d)  # removed by CleanUp

(cd "$build" && rm -f tessarun_*.deb && cpack -G DEB >"$GAME_FOLDER/cpack.log" 2>&1) ||
  Fail "cpack failed: $(cat "$GAME_FOLDER/cpack.log")"
version=$("$game" --version | awk '{ print $2 }')
deb=$build/tessarun_${version}_amd64.deb
[[ -f $deb ]] || Fail "cpack made no $deb: $(ls "$build"/*.deb 2>&1)"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libc6 fonts-ipafont-gothic; do
  [[ $depends == *"$package"* ]] || Fail "the package does not depend on $package: $depends"
done
echo "ok: $(basename "$deb"), depends on: $depends"

# Errors fail; warnings and infos are shown.
lintian --tag-display-limit 0 "$deb" >"$GAME_FOLDER/lintian.log" 2>&1
grep -v '^N' "$GAME_FOLDER/lintian.log" | grep -v 'running with root' | sed 's/^/lintian: /'
! grep -q '^E:' "$GAME_FOLDER/lintian.log" || Fail "lintian finds errors in $deb"
echo "ok: lintian finds no error"

cp "$deb" "$GAME_FOLDER/"
(cd "$GAME_FOLDER" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q ./"$(basename "$deb")" \
  >"$GAME_FOLDER/apt.log" 2>&1) || Fail "apt-get install failed: $(cat "$GAME_FOLDER/apt.log")"
[[ $(command -v tessarun) == /usr/bin/tessarun ]] || Fail "tessarun on PATH is '$(command -v tessarun)'"
CheckInstalledTree /usr
game=$(command -v tessarun)
StartXvfb
PlayFromAnEmptyFolder "$source_dir/img/start.png"

$sudo apt-get remove -y -q tessarun >"$GAME_FOLDER/apt.log" 2>&1 || Fail "apt-get remove failed"
[[ ! -e /usr/bin/tessarun && ! -e /usr/share/tessarun ]] || Fail "apt-get remove left the game behind"
echo "ok: apt-get remove takes the game away"
echo "package test passed"
