#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test: the unit tests and
# replays, the tools, the game in a real window under Xvfb, the game installed and its Debian
# package installed with apt-get, played and removed, the same headless tests and a short
# soak under AddressSanitizer and UndefinedBehaviorSanitizer, the replays and the recorded runs'
# verification compared across builds, bounded runs of the level file, run file, Tiled map and
# board name fuzzers under both sanitizers, the web build under node and in headless Chromium,
# and the Windows build under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Each stage says how long it took, from the start, so that a slow one shows.
Stage() { echo "== $* ($((SECONDS / 60)) min $((SECONDS % 60)) s in)"; }

Stage "the Release build and its tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
tests/e2e/package_test.sh build .

# What the web and Windows builds need from Debian and npm is fetched and installed while the
# sanitizer build compiles (no test runs beside it), and waited for before its tests.
Stage "the sanitizer build, the web and Windows builds' packages beside it"
installs_log=$(mktemp)
(scripts/web.sh install && scripts/windows.sh packages) >"$installs_log" 2>&1 &
installs=$!
# Everything headless again under AddressSanitizer and UndefinedBehaviorSanitizer, a short soak
# among the tests; then the replays compared byte for byte between this build and Release.
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARUN_SANITIZE=address,undefined \
  -DTESSARUN_SDL=OFF
cmake --build build-san -j"$(nproc)"
if ! wait "$installs"; then
  cat "$installs_log"
  echo "test.sh: the web and Windows builds' packages could not be installed" >&2
  exit 1
fi
Stage "the sanitizer build's tests"
ctest --test-dir build-san --output-on-failure -j"$(nproc)"
tests/robustness/determinism.sh build build-san

# The fuzzers, two at a time: each is single-threaded and runs for its seconds on a core of its
# own.
Stage "the fuzzers"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSARUN_FUZZ=ON -DTESSARUN_SDL=OFF -DTESSARUN_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target level_file_fuzzer run_file_fuzzer tiled_map_fuzzer \
  board_name_fuzzer
Together() {
  local pids=() failed=0 pid
  for command in "$@"; do
    $command &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}
Together "tests/fuzz/run.sh build-fuzz/tests/fuzz/level_file_fuzzer 60" \
         "tests/fuzz/run.sh build-fuzz/tests/fuzz/tiled_map_fuzzer 60"
Together "tests/fuzz/run.sh build-fuzz/tests/fuzz/run_file_fuzzer 30" \
         "tests/fuzz/run.sh build-fuzz/tests/fuzz/board_name_fuzzer 30"

# The game built for the browser (scripts/web.sh installs emscripten, chromium and, into a cache
# outside the clone, puppeteer-core): the replays under node give this build's output byte for
# byte, and the page is played in headless Chromium.
Stage "the web build and its tests"
scripts/web.sh test build

# The game built for Windows (its libraries are built once into a cache outside the clone), run
# under wine: the same games as on Linux, replay by replay and a long random one, and the zip a
# player gets, played in a real window.
Stage "the Windows build and its tests"
scripts/windows.sh
tests/robustness/determinism.sh build build-windows/Tessarun/tessarun-replay.exe
tests/windows/wine_test.sh build-windows/Tessarun-windows.zip build .
Stage "every test passed"
