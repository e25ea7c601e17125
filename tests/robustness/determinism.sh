#!/usr/bin/env bash
# The same keys give the same game, byte for byte: on every run and in every build. Runs each
# replay of tests/replays on its level, and a long script of random games (the soak's keys) on
# the shipped files, with tessarun-replay of every build given, twice with the first, and
# compares the outputs with cmp. Then verifies each run of tests/runs (LEVEL-NAME.run, recorded by
# the game in a window on Linux, some of them damaged or edited by hand) with
# tessarun-replay --verify of every build, on its level, and compares those lines too.
#
#   tests/robustness/determinism.sh [--frames N] BUILD_DIR [BUILD_DIR | WINDOWS_EXE | NODE_JS]...
#
# BUILD_DIRs are CMake build folders holding tools/replay/tessarun-replay (the first also
# tools/soak/tessarun-soak), e.g. a Release, a Debug and a sanitizer build. A WINDOWS_EXE is a
# tessarun-replay.exe, run under wine, its carriage returns taken out of its output: the game
# built for Windows plays the same games. A NODE_JS is a tessarun-replay.js built with
# emscripten (scripts/web.sh), run under node: the game built for the browser plays them too.
# N is the length of the random script, 100000 frames unless given.
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/../..")
frames=100000
if [[ ${1:-} == --frames ]]; then
  frames=$2
  shift 2
fi
[[ $# -ge 1 ]] || { echo "usage: $0 [--frames N] BUILD_DIR..." >&2; exit 2; }
builds=()
for build in "$@"; do
  build=$(realpath "$build")
  if [[ $build == *.exe && -f $build ]]; then
    command -v wine >/dev/null || { echo "no wine to run $build" >&2; exit 2; }
  elif [[ $build == *.js && -f $build ]]; then
    command -v node >/dev/null || { echo "no node to run $build" >&2; exit 2; }
  elif [[ ! -x $build/tools/replay/tessarun-replay ]]; then
    echo "no tessarun-replay in $build" >&2
    exit 2
  fi
  builds+=("$build")
done
[[ ${builds[0]} != *.exe && ${builds[0]} != *.js ]] ||
  { echo "the first build is to be a build folder" >&2; exit 2; }
if [[ " ${builds[*]}" == *.exe* ]]; then
  source "$source_dir/tests/windows/wine.sh"
  PrepareWine
fi

# The replay tool of BUILD on SCRIPT in the working directory.
Replay() {
  local build=$1 script=$2
  if [[ $build == *.exe ]]; then
    wine "$build" "$script" | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  if [[ $build == *.js ]]; then
    node "$build" "$script"
    return
  fi
  "$build/tools/replay/tessarun-replay" "$script"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A game folder with the shipped pictures and music and the named level.
MakeFolder() {
  local folder=$1 level=$2
  mkdir -p "$folder"
  cp -r "$source_dir/img" "$source_dir/sound" "$folder"
  if [[ $level == shipped ]]; then
    cp "$source_dir/map.csv" "$source_dir/collision.csv" "$folder"
  else
    # A picture of the level: '#' a solid cell showing tile 1, '.' an open one showing tile 0.
    sed 's/#/1/g; s/\./0/g; s/./&,/g; s/,$//' "$source_dir/tests/replays/levels/$level.level" \
      > "$folder/map.csv"
    cp "$folder/map.csv" "$folder/collision.csv"
  fi
}

# tessarun-replay --verify RUN of BUILD in the working directory.
Verify() {
  local build=$1 run=$2
  if [[ $build == *.exe ]]; then
    wine "$build" --verify "$run" | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  if [[ $build == *.js ]]; then
    node "$build" --verify "$run"
    return
  fi
  "$build/tools/replay/tessarun-replay" --verify "$run"
}

# Replays SCRIPT in FOLDER with every build (the first one twice) and compares the outputs;
# with a fourth argument Verify, verifies the run SCRIPT instead.
Compare() {
  local name=$1 folder=$2 script=$3 command=${4:-Replay} first="" out status i=0
  for build in "${builds[@]}" "${builds[0]}"; do
    out=$work/$name.$i.out
    status=0
    (cd "$folder" && "$command" "$build" "$script") > "$out" 2>&1 || status=$?
    echo "exit status $status" >> "$out"
    if [[ -z $first ]]; then
      first=$out
    elif ! cmp -s "$first" "$out"; then
      echo "FAIL: $name: $build gives other output than ${builds[0]}: $(cmp "$first" "$out" || true)"
      failures=$((failures + 1))
    fi
    i=$((i + 1))
  done
  if [[ $command == Verify ]]; then
    echo "$(head -1 "$first") ($(tail -1 "$first"))"
  else
    echo "$name: $(grep -c "^[0-9]" "$first") frames, md5 $(md5sum < "$first" | cut -c1-12)"
  fi
}

for script in "$source_dir"/tests/replays/*.replay; do
  name=$(basename "$script" .replay)
  level=$(sed -n 's/^# level: *\([^ ]*\).*/\1/p' "$script" | head -1)
  MakeFolder "$work/$name" "$level"
  Compare "$name" "$work/$name" "$script"
done

# Random games on the shipped level: wins, falls, contact, Escape, the title again and again.
MakeFolder "$work/random" shipped
(cd "$work/random" && "${builds[0]}/tools/soak/tessarun-soak" "$frames" --seed 5 \
  --keys "$work/random.replay" > /dev/null)
Compare "random-$frames" "$work/random" "$work/random.replay"

# Runs recorded on Linux, verified alike everywhere: won, lost, edited by hand and damaged.
for run in "$source_dir"/tests/runs/*.run; do
  name=$(basename "$run")
  level=${name%%-*}
  MakeFolder "$work/run-$name" "$level"
  cp "$run" "$work/run-$name/"
  Compare "verify-$name" "$work/run-$name" "$name" Verify
done

if [[ $failures -ne 0 ]]; then
  echo "$failures replay(s) differ"
  exit 1
fi
echo "identical on every run and in every build: ${builds[*]}"
