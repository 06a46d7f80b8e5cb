#!/usr/bin/env bash
# Display test of the accounts window and the account editors on the SDL2
# display: runs parlec-accounts-demo on a virtual X server and checks that
# the accounts window and every page of the mail and news account editors
# show exactly the pixels the headless display draws for them; then selects
# a row and moves it up with the mouse, types into the editor's account
# name, moves the focus with Tab and resizes, and checks each time that the
# window equals a fresh drawing of itself (after it is unmapped and mapped
# again). Waits are bounded polls, never fixed sleeps. Exits 77 (skipped)
# only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: accounts-display-test.sh DEMO WORKDIR}
work=${2:?usage: accounts-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"
export VANDORAL_ROOT="$work/root"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "accounts display test" Xvfb xdotool import compare
start_xvfb "accounts display test" "$work"

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"

views=(accounts)
for page in 0 1 2 3 4 5 6; do views+=("mail-$page"); done
for page in 0 1 2 3 4; do views+=("news-$page"); done

report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
stop_demo() {
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# One run of the demo shows every view in turn, the next one each time a
# line is written to it: a program started once rather than once a view,
# which on a busy machine takes the test's time.
mkfifo "$work/steps"
# A demo that ended early makes the write fail rather than end the script.
trap '' PIPE
views_list=$(IFS=,; echo "${views[*]}")
VANDORAL_DISPLAY=sdl "$demo" --show-each "$views_list" <"$work/steps" >"$report" 2>&1 &
app_pid=$!
exec 4>"$work/steps"
shown=""
other_than_shown() { find_named "$1" && [[ "$found" != "$shown" ]]; }
for view in "${views[@]}"; do
  [[ -s "$work/$view.png" ]] || fail "no headless rendering of $view"
  poll 60 logged "ready $view" || { cat "$report" >&2; fail "the demo never drew $view"; }
  title="Edit Account"
  [[ "$view" == accounts ]] && title="Accounts"
  # The editor of the view before has gone: the one found is this view's.
  poll 30 other_than_shown "$title" || fail "no window \"$title\" on the screen for $view"
  if ! poll 30 same_as_drawn "$found" "$work/$view.png"; then
    compare -alpha off "$work/screen.png" "$work/$view.png" "$work/$view-difference.png" 2>/dev/null
    fail "$view differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
  shown=$found
  echo next >&4 2>/dev/null || fail "the demo ended after $view"
done
trap - PIPE
# The end of its input ends the demo.
exec 4>&-
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 60 ended || fail "the demo did not end with its input"
wait "$app_pid" 2>/dev/null
app_pid=""

# The mail editor: a new account name typed over, Tab to the buttons, then
# a larger window.
VANDORAL_DISPLAY=sdl "$demo" --show mail-0 >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew the mail editor"; }
poll 30 find_named "Edit Account" || fail "no mail editor on the screen"
window=$found
read -r _ _ x y < <(grep "^point name " "$report")
xdotool mousemove "$x" "$y" click --repeat 2 1
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "Renamed account"
xdotool key Tab
fresh "typing in the editor"
xdotool windowsize --sync "$window" 620 460
fresh "resizing the editor"
# Escape closes the editor as its Cancel button does. The keys are given
# back to the editor first: the fresh drawing unmapped it, which took them.
xdotool windowfocus --sync "$window"
xdotool key Escape
editor_gone() { ! xdotool search --onlyvisible --name '^Edit Account$' >/dev/null 2>&1; }
poll 30 editor_gone || fail "Escape left the editor open"
stop_demo

# The accounts window: select the last row, move it up, resize.
VANDORAL_DISPLAY=sdl "$demo" --show accounts >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew the accounts window"; }
poll 30 find_named "Accounts" || fail "no accounts window on the screen"
window=$found
read -r _ _ x y < <(grep "^point row-2 " "$report")
xdotool mousemove "$x" "$y" click 1
fresh "selecting a row"
read -r _ _ x y < <(grep "^point up " "$report")
xdotool mousemove "$x" "$y" click 1
fresh "moving an account up"
xdotool key Tab Tab
fresh "Tab in the accounts window"
xdotool windowsize --sync "$window" 520 320
fresh "resizing the accounts window"
stop_demo

echo "accounts display test: the accounts window and every editor page on $DISPLAY show the headless pixels; clicks, typing, Tab and resizing draw as a fresh window, and Escape closes the editor"
