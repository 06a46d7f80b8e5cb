#!/usr/bin/env bash
# Smoke test of the controls on the SDL2 display: runs controls-demo on a
# virtual X server, opens a menu and picks its first command with the keys,
# clicks into the host field and types into it with real X key events,
# checks that a screenshot of the window shows exactly the pixels the
# headless display draws after the same input, then pastes text that xclip
# put on the X clipboard and copies a selection that xclip then reads. Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: controls-smoke-test.sh DEMO WORKDIR}
work=${2:?usage: controls-smoke-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../testing/xvfb-session.sh"
require_tools "controls smoke test" Xvfb xdotool import compare
start_xvfb "controls smoke test" "$work"

# The host field, in window coordinates, and what is typed into it.
click_x=150
click_y=51
typed="ftp.example.org"
"$demo" --headless-png "$work/headless.png" --click "$click_x,$click_y" --type "$typed" ||
  { echo "controls smoke test: headless rendering failed" >&2; exit 1; }
[[ -s "$work/headless.png" ]] || { echo "controls smoke test: no headless rendering" >&2; exit 1; }

VANDORAL_DISPLAY=sdl "$demo" --report >"$work/demo.log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$work/demo.log"; }
fail() { echo "controls smoke test: $1" >&2; cat "$work/demo.log" >&2; exit 1; }
poll 30 logged ready || fail "the demo never drew"

find_window() { window=$(xdotool search --onlyvisible --name '^Controls demo$' 2>/dev/null | head -n1); [[ -n "$window" ]]; }
poll 30 find_window || fail "no demo window on $DISPLAY"

# The File menu opens under a click on its title, as a window of its own
# named after it; Down and Enter pick its first command. A window that was
# just mapped may not take input yet: click again until the menu shows.
menu_shown() { xdotool search --onlyvisible --name '^File$' >/dev/null 2>&1; }
menu_closed() { ! menu_shown; }
open_menu() {
  xdotool mousemove --window "$window" 15 9 click 1
  poll 3 menu_shown
}
poll 30 open_menu || fail "the menu did not open"
xdotool key --clearmodifiers Down Return
poll 10 logged "menu: Reset" || fail "the menu command did not arrive"
poll 10 menu_closed || fail "the menu stayed open"

# Real key events into the host field. Without a window manager nothing
# gives the keyboard back to the window when the menu's window goes: do
# what a window manager does on the click.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
xdotool type --delay 20 "$typed"
poll 20 logged "host: $typed" || fail "the typed text did not arrive"

matches() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen.png" "$work/headless.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 matches; then
  echo "controls smoke test: the screen differs from the headless rendering in $(cat "$work/difference") pixels" >&2
  compare -alpha off "$work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  exit 1
fi

# The desktop clipboard: text put on the X clipboard by another program is
# pasted into the host field with the command key (Alt on this display),
# replacing what is there; a selection copied from the notes is what the X
# clipboard then holds. xclip stays in the background to serve its text
# until the demo takes the clipboard over.
require_tools "controls smoke test" xclip
pasted="paste.example.net"
printf '%s' "$pasted" | xclip -selection clipboard
paste_arrives() {
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  xdotool key --clearmodifiers alt+a alt+v
  poll 2 logged "host: $pasted"
}
poll 3 paste_arrives || fail "the text on the X clipboard was not pasted"
# One command-V pastes once (X also types the letter while Alt is held).
! grep -q "$pasted$pasted" "$work/demo.log" || fail "one command-V pasted the text twice"

# The notes are selected whole and copied.
notes_x=380
notes_y=170
copy_arrives() {
  xdotool mousemove --window "$window" "$notes_x" "$notes_y" click 1
  xdotool key --clearmodifiers alt+a alt+c
  poll 2 grep -q '^selection: Notes: ' "$work/demo.log"
}
poll 3 copy_arrives || fail "copying the notes' selection was not reported"
copied=$(grep '^selection: Notes: ' "$work/demo.log" | tail -n1)
copied=${copied#selection: }
on_clipboard() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$copied" ]]; }
poll 10 on_clipboard ||
  fail "the X clipboard holds \"$(xclip -o -selection clipboard 2>&1)\", not the copied \"$copied\""
echo "controls smoke test: the window on $DISPLAY shows the headless pixels; pasting and copying went through the X clipboard"
