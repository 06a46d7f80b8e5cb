#!/usr/bin/env bash
# Display test of the preferences window on the SDL2 display: runs
# parlec-prefs-demo on a virtual X server, chooses the twelve pages from
# the page list with the mouse and checks that each screenshot shows
# exactly the pixels the headless display draws for that page; then types
# into a field, moves the focus with Tab and resizes the window, and checks
# each time that the window equals a fresh drawing of itself (after it is
# unmapped and mapped again). On the MimeTypes page it opens "image",
# selects "image/png", chooses the third way of opening and an application
# of the fixture's desktop entries, applies, closes and reopens the window,
# and checks that the record and the page keep the choice. Waits are bounded
# polls, never fixed sleeps.
# Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: prefs-display-test.sh DEMO WORKDIR}
work=${2:?usage: prefs-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"
export VANDORAL_ROOT="$work/root"
# Two desktop entries that open PNG pictures, and nothing of the machine's.
mkdir -p "$work/xdg/applications"
for app in paint viewer; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%f\nMimeType=image/png;\n' \
    "$app" "$app" >"$work/xdg/applications/$app.desktop"
done
export XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg-none"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "preferences display test" Xvfb xdotool import compare
start_xvfb "preferences display test" "$work"

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
pages=(0 1 2 3 4 5 6 7 8 9 10 11)
for page in "${pages[@]}"; do
  [[ -s "$work/page-$page.png" ]] || fail "no headless rendering of page $page"
done

report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
VANDORAL_DISPLAY=sdl "$demo" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Parlec Preferences" || fail "no preferences window on the screen"
window=$found

for page in "${pages[@]}"; do
  read -r _ _ x y < <(grep "^entry $page " "$report")
  xdotool mousemove "$x" "$y" click 1
  poll 10 logged "page $page" || fail "entry $page did not show its page"
  if ! poll 30 same_as_drawn "$window" "$work/page-$page.png"; then
    compare -alpha off "$work/screen.png" "$work/page-$page.png" "$work/page-$page-difference.png" 2>/dev/null
    fail "page $page differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
done

# The Read page's quoting characters: typed over, then Tab to the next gadgets.
read -r _ _ x y < <(grep "^entry 2 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "page 2" || fail "entry 2 did not show its page"
xdotool mousemove $((x + 256)) $((y - 28)) click 1
xdotool key End BackSpace
xdotool type --delay 20 "|| "
xdotool key Tab Tab
fresh typing

xdotool windowsize --sync "$window" 640 520
fresh resizing
read -r _ _ x y < <(grep "^entry 1 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "page 1" || fail "entry 1 did not show its page"
fresh "a page change in the resized window"

# The MimeTypes page: open "image", select "image/png", the third way of
# opening with the second application, Apply; close and reopen.
point() { read -r _ x y < <(grep "^$1 " "$report" | tail -n1); }
read -r _ _ x y < <(grep "^entry 7 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "page 7" || fail "entry 7 did not show its page"
poll 10 grep -q "^cancel " "$report" || fail "no points of the MimeTypes page"
fresh "the MimeTypes page in the resized window"
point mime-sign
xdotool mousemove "$x" "$y" click 1
fresh "opening image"
point mime-png
xdotool mousemove "$x" "$y" click 1
poll 10 logged "mime-shown image/png 0 paint.desktop" || fail "image/png was not shown"
point mime-radio
xdotool mousemove "$x" "$y" click 1
poll 10 logged "mime-shown image/png 2 paint.desktop" || fail "the third way was not chosen"
point mime-app
xdotool mousemove "$x" "$y" click 1
poll 10 logged "mime-shown image/png 2 viewer.desktop" ||
  fail "the third way of opening with the second application was not chosen"
fresh "choosing an application"
point apply
xdotool mousemove "$x" "$y" click 1
poll 10 logged "mime-record 2 viewer.desktop" || fail "Apply did not store the choice"
point cancel
xdotool mousemove "$x" "$y" click 1
poll 10 logged reopened || fail "the window was not reopened"
poll 30 find_named "Parlec Preferences" || fail "no preferences window after reopening"
window=$found
[[ "$(grep '^mime-shown ' "$report" | tail -n1)" == "mime-shown image/png 2 viewer.desktop" ]] ||
  fail "the reopened page lost the choice: $(grep '^mime-shown ' "$report" | tail -n1)"
fresh "reopening"

echo "preferences display test: the twelve pages on $DISPLAY show the headless pixels; typing, Tab, resizing and the MimeTypes choices draw as a fresh window and keep what was applied"
