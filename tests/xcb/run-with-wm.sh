#!/usr/bin/env bash
# Runs a test executable on an X server of its own with a window manager:
# Xvfb on the first free display (it picks the number and writes it once it
# is ready), no TCP and a fresh, empty authority file, then openbox on it.
# The test starts once openbox has taken the screen (it names itself on the
# root window), on the xcb platform. Both are stopped afterwards, and the
# test's exit code is returned. Each test process gets its own pair, so that
# tests run side by side never take each other's keyboard.
set -u
work="$(mktemp -d "${TMPDIR:-/tmp}/xcb-test.XXXXXX")"
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export XAUTHORITY="$work/Xauthority"
: >"$XAUTHORITY"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# Opening the pipe waits for Xvfb; the number comes once it takes connections.
display=""
read -r -t 60 display <"$work/display" || true
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# openbox names its check window on the root window once it manages the screen.
for _ in $(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

TARVELLO_XCB_TIER=1 QT_QPA_PLATFORM=xcb "$@"
rc=$?
exit $rc
