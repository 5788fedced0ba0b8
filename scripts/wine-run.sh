#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix (made on first use), for ctest and the test
# command: pelorin-wine-run PREFIX PROGRAM ARGS... Wine's output goes to files that are printed when it
# ends, so that no wine process holds the caller's pipes; the exit status is the program's. Wine runs in
# a UTF-8 locale, which it needs for file names beyond ASCII.
set -u
. "$(dirname "$0")/utf8-locale.sh"
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="

# One prefix for many parallel tests: the first to come makes it, with the null display driver, so
# that windows can be made without a display.
if [ ! -f "$prefix/.pelorin-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.pelorin-ready" ]; then
      wineboot -i >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${PELORIN_WINE_GRAPHICS:-null}" /f >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.pelorin-ready"
    fi
  ) 9>"$prefix.lock"
fi

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" >"$out" 2>"$err" </dev/null
status=$?
# 139 is wine itself killed by SIGSEGV: an exception in the Windows program ends it with the exception's
# own code instead. On a loaded machine wine 8 does that now and then as a process exits, after the
# program has done its work (about 1 in 200 runs with every core busy twice over); the program then
# runs once more, and the first run's output stays in the log.
if [ "$status" -eq 139 ]; then
  cat "$out"
  cat "$err" >&2
  echo "pelorin-wine-run: wine itself died of SIGSEGV (status 139); running $1 once more" >&2
  wine "$@" >"$out" 2>"$err" </dev/null
  status=$?
fi
cat "$out"
cat "$err" >&2
exit $status
