#!/usr/bin/env bash
# Check of the font fields and the font picker on a real display: runs
# tessaline-fonts (the gallery's "Fonts and dates" page with its two font
# fields) on the SDL2 display of a virtual X server. The window on the
# screen equals its headless rendering; a real click on the first field's
# button opens the picker beside the field with its menus, lists and
# sample card, whose
# screenshot equals the headless rendering of the opened picker; a click on
# a family changes the sample; OK puts the new font's description into the
# field. The second field holds a font turned by 90 degrees: its button
# opens the picker on it, and the sample card on the screen equals the
# headless one, whose sample stands upright where the first was lying.
# Waits are bounded polls, never fixed sleeps. Exits 77 (skipped) only when
# Xvfb cannot start.
set -uo pipefail

program=${1:?usage: fonts-check-test.sh PROGRAM WORKDIR}
work=${2:?usage: fonts-check-test.sh PROGRAM WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "fonts check" Xvfb xdotool xwininfo import compare

# The second field's font is turned by this much.
turn=90

# The page and the picker opened on the first field, and the sample card of
# the picker opened on the second, as the headless display renders them.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$program" --turn "$turn" --png "$work/headless.png" --picker-png "$work/headless-picker.png" \
  --card-png "$work/headless-card.png" --open-picker --quit-when-drawn >"$work/headless.log" 2>&1 ||
  fail "the headless run failed: $(cat "$work/headless.log")"
rm -rf "$work/headless-root" && mkdir -p "$work/headless-root"
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$program" --turn "$turn" --field 2 --card-png "$work/headless-turned-card.png" --open-picker \
  --quit-when-drawn >"$work/headless-turned.log" 2>&1 ||
  fail "the headless run on the turned font failed: $(cat "$work/headless-turned.log")"
[[ -s "$work/headless.png" && -s "$work/headless-picker.png" && -s "$work/headless-card.png" &&
  -s "$work/headless-turned-card.png" ]] || fail "the headless runs wrote no pictures"

# The width and height of the ink on a sample card: the card's border shaved
# off, the grey guides and the white made white, the dark ink trimmed to.
ink_size() {
  convert "$1" -alpha off -shave 1x1 -colorspace Gray -threshold 40% -trim -format '%w %h' info: 2>/dev/null
}
read -r flat_w flat_h < <(ink_size "$work/headless-card.png")
((flat_w > 4 * flat_h)) || fail "the flat sample is not lying: its ink is ${flat_w}x${flat_h}"
read -r turned_w turned_h < <(ink_size "$work/headless-turned-card.png")
((turned_h > 2 * turned_w)) || fail "the turned sample is not upright: its ink is ${turned_w}x${turned_h}"

start_xvfb "fonts check" "$work"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$program" --turn "$turn" >"$work/program.log" 2>&1 &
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
read -r _ _ button_x button_y < <(grep '^button 1 ' "$work/program.log" | head -n1)
shows() { (($(grep -c '^picker ' "$work/program.log") >= $1)); }
click_opens_picker() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 3 shows 1
}
poll 30 click_opens_picker || fail "a click on the field's button did not open the picker"
poll 20 find_named "Select Font..." || fail "the picker is not a window on the screen"
picker=$found
# The picker opens beside the field, within 50 pixels of its button.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {if (h == "") exit 1; print x, y, w, h}'
}
beside_field() {
  local wx wy px py pw ph dx=0 dy=0 bx by
  read -r wx wy _ _ < <(geometry "$window") || return 1
  read -r px py pw ph < <(geometry "$picker") || return 1
  bx=$((wx + button_x))
  by=$((wy + button_y))
  ((bx < px)) && dx=$((px - bx))
  ((bx > px + pw - 1)) && dx=$((bx - px - pw + 1))
  ((by < py)) && dy=$((py - by))
  ((by > py + ph - 1)) && dy=$((by - py - ph + 1))
  echo "button at $bx,$by; picker at $px,$py size ${pw}x$ph" >"$work/placement"
  ((dx <= 50 && dy <= 50))
}
poll 10 beside_field || fail "the picker did not open beside its field: $(cat "$work/placement")"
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
# The field's text is reported by the program's periodic look, which may
# come after the picked font's report.
poll 20 grep -q '^text Dutch801 Rm BT Roman 10$' "$work/program.log" ||
  fail "the field does not show the picked font: $(grep '^text ' "$work/program.log" | tail -n1)"
picker_gone() { ! xdotool search --onlyvisible --name '^Select Font...$' >/dev/null 2>&1; }
poll 20 picker_gone || fail "the picker is still on the screen after OK"

# The second field's button opens the picker on the turned font: the card on
# the screen equals the headless one, with its sample upright.
read -r _ _ button_x button_y < <(grep '^button 2 ' "$work/program.log" | head -n1)
click_opens_turned() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 3 shows 2
}
poll 30 click_opens_turned || fail "a click on the second field's button did not open the picker"
read -r _ card_x card_y < <(grep '^card ' "$work/program.log" | tail -n1)
poll 20 find_named "Select Font..." || fail "the picker is not a window on the screen again"
picker=$found
turned_on_screen() {
  import -display "$DISPLAY" -window "$picker" "$work/screen-turned.png" 2>/dev/null || return 1
  convert "$work/screen-turned.png" -crop "320x82+$card_x+$card_y" +repage "$work/screen-card.png" ||
    return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen-card.png" "$work/headless-turned-card.png" \
    null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 turned_on_screen; then
  compare -alpha off "$work/screen-card.png" "$work/headless-turned-card.png" \
    "$work/difference-card.png" 2>/dev/null
  fail "the turned sample on the screen differs from the headless one in $(cat "$work/difference") pixels"
fi
read -r screen_w screen_h < <(ink_size "$work/screen-card.png")
((screen_h > 2 * screen_w)) || fail "the sample on the screen is not upright: ${screen_w}x${screen_h}"
echo "fonts check: the page and the picker on $DISPLAY equal their headless renderings; a family click changed the sample, OK gave the field its font, and a turned font shows an upright sample"
