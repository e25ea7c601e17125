#!/usr/bin/env bash
# The command-line tools as a level maker or a script uses them: tessarun-level,
# tessarun-replay and tessarun-soak, their output and their exit statuses, their answers to
# --help, --version and a wrong command line, and the manual pages made from their help.
#   tests/tools_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
level="$build/tools/level/tessarun-level"
replay="$build/tools/replay/tessarun-replay"
soak="$build/tools/soak/tessarun-soak"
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
# A disk that fills up as a file is written: the system refuses a file beyond the limit given in
# KB (EFBIG where a full disk gives ENOSPC; the tools treat both alike).
FullDisk() { (trap '' XFSZ; ulimit -f "$1"; shift; "$@"); }
expect "dump to a full disk" 1 "tessarun-level: cannot write standard output: No space left on device" full "$level" dump
expect "check to a full disk, nothing to say" 0 "" full "$level" check
expect "render to a full disk" 1 "/dev/full: cannot write it: No space left on device" "$level" render /dev/full
expect "render into a missing folder" 1 "nowhere/level.png: cannot write it: No such file or directory" "$level" render nowhere/level.png
expect "render into a folder" 1 "img: cannot write it: Is a directory" "$level" render img
# The picture is written whole or not at all: on a full disk the picture there was stays, and
# nothing is left beside it (the level's picture is 28 KB).
printf 'the picture before' > before.png
cp before.png out.png
expect "render on a full disk" 1 "out.png: cannot write it: File too large" FullDisk 10 "$level" render out.png
cmp -s out.png before.png || fail "render on a full disk: the picture before is lost"
[ "$(ls -d out.png* | paste -sd ' ')" = "out.png" ] || fail "render on a full disk: left $(ls -d out.png*)"
rm out.png before.png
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

