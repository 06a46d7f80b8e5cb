#!/usr/bin/env bash
# Display test of the user's own folders: with HOME and the XDG folders
# pointed at a prepared folder and no VANDORAL_ROOT, as for a user, a session
# window on the SDL2 display under Xvfb starts in "/boot/home/Downloads",
# fetches every file of the tests' vsftpd there ("<All"), then goes to
# "/boot/home/Documents" and sends its file to the server ("All>"). The files must land in $HOME/Downloads and on the server,
# nothing of the suite's may appear in the home folder itself, and the
# window is left showing the Documents folder for the screenshot
# (WORKDIR/exchange.png). Waits are bounded polls, never fixed sleeps. Exits
# 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

driver=${1:?usage: drovi-home-display-test.sh DRIVER FTPD WORKDIR}
ftpd=${2:?usage: drovi-home-display-test.sh DRIVER FTPD WORKDIR}
work=${3:?usage: drovi-home-display-test.sh DRIVER FTPD WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "drovi home folders display test" Xvfb xdotool import vsftpd cmp

ftpd_pid=""
stop_all() {
  [[ -n "$ftpd_pid" ]] && kill "$ftpd_pid" 2>/dev/null && wait "$ftpd_pid" 2>/dev/null
  stop_xvfb_session
}
trap stop_all EXIT

"$ftpd" >"$work/ftpd.out" 2>"$work/ftpd.log" &
ftpd_pid=$!
has_port() { grep -q '^root ' "$work/ftpd.out"; }
poll 30 has_port || { cat "$work/ftpd.log" >&2; fail "the test server did not start"; }
port=$(sed -n 's/^port //p' "$work/ftpd.out")
served=$(sed -n 's/^root //p' "$work/ftpd.out")

# A user's session: the home and XDG folders of a made-up user.
unset VANDORAL_ROOT
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg-config"
export XDG_DATA_HOME="$work/xdg-data"
export VANDORAL_BUS_DIR="$work/bus"
mkdir -m 700 "$VANDORAL_BUS_DIR"
mkdir -p "$HOME/Downloads" "$HOME/Documents"
echo "quarterly report" >"$HOME/Documents/report.txt"

start_xvfb "drovi home folders display test" "$work"
VANDORAL_DISPLAY=sdl "$driver" --host 127.0.0.1 --port "$port" --user anonymous \
  --local /boot/home/Downloads --exchange /boot/home/Documents --report \
  >"$work/driver.log" 2>&1 &
app_pid=$!
logged() { grep -qx ready "$work/driver.log"; }
poll 120 logged || { cat "$work/driver.log" >&2; fail "the exchange never finished"; }

for name in README Notes.txt archive.tar.gz; do
  cmp -s "$served/$name" "$HOME/Downloads/$name" || fail "$name did not arrive in \$HOME/Downloads"
done
cmp -s "$HOME/Documents/report.txt" "$served/report.txt" ||
  fail "report.txt from \$HOME/Documents did not arrive on the server"
[[ ! -e "$HOME/config" ]] || fail "the suite made a config folder in the home folder"
[[ -d "$XDG_DATA_HOME/vandoral/root" ]] || fail "the suite's tree is not in \$XDG_DATA_HOME/vandoral"

shown() {
  find_named 'Drovi: 127.0.0.1' || return 1
  import -display "$DISPLAY" -window "$found" "$work/exchange.png" 2>/dev/null
}
poll 30 shown || fail "no screenshot of the session window"

# Quick Logout typed as a person types it, once the program has settled:
# the status window it hid at the end of the exchange has given the keys
# back to the session window.
settle "$app_pid" || fail "the session did not settle after the exchange"
focus=$(xdotool getwindowfocus 2>/dev/null)
[[ "$focus" == "$found" ]] || fail "the keys are not with the session window but with window ${focus:-none}"
xdotool key alt+x
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 30 ended || fail "Quick Logout did not end the session"
wait "$app_pid" || fail "the driver did not end cleanly"
app_pid=""
echo "drovi home folders display test: downloads in \$HOME/Downloads, an upload from \$HOME/Documents"
