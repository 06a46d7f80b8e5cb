#!/usr/bin/env bash
# Check of the gallery on a real display: runs tessaline-gallery-check on
# the SDL2 display of a virtual X server. The window on its "Buttons" page,
# a menu of the "Native" page's menu bar opened by a real click, and the
# alert that the "Files and text" page's button opens each equal on the
# screen what the toolkit drew of them; text typed with real X key events
# reaches the platform text control of the "Native" page. Waits are bounded
# polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: gallery-check-test.sh DEMO WORKDIR}
work=${2:?usage: gallery-check-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work/root/boot/home"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "gallery check" Xvfb xdotool import compare
start_xvfb "gallery check" "$work"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$demo" --dir "$work" >"$work/demo.log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$work/demo.log"; }
poll 60 logged ready || fail "the gallery never showed its window"

gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
window=$found

# Keeps the screenshot that failed, with a picture of the differences.
differs() {
  cp "$work/screen.png" "$work/$1-screen.png"
  compare -alpha off "$work/$1-screen.png" "$work/$1.png" "$work/$1-difference.png" 2>/dev/null
  fail "the $2 on the screen differs from the drawn one in $(cat "$work/difference") pixels"
}

# The Buttons page.
poll 30 same_as_drawn "$window" "$work/buttons.png" || differs buttons "Buttons page"

# A real click on a tab shows its page (a window just mapped may not take
# input yet: click again until the page comes).
show_page() {
  local label=$1 x y
  read -r _ _ x y < <(grep "^tab ${label// /-} " "$work/demo.log" | head -n1)
  [[ -n "$y" ]] || fail "no tab \"$label\""
  click_shows() {
    xdotool mousemove --window "$window" "$x" "$y" click 1
    poll 2 logged "page $label"
  }
  poll 30 click_shows || fail "a click on the tab \"$label\" did not show its page"
}

# A menu of the menu bar opens under a click on its title as a window of
# its own named after it, and shows what was drawn; Escape closes it.
show_page Native
read -r _ title_x title_y < <(grep '^menu-title ' "$work/demo.log" | tail -n1)
opens_menu() {
  xdotool mousemove --window "$window" "$title_x" "$title_y" click 1
  poll 3 find_named File
}
poll 30 opens_menu || fail "a click on the menu bar's title did not open its menu"
menu=$found
poll 20 logged menu || fail "the menu was not written out"
poll 30 same_as_drawn "$menu" "$work/menu.png" || differs menu "open menu"
close_menu() {
  xdotool key --clearmodifiers Escape
  poll 2 gone File
}
poll 10 close_menu || fail "Escape did not close the menu"

# Real key events into the platform text control. Without a window manager
# nothing gives the keyboard back to the window when the menu goes: do what
# a window manager does on the click.
read -r _ text_x text_y < <(grep '^text-control ' "$work/demo.log" | tail -n1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" "$text_x" "$text_y" click 1
typed="Hello gallery"
xdotool type --delay 20 "$typed"
poll 20 logged "text $typed" || fail "the typed text did not reach the text control"

# The alert of the "Files and text" page: shown as drawn, and answered by
# Enter (its last button).
show_page "Files and text"
read -r _ button_x button_y < <(grep '^alert-button ' "$work/demo.log" | tail -n1)
opens_alert() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 3 find_named "${demo##*/}"
}
poll 30 opens_alert || fail "the button did not open the alert"
alert=$found
poll 20 logged alert || fail "the alert was not written out"
poll 30 same_as_drawn "$alert" "$work/alert.png" || differs alert alert
answer_alert() {
  xdotool windowfocus --sync "$alert" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  poll 2 gone "${demo##*/}"
}
poll 10 answer_alert || fail "Enter did not close the alert"
echo "gallery check: the Buttons page, an open menu and an alert on $DISPLAY show what was drawn; typing reached the text control"