# import: the shipped Tiled map gives the shipped level files byte for byte, over whatever the
# folder held; a map refused, or files that cannot all be written, leave the folder's level
# files as they were.
printf '1,2\n' > map.csv
printf '0,1\n' > collision.csv
expect "import of the shipped map" 0 "" "$level" import "$source/tiled/tessarun.tmx"
cmp -s map.csv "$source/map.csv" || fail "import: map.csv is not the shipped one"
cmp -s collision.csv "$source/collision.csv" || fail "import: collision.csv is not the shipped one"
expect "check of the imported level" 0 "" "$level" check
printf '1,2\n' > map.csv
cp map.csv map.kept
cp collision.csv collision.kept
sed 's/height="27"/height="30"/' "$source/tiled/tessarun.tmx" > tall.tmx
expect "import of a map of another size" 1 "tall.tmx:2:103: the map is 144 x 30 tiles; the level is 144 x 27 (Tiled's Map > Resize Map)" "$level" import tall.tmx
cat "$source/tiled/tessarun.tmx" "$source/tiled/tessarun.tmx" > twice.tmx
expect "import of a map written twice into one file" 1 "twice.tmx:68:1: not a Tiled map: broken XML (junk after document element): a file holds one map, and its map ends on line 67" "$level" import twice.tmx
# A map as Tiled 1.8's File > New saves it, the New Map dialog as it comes (100 x 100 tiles of 32
# pixels, one layer "Tile Layer 1", no tileset): every problem at once, none written.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="100" height="100" tilewidth="32" tileheight="32" infinite="0" nextlayerid="2" nextobjectid="1">\n'
  printf ' <layer id="1" name="Tile Layer 1" width="100" height="100">\n  <data encoding="csv">\n'
  awk 'BEGIN { for (r = 0; r < 100; r++) { l = "0"; for (c = 1; c < 100; c++) l = l ",0"; print l (r < 99 ? "," : "") } }'
  printf '</data>\n </layer>\n</map>\n'
} > new.tmx
no_tiles="the map has no tileset 'tiles', the tiles of layer 'map': add tiles.tsx, which lies beside the shipped map (tiled/tessarun.tmx), with Tiled's Map > Add External Tileset"
no_marks="the map has no tileset 'collision', the marks of layer 'collision': add collision.tsx, which lies beside the shipped map (tiled/tessarun.tmx), with Tiled's Map > Add External Tileset"
tiles_of_32="the map's tiles are 32 x 32 pixels; the game's are 40 x 40 (Tiled's Map > Map Properties: Tile Width, Tile Height)"
expect "import of a map as Tiled's File > New saves it" 1 "new.tmx:2:1: $no_tiles
new.tmx:2:1: $no_marks
new.tmx:2:1: no tile layer named 'map'; the level needs both, 'map' and 'collision': name a tile layer so in Tiled's Layers panel, or add one (Layer > New > Tile Layer)
new.tmx:2:1: no tile layer named 'collision'; the level needs both, 'map' and 'collision': name a tile layer so in Tiled's Layers panel, or add one (Layer > New > Tile Layer)
new.tmx:2:91: the map is 100 x 100 tiles; the level is 144 x 27 (Tiled's Map > Resize Map)
new.tmx:2:116: $tiles_of_32" "$level" import new.tmx
# The same once resized to 144 x 27 and its layers named (the shipped map without its tilesets
# and tiles): still no level of the game's.
sed -e '/<tileset /d' -e 's/tilewidth="40" tileheight="40"/tilewidth="32" tileheight="32"/' \
  -e '/^[0-9,]*$/s/[0-9][0-9]*/0/g' "$source/tiled/tessarun.tmx" > resized.tmx
expect "import of a new map resized, its layers named" 1 "resized.tmx:2:1: $no_tiles
resized.tmx:2:1: $no_marks
resized.tmx:2:115: $tiles_of_32" "$level" import resized.tmx
# The tiles of another tileset in every drawn cell of the shipped map: the first hundred
# problems are listed, then how many more there are.
sed 's/tiles\.tsx/stones.tsx/' "$source/tiled/tessarun.tmx" > stones.tmx
drawn=$(tr ',' '\n' < "$source/map.csv" | grep -cv '^0*$')
said=$("$level" import stones.tmx 2>&1)
[ $? -eq 1 ] || fail "import of a map of another tileset: status is not 1"
[ "$(printf '%s\n' "$said" | grep -c '^stones\.tmx:[0-9]*:[0-9]*: ')" -eq 100 ] ||
  fail "import of a map of another tileset: not 100 problems listed: $(printf '%s\n' "$said" | head -n 3)"
[ "$(printf '%s\n' "$said" | tail -n 1)" = "stones.tmx: and $((drawn + 1 - 100)) more problems" ] ||
  fail "import of a map of another tileset: the last line is not the count of the others: $(printf '%s\n' "$said" | tail -n 1)"
expect "import of a missing map" 1 "nowhere.tmx: cannot open it in $work: No such file or directory" "$level" import nowhere.tmx
mkdir collision.csv.import
expect "import where collision.csv cannot be written" 1 "collision.csv.import: cannot write it: Is a directory" "$level" import "$source/tiled/tessarun.tmx"
rmdir collision.csv.import
cmp -s map.csv map.kept && cmp -s collision.csv collision.kept || fail "a failed import changed a level file"
[ ! -e map.csv.import ] || fail "a failed import left map.csv.import behind"
rm map.csv collision.csv map.kept collision.kept tall.tmx twice.tmx new.tmx resized.tmx stones.tmx

# solve: a level's answer from its status and its one line, the route a run that the replay
# tool verifies with the same result, --out and --picture written, the budget, level files
# with problems said as check says them. Levels: ground from row 23 down, in the column ranges
# given ("0-143"), on both files.
Ground() {
  awk -v ranges="$*" 'BEGIN {
    n = split(ranges, range, " ")
    for (row = 0; row < 27; ++row) {
      line = ""
      for (column = 0; column < 144; ++column) {
        cell = 0
        for (i = 1; i <= n; ++i) {
          split(range[i], ends, "-")
          if (row >= 23 && column >= ends[1] + 0 && column <= ends[2] + 0) cell = 1
        }
        line = line (column ? "," : "") cell
      }
      print line
    }
  }' > collision.csv
  cp collision.csv map.csv
}
SolveLine() { "$level" solve "$@" 2>&1; }
while IFS='|' read -r name ground status pattern; do
  Ground "$ground"
  rm -f route.run
  got=$(SolveLine)
  code=$?
  [ "$code" -eq "$status" ] || fail "solve, $name: status $code, wanted $status; output: $got"
  [[ $got =~ ^$pattern$ ]] || fail "solve, $name: $got"
  if [ "$status" -eq 0 ]; then
    verified=$("$replay" --verify route.run 2>/dev/null)
    [ "$verified" = "route.run: ${got#winnable: }" ] || fail "solve, $name: the route verifies as '$verified', solve said '$got'"
  else
    [ ! -e route.run ] || fail "solve, $name: a route written for a level not won"
    x=$(sed -n 's/.* x = \([0-9]*\) .*/\1/p' <<< "$got")
    column=$(sed -n 's/.*(map.csv column \([0-9]*\))$/\1/p' <<< "$got")
    [ "$column" = "$((x / 40))" ] || fail "solve, $name: x = $x is not in column $column"
  fi
