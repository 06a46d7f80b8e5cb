#!/usr/bin/env bash
# Smoke test of the text entries on a real display: runs tessaline-text-entry
# (the gallery's "Text" page) on the SDL2 display of a virtual X server and
# checks that the window on the screen equals the page rendered on the
# headless display, that text typed with xdotool ("héllo wörld") arrives in
# an entry, that the copy shortcut puts the selection on the X clipboard,
# that text put there with xclip is pasted into an entry, and that an SDL
# editing event shows a composition inline on the composition pen and moves
# SDL's text-input rectangle under it (the virtual server has no input
# method, so the program has the display push the event). Waits are bounded
# polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

program=${1:?usage: text-entry-smoke-test.sh PROGRAM WORKDIR}
work=${2:?usage: text-entry-smoke-test.sh PROGRAM WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "text entry smoke test" Xvfb xdotool xmodmap xclip import compare identify

xclip_pid=""
cleanup() {
  [[ -n "$xclip_pid" ]] && kill "$xclip_pid" 2>/dev/null && wait "$xclip_pid" 2>/dev/null
  stop_xvfb_session
}
trap cleanup EXIT

# The page as the headless display renders it.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$program" --report --quit-when-drawn --png "$work/headless.png" >"$work/headless.log" 2>&1 ||
  fail "the headless run failed: $(cat "$work/headless.log")"
[[ -s "$work/headless.png" ]] || fail "the headless run wrote no picture"

start_xvfb "text entry smoke test" "$work"

# The program's own time limit stays beyond the check's, which ends it.
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl \
  "$program" --report --smoke-seconds 600 --png "$work/drawn.png" >"$work/program.log" 2>&1 &
app_pid=$!
ready() { grep -q '^ready ' "$work/program.log"; }
poll 60 ready || fail "the program never drew its window"
find_window() {
  window=$(xdotool search --onlyvisible --name '^Tessaline text entries$' 2>/dev/null | head -n1)
  [[ -n "$window" ]]
}
poll 30 find_window || fail "no text entry window on $DISPLAY"

# The screen shows what the headless display rendered.
matches() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen.png" "$work/headless.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 matches; then
  compare -alpha off "$work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  fail "the screen differs from the headless rendering in $(cat "$work/difference") pixels"
fi

entry_point() { grep "^entry $1 " "$work/program.log" | head -n1 | cut -d' ' -f3-; }
read -r plain_x plain_y < <(entry_point 0)
read -r texted_x texted_y < <(entry_point 1)
[[ -n "$plain_y" && -n "$texted_y" ]] || fail "the program did not say where its entries are"

# The accented letters get keys of their own on the virtual keyboard: left
# to xdotool, it maps a spare key for each letter and maps it back at once,
# and a program that reads the key after the map went back gets nothing.
spare_keys=($(xmodmap -pke | awk 'NF == 3 && $1 == "keycode" { print $2 }' | tail -n 2))
((${#spare_keys[@]} == 2)) || fail "the virtual keyboard has no spare keys"
xmodmap -e "keycode ${spare_keys[0]} = eacute Eacute" -e "keycode ${spare_keys[1]} = odiaeresis Odiaeresis" ||
  fail "cannot map the accented letters"

# Keys go through the server's test extension to the window holding the
# input focus, as a real keyboard's do (events sent to a window carry no
# modifier state the program trusts).
keys() { xdotool windowfocus --sync "$window" 2>/dev/null && xdotool key --delay 20 "$@"; }

# Typing: a click puts the cursor into the first entry (a window just mapped
# may not take input yet, so click and type again until the text arrives),
# Enter makes the entry report its text.
typed() {
  xdotool mousemove --window "$window" "$plain_x" "$plain_y" click 1
  keys Home shift+End BackSpace || return 1
  xdotool type --delay 20 "héllo wörld"
  xdotool key Return
  poll 3 grep -qx 'text 0 héllo wörld' "$work/program.log"
}
poll 30 typed || fail "typing did not reach the entry: $(grep '^text 0' "$work/program.log" | tail -n1)"

# Enter selected the whole text: the copy shortcut puts it on the X
# clipboard.
copied() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "héllo wörld" ]]; }
keys alt+c
poll 20 copied || fail "the copy shortcut did not put the text on the X clipboard"

# Text another program puts on the clipboard is pasted at the end of the
# second entry.
printf 'pasted' >"$work/clip"
xclip -quiet -i -selection clipboard "$work/clip" >/dev/null 2>&1 &
xclip_pid=$!
offered() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "pasted" ]]; }
poll 20 offered || fail "xclip did not take the clipboard"
xdotool mousemove --window "$window" "$texted_x" "$texted_y" click 1
keys End alt+v Return
poll 20 grep -qx 'text 1 Some text to editpasted' "$work/program.log" ||
  fail "the paste did not arrive: $(grep '^text 1' "$work/program.log" | tail -n1)"

keys Escape
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 30 gone || fail "the program did not quit on Escape"
wait "$app_pid"
status=$?
app_pid=""
((status == 0)) || fail "the program ended with status $status"

# A composition: the program pushes an SDL editing event into its first
# entry and reports what it shows and where SDL's text-input rectangle is.
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl \
  "$program" --report --compose --smoke-seconds 600 --png "$work/composed.png" >"$work/compose.log" 2>&1 &
app_pid=$!
composed() { grep -q '^input-rect ' "$work/compose.log"; }
poll 120 composed || fail "the composition was not reported: $(cat "$work/compose.log")"
grep -qx 'composed 漢字' "$work/compose.log" || fail "$(grep '^composed' "$work/compose.log")"
grep -qx 'composition pen ok' "$work/compose.log" ||
  fail "the composition is not drawn on the composition pen"
read -r _ left top right bottom < <(grep '^entry-frame ' "$work/compose.log")
read -r _ rl rt rr rb < <(grep '^input-rect ' "$work/compose.log")
((rt == bottom && rl > left && rl < right)) ||
  fail "SDL's text-input rectangle ($rl $rt $rr $rb) is not under the entry ($left $top $right $bottom)"
find_window || fail "no composing window on $DISPLAY"
composed_shown() {
  import -display "$DISPLAY" -window "$window" "$work/screen-composed.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen-composed.png" "$work/composed.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
poll 30 composed_shown ||
  fail "the screen differs from the composing window in $(cat "$work/difference") pixels"
keys Escape
poll 30 gone || fail "the composing program did not quit on Escape"
wait "$app_pid"
app_pid=""
echo "text entry smoke test: typing, copy, paste and a composition reach the entries on $DISPLAY"
