#!/usr/bin/env bash
# Drovi's connection form worked from the keyboard alone, on the SDL2
# display of a virtual X server under a window manager (Openbox): a click
# in the host field, then only keys. Tab goes from field to field and on
# past the password field (through the mirror buttons and list, the
# directory fields) to the port field, and on through every control of the
# form round to the host field again (Ctrl+Tab out of the comments), where
# Shift+Tab goes back; Enter there presses "Connect", which logs in to the
# tests' FTP server and opens the session window. A
# screenshot of the filled form is kept in WORKDIR (form.png). Waits are
# bounded polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb
# cannot start.
set -uo pipefail

drovi=${1:?usage: drovi-form-keys-test.sh DROVI FTPD WORKDIR}
ftpd=${2:?usage: drovi-form-keys-test.sh DROVI FTPD WORKDIR}
work=${3:?usage: drovi-form-keys-test.sh DROVI FTPD WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "drovi form keys test" Xvfb xdotool xprop import openbox vsftpd

ftpd_pid=""
wm_pid=""
stop_all() {
  [[ -n "$ftpd_pid" ]] && kill "$ftpd_pid" 2>/dev/null && wait "$ftpd_pid" 2>/dev/null
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_xvfb_session
}
trap stop_all EXIT

"$ftpd" >"$work/ftpd.out" 2>"$work/ftpd.log" &
ftpd_pid=$!
has_port() { grep -q '^port ' "$work/ftpd.out"; }
poll 30 has_port || { cat "$work/ftpd.log" >&2; fail "the test server did not start"; }
port=$(sed -n 's/^port //p' "$work/ftpd.out")

export VANDORAL_ROOT="$work/root"
export VANDORAL_BUS_DIR="$work/bus"
mkdir -m 700 "$VANDORAL_BUS_DIR"
mkdir -p "$VANDORAL_ROOT/boot/home"

start_xvfb "drovi form keys test" "$work"
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 30 wm_ready || fail "Openbox did not start"

VANDORAL_DISPLAY=sdl "$drovi" >"$work/drovi.log" 2>&1 &
app_pid=$!
poll 60 find_named "Drovi 1.0" || fail "no form window on $DISPLAY"
form=$found
session_title="Drovi Transfer  Host: 127.0.0.1 Login: anonymous "
session_shown() { find_named "$session_title"; }

# The host field, in window coordinates.
host_x=150
host_y=75
fill_and_connect() {
  xdotool windowactivate --sync "$form" 2>/dev/null || true
  xdotool mousemove --window "$form" "$host_x" "$host_y" click 1
  # A host that does not exist: only the walk's way back corrects it.
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "wrong.invalid"
  xdotool key Tab ctrl+a
  xdotool type --delay 10 "anonymous"
  xdotool key Tab
  xdotool type --delay 10 "nobody@"
  # On past the password: the two mirror buttons, the mirror list, the
  # client and server folders, then the port field, whose text Tab selects.
  xdotool key Tab Tab Tab Tab Tab Tab
  xdotool type --delay 10 "$port"
  # On through the passive check box into the comments, which take Tab as
  # a character and are left with Ctrl+Tab; the five configuration buttons,
  # the two others, the form list and "Connect"; then round to the host
  # field, whose text Tab selects.
  xdotool key Tab Tab ctrl+Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
  # Shift+Tab goes back to "Connect", Tab into the host field again.
  xdotool key shift+Tab Tab
  xdotool type --delay 10 "127.0.0.1"
  import -display "$DISPLAY" -window "$form" "$work/form.png" 2>/dev/null
  xdotool key Return
  poll 15 session_shown
}
poll 60 fill_and_connect || fail "Tab and Enter did not connect from the form (see $work/form.png)"
grep -q "530\|Login incorrect" "$work/drovi.log" && fail "the login was refused"
echo "drovi form keys test: Tab walked the form and Enter connected to 127.0.0.1:$port"