done <<CASES
flat ground|0-143|0|winnable: won in 549 frames \(9\.15 s\), score [0-9]+, hit points (80|100)
a gap of three cells|0-29 33-143|0|winnable: won in 549 frames \(9\.15 s\), score [0-9]+, hit points (80|100)
a gap of twelve cells|0-29 42-143|1|not winnable: no route past x = 1[2-6][0-9]0 \(map.csv column [0-9]+\)
a pit right after the start|0-3|1|not winnable: no route past x = [1-5][0-9]0 \(map.csv column [0-9]+\)
no ground at all||1|not winnable: no route past x = [1-4][0-9]0 \(map.csv column [0-9]+\)
CASES
Ground "0-120"
got=$(SolveLine --seconds 0.001)
code=$?
[ "$code" -eq 2 ] || fail "solve out of time: status $code; output: $got"
[[ $got =~ ^"not known: the 0.001 seconds ran out first, "[0-9]+" states seen; farthest x = "[0-9]+" (map.csv column "[0-9]+")"$ ]] || fail "solve out of time: $got"
Ground "0-29 33-143"
expect "solve --out and --picture" 0 "$(SolveLine)" "$level" solve --out=a.run --picture won.png
cmp -s a.run route.run || fail "solve --out: not the route solve writes to route.run"
[ "$(identify -format '%wx%h' won.png 2>/dev/null)" = "5760x1080" ] || fail "solve --picture of a won level"
Ground "0-3"
got=$(SolveLine --picture lost.png)
[ $? -eq 1 ] || fail "solve --picture of a level not won: $got"
[ "$(identify -format '%wx%h' lost.png 2>/dev/null)" = "5760x1080" ] || fail "solve --picture of a level not won"
cmp -s won.png lost.png && fail "solve --picture: a level won and one not drawn alike"
expect "solve --picture over a level file" 2 "tessarun-level: solve --picture map.csv would write over the level's map.csv; OUT is the PNG to write, e.g. level.png" "$level" solve --picture map.csv
expect "solve --out over a level file" 2 "tessarun-level: solve --out ./collision.csv would write over the level's collision.csv; FILE is the run to write, e.g. route.run" "$level" solve --out ./collision.csv
# The route names the level it was found on, by the bytes solve read, though the level is saved
# while it searches: here map.csv is a pipe that gives another level when it is read again.
Ground "0-29 33-143"
cp map.csv saved.csv
Ground "0-143"
cp map.csv searched.csv
rm map.csv route.run
mkfifo map.csv
"$level" solve > solved.txt 2>&1 &
solver=$!
timeout 20 sh -c 'cat searched.csv > map.csv'
# Only once solve has read the level to its end and closed it, the pipe gives the saved one.
while ls -l "/proc/$solver/fd" 2>/dev/null | grep -q ' -> .*/map\.csv$'; do sleep 0.01; done
timeout 20 sh -c 'cat saved.csv > map.csv' &
writer=$!
wait "$solver"
timeout 10 cat map.csv > /dev/null  # takes the saved level when solve did not
wait "$writer"
got=$(cat solved.txt)
rm map.csv solved.txt
cp searched.csv map.csv
[[ $got =~ ^"winnable: " ]] || fail "solve of a level saved while it searches: $got"
grep -qx "# map.csv sha256 $(sha256sum < searched.csv | cut -d' ' -f1)" route.run || fail "solve of a level saved while it searches: the route names another map.csv: $(grep -m1 'map.csv sha256' route.run)"
[ "$("$replay" --verify route.run 2>/dev/null)" = "route.run: ${got#winnable: }" ] || fail "solve of a level saved while it searches: the route does not verify on the level searched"
rm searched.csv saved.csv
# A file solve cannot write is said on stderr after the answer, which is printed first whatever
# follows, with status 1 as for the other commands; nothing cut off is left behind. On a full
# disk 1 KB takes no route, 10 KB the route (2 KB) but not the picture (36 KB).
Ground "0-143"
answer=$(SolveLine --out whole.run)
while IFS='|' read -r name fault arguments wanted left; do
  rm -f route.run route.png
  # shellcheck disable=SC2086 # the fault and the arguments are words
  expect "solve, $name" 1 "$answer
