#!/usr/bin/env bash
# Smoke test of the combos on a real display: runs tessaline-forms (the
# gallery's "Forms" page) on the SDL2 display of a virtual X server. The
# window on the screen equals the page rendered on the headless display; a
# real click on the combo string's button opens its pop-up as a borderless
# window of its own whose screenshot equals the headless rendering of the
# open pop-up; typed text still reaches the combo's field while the pop-up
# is open; a click on a row chooses it and closes the pop-up. Waits are
# bounded polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb
# cannot start.
set -uo pipefail

program=${1:?usage: forms-smoke-test.sh PROGRAM WORKDIR}
work=${2:?usage: forms-smoke-test.sh PROGRAM WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "forms smoke test" Xvfb xdotool xwininfo import compare

# The page and the open pop-up as the headless display renders them.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$program" --png "$work/headless.png" --popup-png "$work/headless-popup.png" --open-popup \
  --quit-when-drawn >"$work/headless.log" 2>&1 ||
  fail "the headless run failed: $(cat "$work/headless.log")"
[[ -s "$work/headless.png" && -s "$work/headless-popup.png" ]] ||
  fail "the headless run wrote no pictures"

start_xvfb "forms smoke test" "$work"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$program" >"$work/program.log" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready$' "$work/program.log" || fail "the program never drew its window"
poll 30 find_named "Tessaline forms" || fail "no forms window on $DISPLAY"
window=$found

if ! poll 30 same_as_drawn "$window" "$work/headless.png"; then
  fail "the forms page on the screen differs from the headless one in $(cat "$work/difference") pixels"
fi

# The field takes the focus, then a real click on the button opens the
# pop-up (a window just mapped may not take input yet: click again until
# the pop-up comes).
read -r _ entry_x entry_y < <(grep '^entry ' "$work/program.log" | head -n1)
read -r _ button_x button_y < <(grep '^button ' "$work/program.log" | head -n1)
xdotool mousemove --window "$window" "$entry_x" "$entry_y" click 1
click_opens_popup() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 2 grep -q '^popup ' "$work/program.log"
}
poll 30 click_opens_popup || fail "a click on the combo's button did not open its pop-up"
poll 10 find_named QVComboStringWindow || fail "the pop-up is not a window on the screen"
popup=$found

# Its own window, without a frame of the window manager's: as large as the
# pop-up the program made.
xwininfo -id "$popup" >"$work/popup-info" 2>&1 || fail "xwininfo cannot read the pop-up"
grep -q 'Override Redirect State: yes' "$work/popup-info" ||
  fail "the pop-up is a managed window, not a borderless pop-up"
if ! poll 30 same_as_drawn "$popup" "$work/headless-popup.png"; then
  fail "the open pop-up on the screen differs from the headless one in $(cat "$work/difference") pixels"
fi

# Keys still go to the combo's window and its field.
xdotool type --delay 40 "Zq"
poll 20 grep -q '^text .*Zq$' "$work/program.log" || fail "typed text did not reach the combo's field"
find_named QVComboStringWindow || fail "typing closed the pop-up"

# A click on the fourth row chooses it and closes the pop-up.
read -r _ _ row_x row_y < <(grep '^row 3 ' "$work/program.log" | tail -n1)
xdotool mousemove "$row_x" "$row_y"
xdotool mousemove "$row_x" "$((row_y + 1))" click 1
poll 20 grep -qx 'chose April' "$work/program.log" || fail "a click on the fourth row did not choose it"
poll 20 grep -qx 'closed' "$work/program.log" || fail "the pop-up stayed open after the choice"
popup_gone() { ! xdotool search --onlyvisible --name '^QVComboStringWindow$' >/dev/null 2>&1; }
poll 20 popup_gone || fail "the pop-up is still on the screen after the choice"
echo "forms smoke test: the forms page and the combo's pop-up on $DISPLAY show what was drawn and take real input"
