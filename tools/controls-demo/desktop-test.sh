#!/usr/bin/env bash
# The controls on a desktop as a Linux user has it: controls-demo on the
# SDL2 display of a virtual X server under a stacking window manager
# (Openbox). Checks, with real X input:
#   - Ctrl+V pastes what xclip put on the X clipboard into the host field,
#     and Ctrl+A, Ctrl+C copy the notes there, as xclip reads back;
#   - a click on a menu bar title leaves its menu open, a second click on an
#     item chooses it; Escape or a click elsewhere closes an open menu;
#     press, drag and release still chooses;
#   - the alert that File > "Ask…" opens is a dialog transient for the demo
#     window (xprop), titled by its own title, and stays above the window
#     after a click on the window (the window manager's stacking order);
#     Escape answers its cancel button;
#   - the window minimises and comes back as the program asks, and hears of
#     the user's own minimising through the window manager.
# Screenshots go to WORKDIR (menu.png, alert.png). Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: desktop-test.sh DEMO WORKDIR}
work=${2:?usage: desktop-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../testing/xvfb-session.sh"
prepare_session "controls desktop test" Xvfb xdotool xprop xclip import openbox
export VANDORAL_ROOT="$work/root"
mkdir -p "$VANDORAL_ROOT"
wm_pid=""
stop_all() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_xvfb_session
}
trap stop_all EXIT

start_xvfb "controls desktop test" "$work"
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
# Openbox owns the screen once it sets the root's supporting-WM property.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 30 wm_ready || fail "Openbox did not start"

log=$work/demo.log
VANDORAL_DISPLAY=sdl "$demo" --report >"$log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$log"; }
fail() { echo "controls desktop test: $*" >&2; cat "$log" >&2; exit 1; }
poll 30 logged ready || fail "the demo never drew"
poll 30 find_named "Controls demo" || fail "no demo window on $DISPLAY"
window=$found
xdotool windowactivate --sync "$window" 2>/dev/null || true

