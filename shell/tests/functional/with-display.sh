#!/usr/bin/env bash
# Runs a test program on a private X server (1920x1080) with a window
# manager, so that maximizing really fills the screen. Listing the tests
# needs no display.
set -euo pipefail

for arg in "$@"; do
  if [[ "$arg" == --gtest_list_tests ]]; then exec "$@"; fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/brimhale-display-XXXXXX")"
xvfb_pid=""
wm_pid=""
cleanup() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec 3> >(cat > "$work/display")
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
if [[ ! -s "$work/display" ]]; then
  echo "with-display: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

HOME="$work" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager owns the screen once it has set the supporting-WM hint
# (xprop comes with x11-utils; without it, give openbox a moment).
if command -v xprop >/dev/null 2>&1; then
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
else
  sleep 1
fi

status=0
"$@" || status=$?
exit "$status"
