#!/usr/bin/env bash
# Display check of the transport driver on the SDL2 display: on a virtual X
# server, parlec-transport checks an account whose POP3 server sends 200
# messages slowly; a click on the Stop symbol of the status bar ends the
# check, after which the bar and the new-mail window show exactly the pixels
# the headless display draws for them. The servers and the program are
# stopped, and their folders removed, however the test ends. Exits 77
# (skipped) only when Xvfb cannot start.
set -uo pipefail

driver=${1:?usage: transport-display-test.sh DRIVER SERVERS WORKDIR}
servers=${2:?usage: transport-display-test.sh DRIVER SERVERS WORKDIR}
work=${3:?usage: transport-display-test.sh DRIVER SERVERS WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "transport display test" Xvfb xdotool import compare convert

servers_pid=""
end_session() {
  [[ -n "$servers_pid" ]] && kill "$servers_pid" 2>/dev/null && wait "$servers_pid" 2>/dev/null
  stop_xvfb_session
  rm -rf "$work/root" "$work/headless-root"
}
trap end_session EXIT

start_xvfb "transport display test" "$work"

picture="$work/notice.png"
convert -size 320x40 gradient:'#3080e0-#e0a030' "$picture" || fail "cannot make the notice picture"

"$driver" --root "$work/headless-root" --headless-dir "$work" --notify-picture "$picture" \
  >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
for name in status newmail; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of the $name window"
done

# 200 messages, one every 100 ms: the check runs for 20 seconds.
"$servers" --slow-pop3 200 --delay 100 <&- >"$work/servers.log" 2>&1 < <(sleep 600) &
servers_pid=$!
has_servers() { grep -q '^ready' "$work/servers.log"; }
poll 20 has_servers || fail "the test server did not start"
port=$(awk '/^pop3 /{print $2}' "$work/servers.log")
echo "not-a-real-password" | "$driver" --root "$work/root" --add-account slow --host 127.0.0.1 \
  --pop3-port "$port" --login alice >"$work/account.log" 2>&1 || fail "cannot write the account"

report="$work/report.log"
VANDORAL_DISPLAY=sdl "$driver" --root "$work/root" --check --report --fixed --stay \
  --notify-picture "$picture" >"$report" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$report"; }
fetched_some() { grep -q '^fetched [3-9]' "$report"; }
poll 60 logged ready || { cat "$report" >&2; fail "the driver never drew"; }
poll 60 fetched_some || { cat "$report" >&2; fail "the check fetched nothing"; }
read -r _ _ x y < <(grep '^stop pop3 ' "$report")
xdotool mousemove "$x" "$y" click 1
poll 20 logged "check ended" || { cat "$report" >&2; fail "a click on Stop did not end the check"; }
last=$(grep '^fetched ' "$report" | tail -n1 | awk '{print $2}')
((last < 200)) || fail "the check ran to its end: the Stop did nothing"

check_window() {
  local title=$1 name=$2
  try() { find_named "$title" && same_as_drawn "$found" "$work/$name.png"; }
  if ! poll 30 try; then
    compare -alpha off "$xvfb_work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the $name window differs from the headless rendering in $(cat "$work/difference" 2>/dev/null) pixels"
  fi
}
check_window 'Parlec Transport' status
check_window 'You have mail !!!' newmail
echo "transport display test: Stop ended the check after $last of 200 messages; the status bar and the new-mail window on $DISPLAY show the headless pixels"