$wanted" $fault "$level" solve $arguments
  files=$(ls -d route.run* route.png* 2>/dev/null | paste -sd ' ')
  [ "$files" = "$left" ] || fail "solve, $name: left '$files', not '$left'"
  [ ! -e route.run ] || cmp -s route.run whole.run || fail "solve, $name: route.run is not the route"
done <<CASES
the route into a missing folder||--out nowhere/route.run|nowhere/route.run: cannot write it: No such file or directory|
the route on a full disk|FullDisk 1||route.run: cannot write it: File too large|
the picture into a missing folder||--picture nowhere/route.png|nowhere/route.png: cannot write it: No such file or directory|route.run
the picture on a full disk|FullDisk 10|--picture route.png|route.png: cannot write it: File too large|route.run
CASES
expect "solve, the answer to a full disk" 1 "tessarun-level: cannot write standard output: No space left on device" full "$level" solve
cmp -s route.run whole.run || fail "solve, the answer to a full disk: the route is not written"
# No tile sheet to draw the picture with: the answer, the route, then what is missing.
mkdir no-tiles
cp map.csv collision.csv no-tiles/
got=$(cd no-tiles && SolveLine --picture route.png)
code=$?
[ "$code" -eq 1 ] || fail "solve --picture without a tile sheet: status $code; output: $got"
case $got in
  "$answer"$'\n'"img/tiled.png: cannot open it in $work/no-tiles"*": No such file or directory") ;;
  *) fail "solve --picture without a tile sheet: $got" ;;
esac
cmp -s no-tiles/route.run whole.run || fail "solve --picture without a tile sheet: the route is not written"
rm -rf no-tiles route.run
# A route or a picture written through a link replaces the file the link names, and the link
# stays; a pipe (or a device, /dev/stdout) takes the bytes as they come and stays a pipe.
"$level" render whole.png
while IFS='|' read -r name said whole; do
  printf 'before' > named
  ln -s named out
  # shellcheck disable=SC2086 # the command is words
  expect "$name through a link" 0 "$said" "$level" $name out
  [ -L out ] || fail "$name through a link: the link is gone"
  cmp -s named "$whole" || fail "$name through a link: the file it names is not $whole"
  rm out named
  mkfifo out
  timeout 10 cat out > piped &
  reader=$!
  # shellcheck disable=SC2086
  expect "$name into a pipe" 0 "$said" "$level" $name out
  wait "$reader"
  [ -p out ] || fail "$name into a pipe: the pipe is gone"
  cmp -s piped "$whole" || fail "$name into a pipe: the reader got not $whole"
  rm out piped
done <<CASES
render||whole.png
solve --out|$answer|whole.run
CASES
rm whole.run whole.png
printf '0,2\n' > collision.csv
expect "solve of a level with problems" 3 "collision.csv:1:3: value 2 is outside 0 to 1" "$level" solve
rm -f map.csv
expect "solve without map.csv" 3 "map.csv: cannot open it in $work: No such file or directory
collision.csv:1:3: value 2 is outside 0 to 1" "$level" solve
rm -f collision.csv route.run a.run won.png lost.png
# The shipped level: as fast as the hand-made route that holds Right and jumps at each gap
# (tests/replays/shipped_win.replay, which reaches the goal in play frame 549).
mkdir shipped-solve
cp "$source/map.csv" "$source/collision.csv" shipped-solve/
got=$(cd shipped-solve && SolveLine)
[[ $got =~ ^"winnable: won in 549 frames (9.15 s), score "[0-9]+", hit points "[0-9]+$ ]] || fail "solve of the shipped level: $got"
[ "$(cd shipped-solve && "$replay" --verify route.run 2>/dev/null)" = "route.run: ${got#winnable: }" ] || fail "solve of the shipped level: the route does not verify"
rm -rf shipped-solve

