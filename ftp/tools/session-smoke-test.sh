#!/usr/bin/env bash
# Smoke test of the session window on the SDL2 display: starts the tests'
# vsftpd, draws a session (logged on, into "my folder" and back) on the
# headless display, then runs the same session on the SDL2 display under
# Xvfb and checks that a screenshot of the window shows exactly the headless
# pixels. Waits are bounded polls, never fixed sleeps. Exits 77 (skipped)
# only when Xvfb cannot start.
set -uo pipefail

driver=${1:?usage: session-smoke-test.sh DRIVER FTPD WORKDIR}
ftpd=${2:?usage: session-smoke-test.sh DRIVER FTPD WORKDIR}
work=${3:?usage: session-smoke-test.sh DRIVER FTPD WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "drovi session smoke test" Xvfb xdotool import compare vsftpd

ftpd_pid=""
stop_all() {
  [[ -n "$ftpd_pid" ]] && kill "$ftpd_pid" 2>/dev/null && wait "$ftpd_pid" 2>/dev/null
  stop_xvfb_session
}
trap stop_all EXIT

"$ftpd" >"$work/ftpd.out" 2>"$work/ftpd.log" &
ftpd_pid=$!
has_port() { grep -q '^port ' "$work/ftpd.out"; }
poll 30 has_port || { cat "$work/ftpd.log" >&2; fail "the test server did not start"; }
port=$(sed -n 's/^port //p' "$work/ftpd.out")

# The same local folder for both runs.
export VANDORAL_ROOT="$work/root"
mkdir -p "$VANDORAL_ROOT/boot/home/Desktop" "$VANDORAL_ROOT/boot/home/docs"
echo "local notes" >"$VANDORAL_ROOT/boot/home/notes.txt"

session=(--host 127.0.0.1 --port "$port" --user anonymous --dir "my folder")
"$driver" "${session[@]}" --headless-dir "$work" || fail "the headless session failed"
[[ -s "$work/session.png" ]] || fail "no headless rendering of the session window"

start_xvfb "drovi session smoke test" "$work"
# The driver's exit status counts: what the system libraries SDL loads keep
# until the end is not counted as a leak (the unit tests check the client's).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
VANDORAL_DISPLAY=sdl "$driver" "${session[@]}" --report >"$work/driver.log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$work/driver.log"; }
poll 60 logged ready || { cat "$work/driver.log" >&2; fail "the session never became idle"; }

matches() {
  local window diff
  window=$(xdotool search --onlyvisible --name '^Drovi: 127.0.0.1$' 2>/dev/null | head -n1)
  [[ -n "$window" ]] || return 1
  import -display "$DISPLAY" -window "$window" "$work/session-screen.png" 2>/dev/null || return 1
  diff=$(compare -metric AE -alpha off "$work/session-screen.png" "$work/session.png" null: 2>&1) || true
  echo "$diff" >"$work/session-difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 matches; then
  compare -alpha off "$work/session-screen.png" "$work/session.png" "$work/session-difference.png" 2>/dev/null
  fail "the session window differs from the headless rendering in $(cat "$work/session-difference" 2>/dev/null) pixels"
fi

# Quick Logout (Command-X, Alt on X) ends the session without the question,
# and the driver with it: typed once, as a person does, once the driver has
# settled and the X server gives the keys to the session window.
window=$(xdotool search --onlyvisible --name '^Drovi: 127.0.0.1$' 2>/dev/null | head -n1)
settle "$app_pid" || fail "the driver did not settle before Quick Logout"
focus=$(xdotool getwindowfocus 2>/dev/null)
[[ "$focus" == "$window" ]] || fail "the keys are not with the session window but with window ${focus:-none}"
xdotool key alt+x
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 30 ended || fail "Quick Logout did not end the session"
wait "$app_pid" || fail "the driver did not end cleanly"
app_pid=""
echo "drovi session smoke test: the session window on $DISPLAY shows the headless pixels"
