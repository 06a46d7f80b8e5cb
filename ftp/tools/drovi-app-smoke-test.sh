#!/usr/bin/env bash
# Smoke test of the Drovi program on the SDL2 display: draws the
# connection-form window, and the session window that a Quick-Launch file for
# the tests' vsftpd opens, on the headless display; then starts Drovi itself
# under Xvfb, once bare and once with the Quick-Launch file on its command
# line, and checks that screenshots of both windows show exactly the headless
# pixels. The bare Drovi also takes a second start with the Quick-Launch file,
# which hands the file over and ends, and opens its session. Quit and Quick
# Logout go through the windows' own shortcuts. Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

drovi=${1:?usage: drovi-app-smoke-test.sh DROVI DRIVER FTPD WORKDIR}
driver=${2:?usage: drovi-app-smoke-test.sh DROVI DRIVER FTPD WORKDIR}
ftpd=${3:?usage: drovi-app-smoke-test.sh DROVI DRIVER FTPD WORKDIR}
work=${4:?usage: drovi-app-smoke-test.sh DROVI DRIVER FTPD WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "drovi program smoke test" Xvfb xdotool import compare vsftpd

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

export VANDORAL_ROOT="$work/root"
# A message bus of this test's own: Drovi runs once per bus, and a Drovi of
# the user (or of another test) must not take these starts.
export VANDORAL_BUS_DIR="$work/bus"
mkdir -m 700 "$VANDORAL_BUS_DIR"
mkdir -p "$VANDORAL_ROOT/boot/home/Desktop"
# Each run starts without settings, so that every run draws the same.
fresh_settings() { rm -rf "$VANDORAL_ROOT/boot/home/config"; }

# The Quick-Launch file: seven records, each a little-endian length and the
# text with its NUL.
record() {
  local n=$((${#1} + 1))
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8)))\\x00\\x00"
  printf '%s\0' "$1"
}
quick="$VANDORAL_ROOT/boot/home/site.ql"
{ record "DroviQuick-Launch"; record "127.0.0.1"; record "anonymous"; record "nobody@"
  record ""; record ""; record "$port"; } >"$quick"

fresh_settings
"$driver" --headless-dir "$work" || fail "the headless form window failed"
fresh_settings
"$driver" --headless-dir "$work" "$quick" || fail "the headless session failed"
for name in form session; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of the $name window"
done

start_xvfb "drovi program smoke test" "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Compares the shown window titled $1 with $2.png.
matches() { find_named "$1" && same_as_drawn "$found" "$work/$2.png"; }
check() {
  if ! poll 60 matches "$1" "$2"; then
    cp "$work/screen.png" "$work/$2-screen.png" 2>/dev/null
    fail "the $2 window differs from the headless rendering in $(cat "$work/difference" 2>/dev/null) pixels"
  fi
}
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Types the shortcut $2 into the window titled $1 as a person would, once
# Drovi has settled: the X server must then give the keys to that window,
# the one Drovi showed last or the one a window it hid gave them back to.
shortcut() {
  find_named "$1" || fail "no window \"$1\" for $2"
  settle "$app_pid" || fail "Drovi did not settle before $2"
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null)
  [[ "$focus" == "$found" ]] || fail "the keys are not with \"$1\" for $2 but with window ${focus:-none}"
  xdotool key "$2"
}
# Quick Logout ends the session; the form window comes back.
session_gone() { ! find_named "$session_title" && find_named "Drovi 1.0"; }
logout() {
  shortcut "$session_title" alt+x
  poll_clock 60 session_gone || fail "the form window did not come back after $1"
}
# Quit in the form window ends Drovi.
quit() {
  shortcut "Drovi 1.0" alt+q
  poll_clock 30 ended || fail "Quit Drovi did not end the program"
  wait "$app_pid" || fail "Drovi did not end cleanly"
  app_pid=""
}
session_title="Drovi Transfer  Host: 127.0.0.1 Login: anonymous "

fresh_settings
VANDORAL_DISPLAY=sdl "$drovi" >"$work/drovi-form.log" 2>&1 &
app_pid=$!
check "Drovi 1.0" form
# A second start hands its Quick-Launch file to the running Drovi and ends
# at once; the running one opens the session.
VANDORAL_DISPLAY=sdl timeout 60 "$drovi" "$quick" >"$work/drovi-second.log" 2>&1 ||
  fail "the second start did not end cleanly (status $?)"
check "$session_title" session
logout "the handed-over session"
quit

fresh_settings
VANDORAL_DISPLAY=sdl "$drovi" "$quick" >"$work/drovi-session.log" 2>&1 &
app_pid=$!
check "$session_title" session
# The last session gone, the form window comes back; quitting it ends Drovi.
logout "the session"
quit
echo "drovi program smoke test: the form and session windows on $DISPLAY show the headless pixels"