# tessarun-replay: bad scripts, standard input, a game that cannot start.
printf '0\n' > map.csv
printf '0\n' > collision.csv
printf -- '-\nEnter\nRight Jump\n' > bad.replay
expect "unknown key" 2 "bad.replay:3: unknown key 'Jump' (keys are Enter Space Escape Left Right B, or - for none)" "$replay" bad.replay
expect "bad repeat" 2 "<stdin>:2: repeat count '*0' is not a whole number of frames" "$replay" - <<< $'# comment\nRight *0'
expect "repeat too large" 2 "<stdin>:1: repeat count '*99999999999999999999' is too large (at most 9223372036854775807 frames)" "$replay" - <<< 'Right *99999999999999999999'
expect "negative repeat" 2 "<stdin>:1: repeat count '*-99999999999999999999' is not a whole number of frames" "$replay" - <<< 'Right *-99999999999999999999'
expect "missing script" 2 "nowhere.replay: cannot open it: No such file or directory" "$replay" nowhere.replay
# A folder named as a script or a run is not an empty one.
expect "a folder as the script" 2 "img: cannot read it: is a folder" "$replay" img
expect "a folder as the run" 1 ".: cannot read it: is a folder" "$replay" --verify .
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
# Named with every place the game would look in: here, the tool's folder, share/tessarun beside it.
places="$work, $(dirname "$replay") or $(dirname "$(dirname "$replay")")/share/tessarun"
expect "level missing" 1 "map.csv: cannot open it in $places: No such file or directory
$header
exit 1" "$replay" - <<< '-'
expect "level missing for --verify" 1 "tessarun-replay: map.csv: cannot open it in $places: No such file or directory" "$replay" --verify marked.replay

# The command line, as the game answers it: --help and --version on stdout, status 0; a
# command line that cannot be used refused with one line on stderr, status 2. The first
# argument that asks for help or cannot be used decides. Each case: the tool, its arguments,
# the status, and either "out" and the words the help holds (stderr empty), or "err" and the
# one line on stderr (stdout empty).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
if [ -x "$build/tessarun" ]; then
  [ "$("$build/tessarun" --version)" = "tessarun $version" ] || fail "tessarun --version is not $version"
