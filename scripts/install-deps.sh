#!/usr/bin/env bash
# Installs what Tessarun needs on Debian 12: the build tools, the SDL2 family, the font, the
# test tools (GoogleTest, Google Benchmark, clang's libFuzzer and sanitizers, Xvfb with xdotool,
# ImageMagick and the openbox window manager for the tests in a real window, wine for the
# Windows build's, the Tiled editor), what the art generator uses and the XML readers of the
# level tool; the board server's libraries, PostgreSQL and haproxy for its tests.
set -euo pipefail

packages=(
  # building
  cmake g++ make pkg-config
  # the game
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev
  fonts-ipafont-gothic
  # the tests
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick
  # a real window manager, for the tests of the window's size, resizing and fullscreen
  openbox
  # the X server's fonts, with which SDL draws its message box under Xvfb
  xfonts-base
  # the tests of the Windows build (scripts/windows.sh installs what building it needs)
  wine wine64 unzip
  # the art generator
  libpng-dev lame
  # the level tool's reader of Tiled maps (pugixml, and expat, which checks that the XML is
  # well-formed), and Tiled itself, which the tests open the shipped map in
  libpugixml-dev libexpat1-dev tiled
  # zlib: the replay tool's links that play a run in the page (raw deflate)
  zlib1g-dev
  # the install and the Debian package: the tools' manual pages made from their --help, the
  # validators, dpkg-shlibdeps, lintian
  help2man desktop-file-utils appstream dpkg-dev lintian
  # groff, which reads the manual pages in the tools' test; the Debian copyright file's parser
  groff-base python3-debian
  # the board (tessarun-board): HTTP on Boost.Beast and Asio, JSON, its two stores, Unicode's
  # tables for players' names (NFC and character categories, from utf8proc); and for its tests
  # and benchmark: the PostgreSQL server (a throwaway cluster per test), haproxy in front of two
  # boards, wrk for the read load, curl
  libboost-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libutf8proc-dev
  postgresql haproxy wrk curl
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