# --- Ctrl as the command key, through the desktop clipboard ---------------
host_x=150
host_y=51
pasted="ctrl.example.net"
printf '%s' "$pasted" | xclip -selection clipboard
paste_arrives() {
  xdotool mousemove --window "$window" "$host_x" "$host_y" click 1
  xdotool key --clearmodifiers ctrl+a ctrl+v
  poll 2 logged "host: $pasted"
}
poll 5 paste_arrives || fail "Ctrl+V did not paste the text on the X clipboard"
! grep -q "$pasted$pasted" "$log" || fail "one Ctrl+V pasted twice"
notes_x=380
notes_y=170
copy_arrives() {
  xdotool mousemove --window "$window" "$notes_x" "$notes_y" click 1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  poll 2 grep -q '^selection: Notes: ' "$log"
}
poll 5 copy_arrives || fail "Ctrl+A, Ctrl+C did not copy the notes"
copied=$(grep '^selection: Notes: ' "$log" | tail -n1)
copied=${copied#selection: }
on_clipboard() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$copied" ]]; }
poll 10 on_clipboard || fail "the X clipboard holds \"$(xclip -o -selection clipboard 2>&1)\" after Ctrl+C"

# --- Menus that stay open ---------------------------------------------------
menu_shown() { find_named File; }
menu_closed() { ! menu_shown; }
click_title() {
  xdotool mousemove --window "$window" 15 9 click 1
  poll 3 menu_shown
}
poll 10 click_title || fail "a click on the File title did not open its menu"
menu=$found
# Still open a while after the click's release.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.1
  menu_shown || fail "the menu closed after the click on its title"
done
import -display "$DISPLAY" -window root "$work/menu.png" 2>/dev/null
# The second click, on "Reset" (the menu's first row), chooses it.
xdotool mousemove --window "$menu" 30 10 click 1
poll 10 logged "menu: Reset" || fail "a second click on Reset did not choose it"
poll 10 menu_closed || fail "the menu stayed open after the choice"

# Escape closes an open menu without choosing.
poll 10 click_title || fail "the File menu did not open again"
xdotool key --clearmodifiers Escape
poll 10 menu_closed || fail "Escape did not close the menu"

# A click elsewhere in the window closes it without choosing.
resets=$(grep -cx "menu: Reset" "$log")
poll 10 click_title || fail "the File menu did not open once more"
xdotool mousemove --window "$window" 300 360 click 1
poll 10 menu_closed || fail "a click elsewhere did not close the menu"
(( $(grep -cx "menu: Reset" "$log") == resets )) || fail "a click elsewhere chose an item"

# Press, drag to the item and release still chooses.
resets=$(grep -cx "menu: Reset" "$log")
xdotool mousemove --window "$window" 15 9 mousedown 1
poll 5 menu_shown || fail "pressing on the File title did not open its menu"
menu=$found
xdotool mousemove --window "$menu" 30 12
xdotool mousemove --window "$menu" 30 10
xdotool mouseup 1
chosen_again() { (( $(grep -cx "menu: Reset" "$log") > resets )); }
poll 10 chosen_again || fail "press, drag and release did not choose Reset"
poll 10 menu_closed || fail "the menu stayed open after press, drag and release"

# --- An alert stays above its owner ---------------------------------------
open_alert() {
  xdotool mousemove --window "$window" 15 9 click 1
  poll 3 menu_shown || return 1
  xdotool mousemove --window "$found" 30 28 click 1
  poll 3 find_named "Reset settings"
}
poll 10 open_alert || fail "File > Ask… did not open the alert"
alert=$found
transient=$(xprop -id "$alert" WM_TRANSIENT_FOR 2>/dev/null)
[[ "$transient" == *"$(printf '0x%x' "$window")"* ]] ||
  fail "the alert is not transient for the demo window: $transient"
xprop -id "$alert" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "the alert is no dialog: $(xprop -id "$alert" _NET_WM_WINDOW_TYPE)"
# A click on the owner leaves the alert in front of it.
xdotool mousemove --window "$window" 300 340 click 1
above() {
  local stacking
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local order=0 at_window=-1 at_alert=-1 id
  for id in $stacking; do
    ((id == window)) && at_window=$order
    ((id == alert)) && at_alert=$order
    order=$((order + 1))
  done
  ((at_window >= 0 && at_alert > at_window))
}
poll 5 above || fail "the alert went below its window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
# And stays there while the window manager settles the click.
for _ in 1 2 3 4 5; do
  sleep 0.1
  above || fail "the alert went below its window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
done
import -display "$DISPLAY" -window root "$work/alert.png" 2>/dev/null
# Escape answers the cancel button.
xdotool windowactivate --sync "$alert" 2>/dev/null || true
xdotool key --clearmodifiers Escape
poll 10 logged "alert: 0" || fail "Escape did not answer the alert's cancel button"

# --- Minimising and restoring through the window manager -------------------
wm_state() { xprop -id "$window" WM_STATE 2>/dev/null | grep -q "window state: $1"; }
count() { grep -cx "$1" "$log"; }
minimized_before=$(count "minimize: 1")
restored_before=$(count "minimize: 0")
more() { (($(count "$1") > $2)); }
# The program minimises its window and brings it back a second later.
choose_minimize() {
  xdotool mousemove --window "$window" 15 9 click 1
  poll 3 menu_shown || return 1
  xdotool mousemove --window "$found" 30 46 click 1
  poll 3 more "minimize: 1" "$minimized_before"
}
poll 10 choose_minimize || fail "File > Minimize briefly did not minimise the window"
poll 10 wm_state Iconic || fail "the window manager did not minimise the window: $(xprop -id "$window" WM_STATE)"
poll 10 wm_state Normal || fail "the window did not come back: $(xprop -id "$window" WM_STATE)"
poll 10 more "minimize: 0" "$restored_before" || fail "the window did not report its return"
# The user minimises the window: the window hears of it, and of its return.
minimized_before=$(count "minimize: 1")
restored_before=$(count "minimize: 0")
xdotool windowminimize "$window"
poll 10 wm_state Iconic || fail "xdotool could not minimise the window"
poll 10 more "minimize: 1" "$minimized_before" || fail "the window did not hear it was minimised"
xdotool windowactivate "$window" 2>/dev/null || xdotool windowmap "$window"
poll 10 wm_state Normal || fail "the window did not come back for the user"
poll 10 more "minimize: 0" "$restored_before" || fail "the window did not hear it came back"
echo "controls desktop test: Ctrl shortcuts, menus, the alert and minimising behave on $DISPLAY under Openbox"
