#!/usr/bin/env bash
# The game for the browser: installs what the build and its tests need (Debian's emscripten
# and chromium, puppeteer-core from npm into a cache outside the clone), builds it with
# emscripten into build-web/ and lays out build-web/site/, a static folder that any web server
# can serve (index.html and its files, the font and its licence).
#
#   scripts/web.sh          install what is missing, build build-web/site/
#   scripts/web.sh serve    serve build-web/site/ on http://127.0.0.1:8000/
#   scripts/web.sh install  only install what the build and its tests need
#   scripts/web.sh test [NATIVE_BUILD]
#                           build, then test it: every replay under node gives the output of the
#                           native build's replay tool (NATIVE_BUILD, build/ unless given) byte
#                           for byte, the page's font holds every character the game
#                           draws, and the page is played in headless Chromium
#
# TESSARUN_WEB_BUILD names the build folder (build-web/ unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# Another build folder may be named, to keep two builds apart.
build_dir=${TESSARUN_WEB_BUILD:-$source_dir/build-web}
# puppeteer-core for the browser test; it downloads no browser (Debian's chromium is used).
node_cache=${TESSARUN_WEB_CACHE:-$HOME/.cache/tessarun-web}
puppeteer_version=24

Install() {
  # python3-fonttools cuts the page's font down to the characters the game draws.
  local packages=(emscripten chromium nodejs fonts-ipafont-gothic python3-fonttools imagemagick
                  cmake make)
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  # Node may come from elsewhere than Debian, with its own npm.
  command -v npm >/dev/null || missing+=(npm)
  if [[ ${#missing[@]} -gt 0 ]]; then
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [[ ! -d $node_cache/node_modules/puppeteer-core ]]; then
    mkdir -p "$node_cache"
    npm install --prefix "$node_cache" --no-save --no-audit --no-fund \
      "puppeteer-core@$puppeteer_version" >/dev/null
  fi
}

Build() {
  # Debian's emscripten keeps acorn where only Debian's node looks by itself.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
  echo "The site: $build_dir/site/ (scripts/web.sh serve)"
}

case ${1:-build} in
  install)
    Install
    ;;
  build)
    Install
    Build
    ;;
  serve)
    [[ -f $build_dir/site/index.html ]] || { echo "no site yet: run scripts/web.sh first" >&2; exit 2; }
    exec node "$source_dir/tools/web/serve.js" "$build_dir/site" "${2:-8000}"
    ;;
  test)
    native=${2:-$source_dir/build}
    [[ -x $native/tools/replay/tessarun-replay ]] ||
      { echo "no native build in $native to compare with (cmake -S . -B build)" >&2; exit 2; }
    Install
    Build
    tests/robustness/determinism.sh --frames 20000 "$native" \
      "$build_dir/tools/replay/tessarun-replay.js"
    # The page's font against the game's texts, with the python the build cut it with.
    echo "== tests/web/font_test.py"
    python=$(sed -n 's/^TESSARUN_FONT_PYTHON:FILEPATH=//p' "$build_dir/CMakeCache.txt")
    "${python:-/usr/bin/python3}" tests/web/font_test.py "$build_dir/site"
    # Every browser test of tests/web, each given the site and the replay tool.
    for test in tests/web/*_test.js; do
      echo "== $test"
      NODE_PATH=$node_cache/node_modules node "$test" "$build_dir/site" \
        "$build_dir/tools/replay/tessarun-replay.js"
    done
    ;;
  *)
    echo "usage: $0 [serve [PORT] | test]" >&2
    exit 2
    ;;
esac
