# Shared by install_test.sh and package_test.sh (sourced after xvfb.sh, not run): the checks of
# an installed game, whoever installed it.

# The files of an install under PREFIX ($1) that desktops and players look for, and the desktop
# entry and the metainfo as their validators read them.
CheckInstalledTree() {
  local prefix=$1 file size
  for file in bin/tessarun bin/tessarun-level bin/tessarun-replay bin/tessarun-board; do
    [[ -x $prefix/$file ]] || Fail "$file is not installed in $prefix"
  done
  for file in map.csv collision.csv img/start.png img/tiled.png img/icon.png sound/titleBgm.mp3; do
    [[ -f $prefix/share/tessarun/$file ]] || Fail "share/tessarun/$file is not installed in $prefix"
  done
  for size in 16 32 48 64 128 256; do
    file=$prefix/share/icons/hicolor/${size}x$size/apps/tessarun.png
    [[ $(identify -format '%wx%h' "$file" 2>/dev/null) == "${size}x$size" ]] ||
      Fail "no ${size}x$size icon at $file"
  done
  for file in share/man/man6/tessarun.6.gz share/man/man1/tessarun-level.1.gz \
              share/man/man1/tessarun-replay.1.gz share/man/man1/tessarun-board.1.gz \
              share/doc/tessarun/copyright; do
    [[ -f $prefix/$file ]] || Fail "$file is not installed in $prefix"
  done
  desktop-file-validate "$prefix/share/applications/tessarun.desktop" ||
    Fail "desktop-file-validate refuses tessarun.desktop"
  grep -qx 'Categories=Game;ActionGame;' "$prefix/share/applications/tessarun.desktop" ||
    Fail "the desktop entry is not in the Game category"
  appstreamcli validate --no-net --pedantic \
    "$prefix/share/metainfo/io.github.tessarun.tessarun.metainfo.xml" >/dev/null ||
    Fail "appstreamcli refuses the metainfo: $(appstreamcli validate --no-net --pedantic \
      "$prefix/share/metainfo/io.github.tessarun.tessarun.metainfo.xml")"
  echo "ok: programs, game files, icons 16 to 256, manual pages in $prefix; desktop entry and metainfo valid"
}

# Starts $game in an empty folder: the title shows (compared with the picture $1), the music
# plays; Enter starts play and Escape held ends the game with status 0.
PlayFromAnEmptyFolder() {
  local title=$1 empty difference
  empty=$(mktemp -d)
  StartGame installed "$empty"
  sleep 1.5
  difference=$(Difference "$title")
  awk -v d="$difference" 'BEGIN { exit !(d < 0.02) }' ||
    Fail "started from an empty folder, $game does not show the title (RMSE $difference): $(cat "$GAME_LOG")"
  (( $(Loudest) > 1000 )) || Fail "started from an empty folder, $game plays no music"
  Hold Return 0.3
  xdotool keydown Escape
  WaitForEnd 4
  xdotool keyup Escape
  [[ $STATUS -eq 0 ]] || Fail "$game ended with status $STATUS: $(cat "$GAME_LOG")"
  rm -rf "$empty"
  echo "ok: $game started from an empty folder shows the title (RMSE $difference), plays, ends with status 0"
}
