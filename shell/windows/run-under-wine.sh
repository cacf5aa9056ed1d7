#!/usr/bin/env bash
# Runs a command with a wine prefix of its own, headless:
#   run-under-wine.sh <wine64> <prefix> <command> [args...]
# The command is a Windows program started through wine64, or a test that
# starts them itself through $BRIMHALE_WINE. Exits 77 (skipped) when wine64
# is not installed.
set -uo pipefail
wine=$1 prefix=$2
shift 2
if ! command -v "$wine" >/dev/null 2>&1; then
  echo "skipped: wine64 is not installed, so the Windows build's tests cannot run (make deps installs it)"
  exit 77
fi
wineserver=$(dirname "$(command -v "$wine")")/wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all BRIMHALE_WINE=$wine
# No installer dialogs for the .NET and HTML runtimes, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  "$wineserver" -w
fi
# Wine's helper processes may outlive the command; through a file, none of
# them holds the caller's output open.
log=$(mktemp "$prefix/run.XXXXXX")
"$@" </dev/null >"$log" 2>&1
status=$?
"$wineserver" -w
grep -v 'syswow64.*rundll32' "$log"
rm -f "$log"
exit $status
