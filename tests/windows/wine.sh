# Shared by the scripts that run the Windows programs under wine (sourced, not run).
#
# One wine prefix (a Windows installation of wine's) kept with the cross-built libraries, made
# once: making it takes 10 to 20 s. Wine's own messages are silenced, and its offers to install
# Mono and Gecko, which the game never needs, are declined.
export WINEPREFIX=${TESSARUN_WINE_PREFIX:-${TESSARUN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessarun-windows}/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

PrepareWine() {
  command -v wine >/dev/null || { echo "FAIL: wine is not installed" >&2; exit 1; }
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || { echo "FAIL: wineboot could not make $WINEPREFIX" >&2; exit 1; }
    wineserver -w
  fi
}

# A wineserver that stays between programs, as on a player's desktop: without it every start
# pays 2 to 5 s for a cold one.
StartWineServer() { wineserver -p >/dev/null 2>&1; }
StopWineServer() { wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; return 0; }
