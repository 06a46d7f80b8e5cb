#!/usr/bin/env bash
# Display test of the mail client's shell windows on the SDL2 display:
# runs parlec-shell-demo on a virtual X server and checks that screenshots
# of its windows show exactly the pixels the headless display draws for
# them, that each menu of the shared menu bar opens under the mouse, and
# that a password typed into the prompt shows as bullets only and reaches
# the waiting thread. Waits are bounded polls, never fixed sleeps. Exits 77
# (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: shell-demo-display-test.sh DEMO WORKDIR}
work=${2:?usage: shell-demo-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "shell display test" Xvfb xdotool import compare
start_xvfb "shell display test" "$work"

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
for name in main log password password-typed newmail splash about wait; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of the $name window"
done

# Each run writes a report of its own, so that a line of the previous run
# is never taken for one of the current run.
report=""
logged() { grep -qx "$1" "$report"; }

# Compares the window whose title matches the pattern $1 with $2.png.
matches() {
  local pattern=$1 name=$2 window diff
  window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
  [[ -n "$window" ]] || return 1
  import -display "$DISPLAY" -window "$window" "$work/$name-screen.png" 2>/dev/null || return 1
  diff=$(compare -metric AE -alpha off "$work/$name-screen.png" "$work/$name.png" null: 2>&1) || true
  echo "$diff" >"$work/$name-difference"
  [[ "$diff" == "0" ]]
}

check_window() {
  local pattern=$1 name=$2
  if ! poll 30 matches "$pattern" "$name"; then
    compare -alpha off "$work/$name-screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the $name window differs from the headless rendering in $(cat "$work/$name-difference" 2>/dev/null) pixels"
  fi
}

# Every window at once, standing still.
report="$work/all-windows.log"
VANDORAL_DISPLAY=sdl "$demo" --fixed --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
check_window '^Parlec Shell Demo$' main
check_window '^Log$' log
check_window '^Password for account -Home-$' password
check_window '^You have mail !!!$' newmail
check_window '^Parlec Splashscreen$' splash
check_window '^Vandoral Parlec 3.0$' about
check_window '^Please Wait' wait
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# The menus and the password, without the modal please-wait window.
report="$work/menus-and-password.log"
VANDORAL_DISPLAY=sdl "$demo" --fixed --report --password-only >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
opened=0
while read -r _ title x y; do
  xdotool mousemove "$x" "$y" click 1
  opened=$((opened + 1))
  poll 10 logged "menus opened $opened" || fail "the $title menu did not open"
  xdotool key Escape
  # The next click goes to the menu bar once the menu has closed.
  settle "$app_pid" || fail "the demo did not settle after the $title menu closed"
done < <(grep '^menu ' "$report")
((opened == 8)) || fail "the demo reported $opened menus instead of 8"

read -r _ _ x y < <(grep '^password field ' "$report")
xdotool mousemove "$x" "$y" click 1
# The keys go where the click put the focus once the program has taken it.
settle "$app_pid" || fail "the demo did not settle after the click in the password field"
xdotool type --delay 20 s3cret
check_window '^Password for account -Home-$' password-typed
xdotool key Return
poll 10 logged "password answered 6 characters" || fail "the password never reached the waiting thread"
echo "shell display test: the windows on $DISPLAY show the headless pixels, the 8 menus open, the password shows as bullets"
