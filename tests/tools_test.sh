#!/usr/bin/env bash
# The command-line tools as a level maker or a script uses them: tessarun-level and
# tessarun-replay, their output and their exit statuses.
#   tests/tools_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
level="$build/tools/level/tessarun-level"
replay="$build/tools/replay/tessarun-replay"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect NAME WANTED_STATUS WANTED_OUTPUT COMMAND...: runs the command, compares status and
# standard output (and error) as one text.
expect() {
  local name=$1 status=$2 output=$3
  shift 3
  local got
  got=$("$@" 2>&1)
  local code=$?
  [ "$code" -eq "$status" ] || fail "$name: exit status $code, wanted $status; output: $got"
  [ "$got" = "$output" ] || fail "$name: output differs:
--- wanted
$output
--- got
$got"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp -r "$source/img" "$source/sound" .

# A small level: three rows, the middle one short.
printf '1,2,15\r\n0\n,3\n' > map.csv
printf '1,0\n\n0,1,1\n' > collision.csv
expect "check of a good level" 0 "" "$level" check
dump=$("$level" dump)
[ "$(echo "$dump" | wc -l)" -eq 56 ] || fail "dump: not 2 + 2 x 27 lines"
[ "$(echo "$dump" | sed -n 1p)" = "map" ] || fail "dump: no map line"
[ "$(echo "$dump" | sed -n 2p | cut -d, -f1-4)" = "1,2,15," ] || fail "dump: map row 0"
[ "$(echo "$dump" | sed -n 4p | cut -d, -f1-3)" = "0,3," ] || fail "dump: map row 2, an empty value reads 0"
[ "$(echo "$dump" | sed -n 2p | tr -cd , | wc -c)" -eq 143 ] || fail "dump: 144 fields a row"
[ "$(echo "$dump" | sed -n 29p)" = "collision" ] || fail "dump: no collision line"
[ "$(echo "$dump" | sed -n 30p | cut -c1-3)" = "#._" ] || fail "dump: collision row 0"
[ "$(echo "$dump" | sed -n 31p | cut -c1-2)" = "._" ] || fail "dump: a blank line stores open"
[ "$(echo "$dump" | sed -n 32p | cut -c1-4)" = ".##_" ] || fail "dump: collision row 2"
[ "$(echo "$dump" | sed -n 30p | wc -c)" -eq 145 ] || fail "dump: 144 cells a row"

expect "render" 0 "" "$level" render level.png
size=$(identify -format '%wx%h' level.png 2>/dev/null)
[ "$size" = "5760x1080" ] || fail "render: picture is $size"

# OUT that is one of the level's own files, by whatever name, is refused and the file kept.
cp map.csv map.kept
cp collision.csv collision.kept
ln map.csv hard-link.png
while read -r out file; do
  expect "render over $file named $out" 2 "tessarun-level: render $out would write over the level's $file; OUT is the PNG to write, e.g. level.png" "$level" render "$out"
done <<CASES
map.csv map.csv
./map.csv map.csv
$work/map.csv map.csv
hard-link.png map.csv
collision.csv collision.csv
../${work##*/}/collision.csv collision.csv
CASES
expect "render over the tile sheet" 2 "tessarun-level: render ./img/tiled.png would write over the tile sheet img/tiled.png; OUT is the PNG to write, e.g. level.png" "$level" render ./img/tiled.png
cmp -s map.csv map.kept && cmp -s collision.csv collision.kept || fail "a refused render changed a level file"
cmp -s img/tiled.png "$source/img/tiled.png" || fail "a refused render changed the tile sheet"
rm hard-link.png map.kept collision.kept

# A level maker's folder that holds only the two level files: the tiles are looked for where
# the game looks for its pictures. From the build folder they are nowhere else, and every place
# looked in is named; a tool laid out as an install lays it out (PREFIX/bin beside
# PREFIX/share/tessarun) draws with the installed tiles. A build without the game looks in the
# working directory only.
mkdir only-csv
cp map.csv collision.csv only-csv/
cd only-csv
expect "check with the level files alone" 0 "" "$level" check
got=$("$level" render level.png 2>&1)
[ $? -eq 1 ] || fail "render with the level files alone, no tiles anywhere: not status 1"
case $got in
  "img/tiled.png: cannot open it in $work/only-csv"*": No such file or directory") ;;
  *) fail "render with the level files alone, no tiles anywhere: $got" ;;
esac
if [ -x "$build/tessarun" ]; then
  mkdir -p "$work/prefix/bin" "$work/prefix/share/tessarun"
  cp "$level" "$work/prefix/bin/"
  cp -r "$source/img" "$work/prefix/share/tessarun/"
  expect "check, the tool installed" 0 "" "$work/prefix/bin/tessarun-level" check
  expect "render, the tool installed" 0 "" "$work/prefix/bin/tessarun-level" render level.png
  cmp -s level.png ../level.png || fail "render with the installed tiles differs from render beside them"
