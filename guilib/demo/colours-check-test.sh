#!/usr/bin/env bash
# Check of the shared colour picker on a real display: runs
# tessaline-colours-check (the gallery's window on its "Colours" page) on
# the SDL2 display of a virtual X server. The page on the screen equals the
# gallery's headless rendering of it; a real double-click on a colour field
# opens the picker as a floating window (a utility window that comes back
# above the gallery whenever the gallery comes to the front); each of the
# picker's six pages, chosen by real clicks on its tabs, equals the headless
# rendering of the same clicks; a real drag along the hue slider changes the
# field's swatch while the button is still held; the copy shortcut puts
# "#rrggbb" on the X clipboard. Waits are bounded polls, never fixed sleeps.
# Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

check=${1:?usage: colours-check-test.sh CHECK GALLERY WORKDIR}
gallery=${2:?usage: colours-check-test.sh CHECK GALLERY WORKDIR}
work=${3:?usage: colours-check-test.sh CHECK GALLERY WORKDIR}
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root" "$work/pages"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "colours check" Xvfb xdotool xprop xwininfo xclip import compare convert

# The picker's pages after the same double-click and tab clicks, as the
# headless display renders them.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$check" --replay "$work/pages" >"$work/headless.log" 2>&1 ||
  fail "the headless replay failed: $(cat "$work/headless.log")"
read -r _ tab < <(grep '^colours-tab ' "$work/headless.log")
[[ -n "$tab" ]] || fail "the check did not say which tab is the Colours page"
pages=$(grep -c '^tab [0-9]' "$work/headless.log")
[[ "$pages" == 6 ]] || fail "the headless picker has $pages pages, not six"
for ((i = 0; i < 6; i++)); do
  [[ -s "$work/pages/page-$i.png" ]] || fail "the headless replay wrote no picture of page $i"
done

# The Colours page as the gallery renders it on the headless display.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$gallery" --report --tab "$tab" --png "$work/headless.png" >"$work/gallery.log" 2>&1 &
app_pid=$!
poll 120 grep -q '^ready ' "$work/gallery.log" || fail "the headless gallery never drew its window"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ -s "$work/headless.png" ]] || fail "the headless gallery wrote no picture"

# The gallery, wider with every page, stands beside the picker: a screen
# wider than the default keeps both whole.
XVFB_SCREEN=1280x900x24 start_xvfb "colours check" "$work"
log=$work/check.log
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$check" >"$log" 2>&1 &
app_pid=$!
poll 120 grep -qx 'ready' "$log" || fail "the check never drew its window"
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
gallery_window=$found

if ! poll 30 same_as_drawn "$gallery_window" "$work/headless.png"; then
  compare -alpha off "$xvfb_work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  fail "the Colours page on the screen differs from the headless rendering in $(cat "$work/difference") pixels"
fi
cp "$xvfb_work/screen.png" "$work/colours-page.png"

# A real double-click on the first colour field opens the picker. A window
# just mapped may not take input yet: double-click again until it opens.
read -r _ field_x field_y < <(grep '^field [0-9]* [0-9]*$' "$log" | head -n1)
[[ -n "$field_y" ]] || fail "the check did not say where the colour field is"
double_click_opens() {
  xdotool mousemove --window "$gallery_window" "$field_x" "$field_y" click --repeat 2 --delay 80 1
  poll 3 grep -q '^picker shown ' "$log"
}
poll 40 double_click_opens || fail "a double-click on the colour field did not show the picker"
read -r _ _ feel display_feel < <(grep '^picker shown ' "$log" | head -n1)
# 4: floating over the program's windows.
[[ "$feel" == 4 && "$display_feel" == -1 ]] ||
  fail "the picker's feel is $feel (display $display_feel), not floating over the program's windows"
poll 20 find_named Color || fail "the picker is not a window on the screen"
picker=$found
xprop -id "$picker" _NET_WM_WINDOW_TYPE >"$work/picker-type" 2>&1
grep -q '_NET_WM_WINDOW_TYPE_UTILITY' "$work/picker-type" ||
  fail "the picker is not a utility window: $(cat "$work/picker-type")"
poll 20 grep -q '^picker #ff8000$' "$log" || fail "the picker did not take the field's colour"

