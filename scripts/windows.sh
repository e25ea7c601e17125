#!/usr/bin/env bash
# Builds Tessarun for 64-bit Windows on Debian with mingw-w64:
#   build-windows/Tessarun/              the game's folder: tessarun.exe, the tools, the game's
#                                        files and the level as a Tiled map (tiled/), the font
#                                        and its licence, README.txt, the game's licences
#                                        (LICENSE.txt, LICENSES/)
#   build-windows/Tessarun-windows.zip   that folder, zipped, for players
# Debian ships no Windows build of the SDL family, nor of pugixml and expat (the readers of Tiled
# maps), so they are built here from Debian's own source packages, as static libraries, once:
# into a cache folder outside the clone (TESSARUN_WINDOWS_CACHE, by default
# ~/.cache/tessarun-windows) that later runs reuse.
# The executables are static: they need no DLL beside them, only Windows' own.
# `scripts/windows.sh packages` stops once Debian's packages are installed, `scripts/windows.sh
# libraries` once the libraries are built.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build-windows
cache=${TESSARUN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarun-windows}
# Raise when the libraries are to be built differently; a cache of another generation is
# built again.
libraries_generation=3
prefix=$cache/prefix
jobs=$(nproc)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

InstallPackages() {
  local packages=(cmake make zip dpkg-dev fonts-ipafont-gothic
                  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -eq 0 ]; then return; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Source packages come from the archive the machine already uses: each "Types: deb" stanza of
# its deb822 sources, again as deb-src.
AddSourceEntries() {
  if grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$sources" ]; then
    echo "windows.sh: no deb-src entry and no $sources to make one from" >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' "$sources" |
    $sudo tee /etc/apt/sources.list.d/tessarun-deb-src.sources >/dev/null
  $sudo apt-get update -q
}

# The build of one library: its CMake with our toolchain, installed into the prefix.
BuildLibrary() {
  local name=$1 folder=$2
  shift 2
  echo "== $name"
  cmake -S "$folder" -B "$cache/build/$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build/$name.log"
  cmake --build "$cache/build/$name" -j"$jobs" >>"$cache/build/$name.log"
  cmake --install "$cache/build/$name" >>"$cache/build/$name.log"
}

BuildLibraries() {
  local stamp=$prefix/.generation-$libraries_generation
  if [ -f "$stamp" ]; then return; fi
  AddSourceEntries
  rm -rf "$cache"
  mkdir -p "$cache/sources" "$cache/build"
  (
    cd "$cache/sources"
    apt-get source -q libsdl2 libsdl2-mixer libsdl2-ttf libsdl2-image freetype pugixml >/dev/null
    # The security suite may name a libpng or an expat whose source the archive does not serve
    # yet.
    apt-get source -q libpng1.6 >/dev/null 2>&1 || apt-get source -q libpng1.6/bookworm >/dev/null
    apt-get source -q expat >/dev/null 2>&1 || apt-get source -q expat/bookworm >/dev/null
  )
  SourceFolder() { find "$cache/sources" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

  BuildLibrary SDL2 "$(SourceFolder libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  BuildLibrary libpng "$(SourceFolder libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
  # freetype against mingw's zlib: its own copy of zlib clashes with libz.a in a program that
  # also links libpng.
  BuildLibrary freetype "$(SourceFolder freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  BuildLibrary SDL2_ttf "$(SourceFolder libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
  # MP3 through SDL_mixer's built-in dr_mp3; Debian's source carries no vendored libraries.
  BuildLibrary SDL2_mixer "$(SourceFolder libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF
  # PNG through SDL_image's built-in stb decoder; the game reads nothing else.
  BuildLibrary SDL2_image "$(SourceFolder libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JPG=OFF
  # The game and the level tool read Tiled maps with them.
  BuildLibrary pugixml "$(SourceFolder pugixml)" -DPUGIXML_BUILD_TESTS=OFF
  # Debian's expat source is upstream's repository: the library is its folder expat/. Debian
  # builds it with autotools, which define XML_DTD as 1, and its security patches test
  # XML_DTD == 1, where expat's CMake would define it empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' \
    "$(SourceFolder expat)/expat/expat_config.h.cmake"
  BuildLibrary expat "$(SourceFolder expat)/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
  touch "$stamp"
}

BuildGame() {
  cmake -S "$source_dir" -B "$build_dir" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DTESSARUN_TESTS=OFF
  cmake --build "$build_dir" -j"$jobs" --target tessarun tessarun-replay tessarun-level \
    tessarun-pacing-probe tessarun-windows-timer-probe tessarun-windows-box-text
}

# The folder a player unzips: the programs, the game's files, the font the game draws its text
# with (Windows has no fontconfig to find one) and that font's licence beside it, the game's
# own licences. The texts get Windows' line ends.
MakeFolder() {
  local folder=$build_dir/Tessarun
  rm -rf "$folder" "$build_dir/Tessarun-windows.zip"
  mkdir -p "$folder"
  cp "$build_dir"/tessarun.exe "$build_dir"/tools/replay/tessarun-replay.exe \
    "$build_dir"/tools/level/tessarun-level.exe "$folder"/
  cp -r img sound map.csv collision.csv tiled "$folder"/
  cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$folder"/
  cp /usr/share/doc/fonts-ipafont-gothic/copyright "$folder"/ipag-licence.txt
  sed 's/$/\r/' packaging/windows/README.txt >"$folder"/README.txt
  sed 's/$/\r/' LICENSE >"$folder"/LICENSE.txt
  mkdir -p "$folder"/LICENSES
  for text in LICENSES/*.txt; do sed 's/$/\r/' "$text" >"$folder/$text"; done
  (cd "$build_dir" && zip -q -r -9 Tessarun-windows.zip Tessarun)
  echo "Built $folder and $build_dir/Tessarun-windows.zip"
}

InstallPackages
if [ "${1:-}" = packages ]; then exit 0; fi
BuildLibraries
if [ "${1:-}" = libraries ]; then exit 0; fi
BuildGame
MakeFolder
