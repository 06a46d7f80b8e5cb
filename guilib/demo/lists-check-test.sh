#!/usr/bin/env bash
# Check of the gallery's "Lists" page on a real display: runs
# tessaline-lists-check (the gallery's window on that page) on the SDL2
# display of a virtual X server and checks that a screenshot of the window
# (tree lines, signs, a selected row, the sort arrow) equals the page as
# tessaline-gallery renders it on the headless display, and that a real
# click on the "Size" header sorts the 100,000 rows, every chain of the
# tree, after which the screen equals the headless rendering of the same
# click. Waits are bounded polls, never fixed sleeps. Exits 77 (skipped)
# only when Xvfb cannot start.
set -uo pipefail

check=${1:?usage: lists-check-test.sh CHECK GALLERY WORKDIR}
gallery=${2:?usage: lists-check-test.sh CHECK GALLERY WORKDIR}
work=${3:?usage: lists-check-test.sh CHECK GALLERY WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "lists check" Xvfb xdotool import compare

# The click on "Size" as the headless display renders it.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$check" --replay-header Size --sorted-png "$work/headless-sorted.png" >"$work/headless.log" 2>&1 ||
  fail "the headless click failed: $(cat "$work/headless.log")"
headless_sorted=$(grep '^sorted ' "$work/headless.log" | head -n1)
[[ "$headless_sorted" =~ ^sorted\ Size\ (ascending|descending)\ 100000$ ]] ||
  fail "the headless click did not sort the rows by size: $headless_sorted"
read -r _ tab < <(grep '^lists-tab ' "$work/headless.log")
[[ -n "$tab" ]] || fail "the check did not say which tab is the Lists page"

# The page as the gallery renders it on the headless display.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$gallery" --report --tab "$tab" --png "$work/headless.png" >"$work/gallery.log" 2>&1 &
app_pid=$!
poll 120 grep -q '^ready ' "$work/gallery.log" || fail "the headless gallery never drew its window"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ -s "$work/headless.png" ]] || fail "the headless gallery wrote no picture"

start_xvfb "lists check" "$work"
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$check" >"$work/check.log" 2>&1 &
app_pid=$!
poll 120 grep -qx 'ready' "$work/check.log" || fail "the check never drew its window"
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
window=$found

if ! poll 30 same_as_drawn "$window" "$work/headless.png"; then
  compare -alpha off "$xvfb_work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  fail "the Lists page on the screen differs from the headless rendering in $(cat "$work/difference") pixels"
fi

# A real click on the header. A window just mapped may not take input yet:
# click again only when no release came through.
read -r _ _ size_x size_y < <(grep '^header Size ' "$work/check.log" | head -n1)
[[ -n "$size_y" ]] || fail "the check did not say where the Size header is"
click_arrives() {
  xdotool mousemove --window "$window" "$size_x" "$size_y" click 1
  poll 5 grep -q '^sorted ' "$work/check.log"
}
poll 60 click_arrives || fail "the click on the Size header never arrived"
sorted=$(grep '^sorted ' "$work/check.log" | head -n1)
[[ "$sorted" == "$headless_sorted" ]] ||
  fail "after the click on Size the check reports '$sorted'"
if ! poll 30 same_as_drawn "$window" "$work/headless-sorted.png"; then
  compare -alpha off "$xvfb_work/screen.png" "$work/headless-sorted.png" "$work/difference-sorted.png" 2>/dev/null
  fail "after the click the screen differs from the headless rendering in $(cat "$work/difference") pixels"
fi
echo "lists check: the Lists page on $DISPLAY equals its headless rendering; a real click on Size sorted the 100,000 rows"