# Each page, chosen by a real click on its tab, equals its headless rendering.
for ((i = 0; i < 6; i++)); do
  read -r _ _ tab_x tab_y < <(grep "^tab $i " "$log" | head -n1)
  [[ -n "$tab_y" ]] || fail "the check did not say where the picker's tab $i is"
  # A click on a tab gives the tab group the keys. The picker's first
  # click can come while the program still has the window where it first
  # placed it, and miss the tab: the tab is clicked again then.
  for ((attempt = 1; attempt <= 3; attempt++)); do
    clicks_before=$(grep -c '^page ' "$log")
    xdotool mousemove --window "$picker" "$tab_x" "$tab_y" click 1
    page_reported() { (($(grep -c '^page ' "$log") > clicks_before)); }
    poll 20 page_reported || fail "the click on the picker's tab $i never arrived"
    grep '^released at ' "$log" | tail -n1 | grep -q ' tabs focused 1 ' && break
  done
  [[ "$(grep '^page ' "$log" | tail -n1)" == "page $i" ]] ||
    fail "a click on tab $i showed $(grep '^page ' "$log" | tail -n1)"
  if ! poll 30 same_as_drawn "$picker" "$work/pages/page-$i.png"; then
    compare -alpha off "$xvfb_work/screen.png" "$work/pages/page-$i.png" \
      "$work/difference-page-$i.png" 2>/dev/null
    fail "the picker's page $i on the screen differs from the headless rendering in $(cat "$work/difference") pixels (last click: $(grep '^released at ' "$log" | tail -n1))"
  fi
  cp "$xvfb_work/screen.png" "$work/screen-page-$i.png"
done

# The gallery comes to the front: the floating picker is raised above it.
# xwininfo lists the top-level windows from the top of the stack down.
stacked_above() {
  local order
  order=$(xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | tr -d ' ')
  local gallery_at picker_at n=0 id
  for id in $order; do
    n=$((n + 1))
    (($(printf '%d' "$id") == gallery_window)) && gallery_at=$n
    (($(printf '%d' "$id") == picker)) && picker_at=$n
  done
  [[ -n "${gallery_at:-}" && -n "${picker_at:-}" ]] && ((picker_at < gallery_at))
}
xdotool windowraise "$gallery_window"
xdotool windowfocus --sync "$gallery_window" 2>/dev/null || xdotool windowfocus "$gallery_window"
poll 20 stacked_above || fail "the picker stayed below the gallery brought to the front"

# The hue slider, dragged with the button held, changes the field's swatch
# at once.
read -r _ _ tab_x tab_y < <(grep '^tab 1 ' "$log" | head -n1)
xdotool mousemove --window "$picker" "$tab_x" "$tab_y" click 1
poll 20 grep -q '^hue ' "$log" || fail "the HSB page did not say where its hue slider is"
read -r _ hue_from hue_end hue_y < <(grep '^hue ' "$log" | tail -n1)
# From the red end to the middle (cyan).
hue_to=$(((hue_from + hue_end) / 2))
field_probe() {
  import -display "$DISPLAY" -window "$gallery_window" "$work/field.png" 2>/dev/null &&
    convert "$work/field.png" -crop "1x1+$field_x+$field_y" -depth 8 txt:- |
    grep -oE '#[0-9A-Fa-f]{6}' | head -n1
}
before=$(field_probe)
[[ -n "$before" ]] || fail "no screenshot of the field before the drag"
fields_drawn() { grep -c '^field [0-9]* [0-9]* [0-9]* [0-9]* drawn' "$log"; }
fields_before=$(fields_drawn)
xdotool mousemove --window "$picker" "$hue_from" "$hue_y" mousedown 1
step=$(((hue_to - hue_from) / 8))
# The moves of the held button draw the field again. Each move waits a
# little for its drawing, so that a busy machine cannot fold them all into
# one; the press and at least one move must have drawn the field.
for ((x = hue_from + step; x <= hue_to; x += step)); do
  moved_from=$(fields_drawn)
  xdotool mousemove --window "$picker" "$x" "$hue_y"
  move_drawn() { (($(fields_drawn) > moved_from)); }
  poll 3 move_drawn || true
done
field_changed() { (($(fields_drawn) > fields_before + 1)); }
poll 20 field_changed || { xdotool mouseup 1; fail "dragging the hue slider did not keep changing the field"; }
swatch_changed() {
  during=$(field_probe)
  [[ -n "$during" && "$during" != "$before" ]]
}
poll 20 swatch_changed || { xdotool mouseup 1; fail "the field's swatch on the screen stayed $before during the drag"; }
cp "$work/field.png" "$work/field-during-drag.png"
xdotool mouseup 1
read -r _ _ _ _ _ _ drawn_r drawn_g drawn_b < <(grep '^field .* drawn' "$log" | tail -n1)

# The copy shortcut puts the picker's colour on the X clipboard as text.
poll 20 grep -q '^page 1$' "$log"
xdotool windowfocus --sync "$picker" 2>/dev/null || xdotool windowfocus "$picker"
copied() {
  local want
  want=$(grep '^picker #' "$log" | tail -n1 | cut -d' ' -f2)
  [[ -n "$want" && "$(xclip -o -selection clipboard 2>/dev/null)" == "$want" ]]
}
copy_arrives() {
  xdotool key --clearmodifiers alt+c
  poll 3 copied
}
poll 20 copy_arrives ||
  fail "the copy shortcut put '$(xclip -o -selection clipboard 2>/dev/null)' on the clipboard, not $(grep '^picker #' "$log" | tail -n1)"
echo "colours check: the Colours page and the picker's six pages on $DISPLAY equal their headless renderings; the picker floats; the hue drag changed the field from $before to $during (drawn $drawn_r $drawn_g $drawn_b); copied $(xclip -o -selection clipboard)"
