#!/usr/bin/env bash
# Smoke test of the FTP client's widgets on the SDL2 display: runs drovi-demo
# on a virtual X server with its transfer stopped at a fixed state, and
# checks that screenshots of the status window and of the multi-column list
# show exactly the pixels the headless display draws for them. Waits are
# bounded polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb
# cannot start.
set -uo pipefail

demo=${1:?usage: drovi-smoke-test.sh DEMO WORKDIR}
work=${2:?usage: drovi-smoke-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "drovi smoke test" Xvfb xdotool import compare
start_xvfb "drovi smoke test" "$work"

"$demo" --headless-dir "$work" || fail "the headless rendering failed"
for name in status list; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of the $name window"
done

VANDORAL_DISPLAY=sdl "$demo" --fixed --report >"$work/demo.log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$work/demo.log"; }
poll 60 logged ready || { cat "$work/demo.log" >&2; fail "the demo never drew"; }

# Compares the window titled $1 with the headless rendering $2.png.
matches() {
  local title=$1 name=$2 window diff
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  [[ -n "$window" ]] || return 1
  import -display "$DISPLAY" -window "$window" "$work/$name-screen.png" 2>/dev/null || return 1
  diff=$(compare -metric AE -alpha off "$work/$name-screen.png" "$work/$name.png" null: 2>&1) || true
  echo "$diff" >"$work/$name-difference"
  [[ "$diff" == "0" ]]
}
for pair in "Drovi Status:status" "Drovi list demo:list"; do
  title=${pair%%:*}
  name=${pair##*:}
  if ! poll 30 matches "$title" "$name"; then
    compare -alpha off "$work/$name-screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the $name window differs from the headless rendering in $(cat "$work/$name-difference" 2>/dev/null) pixels"
  fi
done
echo "drovi smoke test: the status and list windows on $DISPLAY show the headless pixels"
