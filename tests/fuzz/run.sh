#!/usr/bin/env bash
# Runs a fuzzer for a number of seconds from its kept corpus: corpus/ for the level file fuzzer,
# corpus-run_file/ for the run file fuzzer (corpus-NAME/ for NAME_fuzzer).
#   tests/fuzz/run.sh FUZZER SECONDS [--keep]
# New inputs it finds go to a scratch folder, or with --keep into the kept corpus.
set -euo pipefail
fuzzer=$1
seconds=$2
name=$(basename "$fuzzer")
corpus="$(dirname "$0")/corpus"
if [[ $name != level_file_fuzzer ]]; then corpus="$(dirname "$0")/corpus-${name%_fuzzer}"; fi
if [ "${3:-}" = "--keep" ]; then
  found="$corpus"
else
  found=$(mktemp -d)
  trap 'rm -rf "$found"' EXIT
fi
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  "$found" "$corpus"