fi
level_help="Usage: tessarun-level check;or:  tessarun-level render OUT.png;or:  tessarun-level import LEVEL.tmx;or:  tessarun-level solve [--out FILE] [--seconds N] [--picture OUT.png];map.csv and collision.csv;Commands:;  check ;FILE:LINE:COLUMN: message;  dump ;# solid, . open, _ none;  render OUT.png ;5760 x 1080;img/tiled.png;  import LEVEL.tmx;LEVEL.tmx:LINE:COLUMN: message;tiled/tessarun.tmx;  solve ;winnable: won in;not winnable: no route past x =;  --out FILE ;  --seconds N ;  --picture;Options:;  --help ;  --version ;Exit status: 0"
replay_help="Usage: tessarun-replay SCRIPT;standard input for -;Right B *26;tab-separated: frame gameState;enemyPicture;exit STATUS;Options:;  --help ;  --version ;Exit status:"
soak_help="Usage: tessarun-soak FRAMES [--seed N] [--keys FILE] [--progress N];against the rules;VIOLATION at frame N;Options:;  --seed N ;  --keys FILE ;  --progress N ;  --help ;  --version ;Exit status: 0"
see="--help lists the options)"
while IFS='|' read -r tool arguments status stream text; do
  program=$(eval echo "\$$tool")
  name=${program##*/}
  [ "$stream" = out ] || text="$name: $text ($name $see"
  # shellcheck disable=SC2086 # the arguments are words
  out=$("$program" $arguments 2>"$work/stderr")
  code=$?
  err=$(cat "$work/stderr")
  what="$name $arguments"
  [ "$code" -eq "$status" ] || fail "$what: status $code, wanted $status; stderr: $err"
  if [ "$stream" = out ]; then
    [ -z "$err" ] || fail "$what: wrote on stderr: $err"
    IFS=';' read -ra words <<< "$text"
    for word in "${words[@]}"; do
      [[ $out == *"$word"* ]] || fail "$what: stdout does not hold '$word': $out"
    done
  else
    [ -z "$out" ] || fail "$what: wrote on stdout: $out"
    [ "$err" = "$text" ] || fail "$what: stderr says '$err', not '$text'"
  fi
done <<CASES
level|--help|0|out|$level_help
level|-h|0|out|$level_help
level|check --help|0|out|$level_help
level|--version|0|out|tessarun-level $version
level|--bogus|2|err|unknown option '--bogus'
level|--bogus --help|2|err|unknown option '--bogus'
level||2|err|no command: give check, dump, render OUT.png, import LEVEL.tmx or solve
level|frobnicate|2|err|unknown command 'frobnicate': give check, dump, render OUT.png, import LEVEL.tmx or solve
level|render|2|err|render needs OUT.png, the picture to write, e.g. level.png
level|import|2|err|import needs LEVEL.tmx, the Tiled map to read, e.g. tiled/tessarun.tmx
level|import a.tmx b.tmx|2|err|unexpected argument 'b.tmx'
level|import --help|0|out|$level_help
level|check extra|2|err|unexpected argument 'extra'
level|render a.png b.png|2|err|unexpected argument 'b.png'
level|solve extra|2|err|unexpected argument 'extra'
level|solve --out|2|err|--out needs FILE, the run to write, e.g. route.run
level|solve --picture=|2|err|--picture needs OUT.png, the picture to write, e.g. route.png
level|solve --seconds 0|2|err|--seconds needs a number of seconds above 0 and at most 86400, e.g. --seconds 60, not '0'
level|solve --seconds=soon|2|err|--seconds needs a number of seconds above 0 and at most 86400, e.g. --seconds 60, not 'soon'
level|solve --help|0|out|$level_help
level|check --out x|2|err|unknown option '--out'
replay|--help|0|out|$replay_help
replay|- --help|0|out|$replay_help
replay|--version|0|out|tessarun-replay $version
replay|--bogus|2|err|unknown option '--bogus'
replay||2|err|no SCRIPT to replay: give its file, or - for standard input
replay|a.replay b.replay|2|err|unexpected argument 'b.replay'
soak|--help|0|out|$soak_help
soak|--version|0|out|tessarun-soak $version
soak|--bogus|2|err|unknown option '--bogus'
soak|100 --seeds 3|2|err|unknown option '--seeds'
soak||2|err|no FRAMES: give how many frames to play, e.g. 100000
soak|0|2|err|bad FRAMES '0': give a whole number of frames from 1 up
soak|many|2|err|bad FRAMES 'many': give a whole number of frames from 1 up
soak|100 200|2|err|unexpected argument '200'
soak|100 --seed|2|err|--seed needs a number, e.g. --seed 7
soak|100 --seed=-1|2|err|bad --seed '-1': give a whole number from 0 up
soak|--progress x 100|2|err|bad --progress 'x': give a whole number from 0 up
soak|100 --keys|2|err|--keys needs a FILE to write the keys to
CASES
# The help and the version are output like any other: lost, they are a failure.
for tool in "$level" "$replay" "$soak"; do
  for argument in --help --version; do
    expect "${tool##*/} $argument to a full disk" 1 "${tool##*/}: cannot write standard output: No space left on device" full "$tool" "$argument"
  done
done
# Options given as NAME=VALUE, and the last of one given twice, stand: the same games.
mkdir shipped
cp -r "$source/img" "$source/sound" "$source/map.csv" "$source/collision.csv" shipped/
Games() { (cd shipped && "$soak" "$@" | sed -n 's/ in .* frames\/s$//; 1,2p'); }
expect "soak with --seed=N given twice" 0 "$(Games 20000 --seed 4)" Games --seed=9 20000 --seed=4
[ "$(Games 20000 --seed 4)" != "$(Games 20000 --seed 9)" ] || fail "soak: seeds 4 and 9 play the same games"
rm -rf shipped

# The manual pages are made from the help: every word of the help is in the page, in its
# order (the usage lines make the synopsis; "Options:" is the page's OPTIONS).
Words() { tr '[:upper:]' '[:lower:]' | tr -cs '[:alnum:]' '\n' | grep -vx 'usage\|or\|'; }
for tool in "$level" "$replay"; do
  page="$build/man/${tool##*/}.1"
  [ -f "$page" ] || continue
  rendered=$(groff -man -Tascii -P-c -P-b -P-u -rLL=300n -rHY=0 "$page" 2>&1 | Words)
  missing=$(awk 'NR == FNR { page[++n] = $0; next }
                 { while (at < n && page[at + 1] != $0) at++
                   if (at >= n) { print "\"" $0 "\", word " FNR " of the help"; exit }
                   at++ }' <(echo "$rendered") <("$tool" --help | Words))
  [ -z "$missing" ] || fail "${tool##*/}(1) lacks the help's words from $missing on"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all tool checks passed"
