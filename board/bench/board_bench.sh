#!/usr/bin/env bash
# The board's load figures (docs/performance.md, "The board"), on this machine over loopback,
# the load tools sharing its cores with the board:
#   - runs sent: genuine 9-second winning runs, each one different (board/bench/genuine_runs.h),
#     sent by 32 kept-alive connections; runs verified and durably stored a second, the answers'
#     p50 and p99, the board's CPU beside the sender's, and what verifying and storing took
#     (from the board's /metrics); then the same runs again, answered 200 from the store
#     without being played: all the way but the play;
#   - the store alone: durable commits a second, one run a commit and 64;
#   - board reads: wrk at 64 connections, requests a second and p99; then again with 100,000
#     runs stored;
#   - memory: the board's resident size with 1,000 idle connections.
# A measurement, not a test: run it alone (flock /tmp/tessarun-heavy.lock), it prints figures.
#   board/bench/board_bench.sh BUILD SOURCE [RUNS] [sqlite|postgres]
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
count=${3:-400}
kind=${4:-sqlite}
board=$build/board/tessarun-board
bench=$build/board/tessarun-board-bench
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [[ -n ${pg_stop:-} ]]; then $pg_stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$source/map.csv" "$source/collision.csv" "$work/"
cd "$work"

db=$work/board.sqlite
if [[ $kind == postgres ]]; then
  pg=/usr/lib/postgresql/15/bin
  chmod 755 "$work"
  mkdir "$work/pgdata" "$work/pgrun"
  chown postgres "$work/pgdata" "$work/pgrun"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  runuser -u postgres -- $pg/initdb -D "$work/pgdata" -A trust -U postgres >/dev/null
  runuser -u postgres -- $pg/pg_ctl -D "$work/pgdata" -l "$work/pgrun/log" -w \
    -o "-p $port -k $work/pgrun -c listen_addresses=127.0.0.1" start >/dev/null
  pg_stop="runuser -u postgres -- $pg/pg_ctl -D $work/pgdata -m fast stop"
  psql -q -h 127.0.0.1 -p "$port" -U postgres -c 'CREATE DATABASE board'
  db=postgresql://postgres@127.0.0.1:$port/board
fi

# CPU seconds (user + system) a process has used so far.
Cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }
Rss() { awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }
Metric() { curl -s "$url/metrics" | awk -v name="$1" '$1 == name { print $2 }'; }

StartBoard() {
  "$board" --listen 127.0.0.1:0 --db "$db" --runs-per-minute 1000000000 \
    --name-runs-per-minute 1000000000 > "$work/board.out" 2> "$work/board.log" &
  board_pid=$!
  pids+=("$board_pid")
  for _ in $(seq 100); do grep -q listening "$work/board.out" 2>/dev/null && break; sleep 0.1; done
  url=$(sed -n 's/.*listening on \(http:[^ ]*\)\/ .*/\1/p' "$work/board.out")
  level=$(curl -s "$url/api/levels" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["id"])')
}

echo "== The board on $kind, $(nproc) cores: $(uname -r)"
"$bench" runs runs "$count" 1
StartBoard
before=$(Cpu "$board_pid")
# Twice: the second time each run is answered 200 from the store without being played, which
# shows what all the rest of the way costs.
/usr/bin/time -f "the sender: %U s user, %S s system" "$bench" send "$url" runs 32 1024 2
after=$(Cpu "$board_pid")
echo "the board: $(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", a - b }') s of CPU for both"
verify_sum=$(Metric tessarun_board_verify_seconds_sum)
verify_count=$(Metric tessarun_board_verify_seconds_count)
store_sum=$(Metric tessarun_board_store_seconds_sum)
store_count=$(Metric tessarun_board_store_seconds_count)
Per() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f", 1000 * s / n }'; }
echo "verifying: $(Per "$verify_sum" "$verify_count") ms a run ($verify_count runs);" \
  "the store: $(Per "$store_sum" "$store_count") ms a call ($store_count calls)"

echo "== Board reads: wrk, 2 threads, 64 connections, 10 s, the first page of $count runs' board"
wrk -t2 -c64 -d10s --latency "$url/api/levels/$level/board" | grep -E "Requests/sec|^ +(50|99)%"
echo "board's CPU so far: $(Cpu "$board_pid") s"

echo "== Memory: the board's resident size, then with 1,000 idle connections"
echo "before: $(Rss "$board_pid")"
"$bench" idle "$url" 1000 4 > "$work/idle.out" &
idle=$!
pids+=("$idle")
sleep 3
echo "with $(cat "$work/idle.out"): $(Rss "$board_pid")"
wait "$idle" || true
kill -TERM "$board_pid"
wait "$board_pid" || true

echo "== The store alone: durable commits"
"$bench" fill "$db" 500 100 1
"$bench" fill "$db" 5000 1000 64

# TESSARUN_BOARD_FILL=0 leaves this part out (on PostgreSQL it takes a while).
fill=${TESSARUN_BOARD_FILL:-100000}
[[ $fill -gt 0 ]] || exit 0
echo "== $fill runs stored, over $((fill / 10)) names"
"$bench" fill "$db" "$fill" $((fill / 10)) 500
StartBoard
echo "first page:"
wrk -t2 -c64 -d10s --latency "$url/api/levels/$level/board" | grep -E "Requests/sec|^ +(50|99)%"
echo "a page far down with a name's own entry:"
wrk -t2 -c64 -d10s --latency "$url/api/levels/$level/board?offset=5000&limit=20&name=Player%209999" |
  grep -E "Requests/sec|^ +(50|99)%"
echo "the levels:"
wrk -t2 -c64 -d5s --latency "$url/api/levels" | grep -E "Requests/sec|^ +(50|99)%"
kill -TERM "$board_pid"
wait "$board_pid" || true
