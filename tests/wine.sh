# wine for the Windows edition's tests, sourced by them: quiet, in the
# prefix windows.sh made outside the clone (made here when it is missing),
# with one wineserver kept up for all of a test's runs.
#
#   start_wine     sets WINEPREFIX and the rest, starts the server
#   stop_wine      ends the server and whatever still runs under it
start_wine() {
  export WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/vurorudeva-windows/wine
  export WINEDEBUG=-all
  # No offer to install wine's .NET and web browser stand-ins: the game needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A new prefix's wineboot leaves its server up a few seconds: it ends
  # first, so that the one kept up for the tests can start.
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  wineserver --persistent
}

stop_wine() {
  wineserver --kill 2>/dev/null || true
}
