#!/usr/bin/env bash
# Runs a fuzzer for a number of seconds from its kept corpus: corpus/ for the level file fuzzer,
# corpus-NAME/ for NAME_fuzzer (corpus-run_file/, corpus-tiled_map/, corpus-board_name/); the
# Tiled map fuzzer also takes the dictionary tiled_map.dict.
#   tests/fuzz/run.sh FUZZER SECONDS [--keep]
# New inputs it finds go to a scratch folder, or with --keep into the kept corpus.
set -euo pipefail
fuzzer=$1
seconds=$2
here="$(dirname "$0")"
name=$(basename "$fuzzer")
name=${name%_fuzzer}
corpus="$here/corpus"
if [[ $name != level_file ]]; then corpus="$here/corpus-$name"; fi
options=(-max_len=8192)
if [[ $name == tiled_map ]]; then
  # A whole map is some 8 KB of CSV before any XML around it.
  options=(-max_len=32768 -dict="$here/tiled_map.dict")
fi
if [ "${3:-}" = "--keep" ]; then
  found="$corpus"
else
  found=$(mktemp -d)
  trap 'rm -rf "$found"' EXIT
fi
"$fuzzer" -max_total_time="$seconds" "${options[@]}" -timeout=10 -print_final_stats=1 \
  "$found" "$corpus"
