#!/usr/bin/env bash
# Runs a fuzzer for a number of seconds from its kept corpus: corpus/ for the level file
# fuzzer, tiled_map_corpus/ (and the dictionary tiled_map.dict) for the Tiled map fuzzer.
#   tests/fuzz/run.sh FUZZER SECONDS [--keep]
# New inputs it finds go to a scratch folder, or with --keep into the kept corpus.
set -euo pipefail
fuzzer=$1
seconds=$2
here="$(dirname "$0")"
options=(-max_len=8192)
corpus="$here/corpus"
if [ "$(basename "$fuzzer")" = tiled_map_fuzzer ]; then
  # A whole map is some 8 KB of CSV before any XML around it.
  options=(-max_len=32768 -dict="$here/tiled_map.dict")
  corpus="$here/tiled_map_corpus"
fi
if [ "${3:-}" = "--keep" ]; then
  found="$corpus"
else
  found=$(mktemp -d)
  trap 'rm -rf "$found"' EXIT
fi
"$fuzzer" -max_total_time="$seconds" "${options[@]}" -timeout=10 -print_final_stats=1 \
  "$found" "$corpus"
