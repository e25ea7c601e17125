#!/usr/bin/env bash
# Installs what the board needs, builds it and the game's web site, and serves both:
# the board's API and the page on http://127.0.0.1:8080/ (docs/board.md).
#   scripts/board.sh [--listen ADDR:PORT] [any other tessarun-board option]
# The board is kept in build/board.sqlite unless --db says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target tessarun-board
scripts/web.sh
exec build/board/tessarun-board --site build-web/site --db build/board.sqlite "$@"
