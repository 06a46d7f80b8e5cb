#!/usr/bin/env bash
# Check of the font fields and the font picker on a real display: runs
# tessaline-fonts (the gallery's font fields) on the SDL2 display of a
# virtual X server. The window on the screen equals its headless rendering;
# a real click on the first field's button opens the picker with its menus,
# lists and sample card, whose screenshot equals the headless rendering of
# the opened picker; a click on a family changes the sample; OK puts the new
# font's description into the field. Waits are bounded polls, never fixed
# sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

program=${1:?usage: fonts-check-test.sh PROGRAM WORKDIR}
work=${2:?usage: fonts-check-test.sh PROGRAM WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "fonts check" Xvfb xdotool import compare

# The sanitizer build must not fail the program for what the system
# libraries SDL loads keep until the end; leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The fields and the opened picker as the headless display renders them.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$program" --png "$work/headless.png" --picker-png "$work/headless-picker.png" --open-picker \
  --quit-when-drawn >"$work/headless.log" 2>&1 ||
  fail "the headless run failed: $(cat "$work/headless.log")"
[[ -s "$work/headless.png" && -s "$work/headless-picker.png" ]] ||
  fail "the headless run wrote no pictures"

start_xvfb "fonts check" "$work"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$program" >"$work/program.log" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready$' "$work/program.log" || fail "the program never drew its window"
poll 30 find_named "Tessaline fonts" || fail "no fonts window on $DISPLAY"
window=$found
if ! poll 30 same_as_drawn "$window" "$work/headless.png"; then
  fail "the font fields on the screen differ from the headless ones in $(cat "$work/difference") pixels"
fi
original=$(grep '^text \|^ready' "$work/program.log" | head -n1)

# A real click on the field's button opens the picker (a window just mapped
# may not take input yet: click again until the picker comes).
read -r _ button_x button_y < <(grep '^button ' "$work/program.log" | head -n1)
click_opens_picker() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 3 grep -q '^picker ' "$work/program.log"
}
poll 30 click_opens_picker || fail "a click on the field's button did not open the picker"
poll 20 find_named "Select Font..." || fail "the picker is not a window on the screen"
picker=$found
if ! poll 30 same_as_drawn "$picker" "$work/headless-picker.png"; then
  compare -alpha off "$xvfb_work/screen.png" "$work/headless-picker.png" "$work/difference-picker.png" 2>/dev/null
  fail "the picker on the screen differs from the headless one in $(cat "$work/difference") pixels"
fi

# A click on another family changes the sample.
read -r _ family_x family_y family < <(grep '^family .* Dutch801 Rm BT$' "$work/program.log" | head -n1)
[[ -n "$family" ]] || fail "the program did not say where the family Dutch801 Rm BT is"
samples=$(grep -c '^preview ' "$work/program.log")
xdotool mousemove "$family_x" "$family_y" click 1
changed() { (($(grep -c '^preview ' "$work/program.log") > samples)); }
poll 20 changed || fail "a click on a family did not change the sample"

# OK gives the field the picked font.
read -r _ ok_x ok_y < <(grep '^ok ' "$work/program.log" | head -n1)
xdotool mousemove "$ok_x" "$ok_y" click 1
poll 20 grep -q '^picked Dutch801 Rm BT ' "$work/program.log" ||
  fail "OK did not give the field the picked font (log: $(tail -n5 "$work/program.log"))"
grep -q '^text Dutch801 Rm BT Roman 10$' "$work/program.log" ||
  fail "the field does not show the picked font: $(grep '^text ' "$work/program.log" | tail -n1)"
picker_gone() { ! xdotool search --onlyvisible --name '^Select Font...$' >/dev/null 2>&1; }
poll 20 picker_gone || fail "the picker is still on the screen after OK"
echo "fonts check: the fields and the picker on $DISPLAY equal their headless renderings; a family click changed the sample and OK gave the field its font"
