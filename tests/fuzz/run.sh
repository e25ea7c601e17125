#!/usr/bin/env bash
# Runs the level file fuzzer for a number of seconds from the kept corpus.
#   tests/fuzz/run.sh FUZZER SECONDS [--keep]
# New inputs it finds go to a scratch folder, or with --keep into the kept corpus.
set -euo pipefail
fuzzer=$1
seconds=$2
corpus="$(dirname "$0")/corpus"
if [ "${3:-}" = "--keep" ]; then
  found="$corpus"
else
  found=$(mktemp -d)
  trap 'rm -rf "$found"' EXIT
fi
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  "$found" "$corpus"