fi
cd "$work"
rm -rf only-csv prefix

# Output that does not reach its file is a failure: one line on stderr naming the file, status 1.
full() { "$@" > /dev/full; }
expect "dump to a full disk" 1 "tessarun-level: cannot write standard output: No space left on device" full "$level" dump
expect "check to a full disk, nothing to say" 0 "" full "$level" check
expect "render to a full disk" 1 "/dev/full: cannot write it: No space left on device" "$level" render /dev/full
expect "render into a missing folder" 1 "nowhere/level.png: cannot write it: No such file or directory" "$level" render nowhere/level.png
expect "render into a folder" 1 "img: cannot write it: Is a directory" "$level" render img
expect "replay to a full disk" 1 "tessarun-replay: cannot write standard output: No space left on device" full "$replay" - <<< $'-\nEnter\nRight*3'

# Problems in both files, every one listed with its place.
printf '1,16\n0,1234567890\n' > map.csv
printf '0,2\n' > collision.csv
expect "check of a bad level" 1 "map.csv:1:3: value 16 is outside 0 to 15
map.csv:2:3: value of 10 characters is too long (at most 9)
collision.csv:1:3: value 2 is outside 0 to 1" "$level" check
expect "dump of a bad level" 1 "map.csv:1:3: value 16 is outside 0 to 15
map.csv:2:3: value of 10 characters is too long (at most 9)
collision.csv:1:3: value 2 is outside 0 to 1" "$level" dump
expect "check of a bad level to a full disk" 1 "tessarun-level: cannot write standard output: No space left on device" full "$level" check
rm map.csv
expect "check without map.csv" 1 "map.csv: cannot open it in $work: No such file or directory
collision.csv:1:3: value 2 is outside 0 to 1" "$level" check
expect "level usage" 2 "usage: tessarun-level check | dump | render OUT.png
run it in the folder that holds map.csv and collision.csv; render finds
img/tiled.png there or where the game finds its pictures" "$level" frobnicate

# tessarun-replay: bad scripts, standard input, a game that cannot start.
printf '0\n' > map.csv
printf '0\n' > collision.csv
printf -- '-\nEnter\nRight Jump\n' > bad.replay
expect "unknown key" 2 "bad.replay:3: unknown key 'Jump' (keys are Enter Space Escape Left Right B, or - for none)" "$replay" bad.replay
expect "bad repeat" 2 "<stdin>:2: repeat count '*0' is not a whole number of frames" "$replay" - <<< $'# comment\nRight *0'
expect "repeat too large" 2 "<stdin>:1: repeat count '*99999999999999999999' is too large (at most 9223372036854775807 frames)" "$replay" - <<< 'Right *99999999999999999999'
expect "negative repeat" 2 "<stdin>:1: repeat count '*-99999999999999999999' is not a whole number of frames" "$replay" - <<< 'Right *-99999999999999999999'
expect "missing script" 2 "tessarun-replay: cannot read nowhere.replay: No such file or directory" "$replay" nowhere.replay
header=$(printf 'frame\tgameState\tplayerX\tplayerY\tprevY\tairborne\tplayerFacingLeft\tscrollX\tbgX\tshotActive\tshotX\tshotY\tshotVelocity\tscore\thitPoint\tplayerPicture\tenemyPicture')
expect "script runs out" 0 "$header
$(printf '1\t1\t100\t840\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t100\t-\t-')" "$replay" - <<< '-'
expect "game ends by itself" 0 "$header
$(printf '1\t1\t100\t840\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t100\t-\t-')
$(printf '2\t2\t100\t840\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t100\t-\t-')
$(printf '3\t0\t100\t840\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t100\tidle0\tenemy0')
exit 0" "$replay" - <<< $'-\nEnter\nEscape*2'
# A script saved by a Windows editor begins with a byte-order mark: it plays as without one.
printf -- '-\nEnter\nRight*3\n' > plain.replay
printf '\xEF\xBB\xBF-\r\nEnter\r\nRight*3\r\n' > marked.replay
expect "script with a byte-order mark" 0 "$("$replay" plain.replay 2>&1)" "$replay" marked.replay
printf '\xEF\xBB\xBFJump\n' > marked.replay
expect "byte-order mark before a bad line" 2 "marked.replay:1: unknown key 'Jump' (keys are Enter Space Escape Left Right B, or - for none)" "$replay" marked.replay
rm map.csv
expect "level missing" 1 "map.csv: cannot open it in $work: No such file or directory
$header
exit 1" "$replay" - <<< '-'

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all tool checks passed"
