#!/usr/bin/env bash
# Check of TessalineConfig's Apply on a real display: the gallery and
# tessaline-config-check (TessalineConfig telling where its gadgets are) run
# on the SDL2 display of a virtual X server, on one message bus and one
# settings folder. A real double-click on the "Shining edges" field opens
# the colour picker; red 255, green 0 and blue 0 are typed into the fields
# of its "RGB" page; a real click on "Apply" writes the settings file, which
# then holds "QV_PEN_SHINE = 255,0,0,255", and tells the running programs.
# The gallery draws itself anew: its screenshot equals the gallery's
# headless rendering with the new file, and differs from the one before
# only where it now shows the new red. (TessalineConfig applies once before
# the gallery starts, so the gallery starts with the fonts and colours the
# tool writes and only the pen changes.) Waits are bounded polls, never fixed sleeps.
# Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

check=${1:?usage: apply-check-test.sh CHECK GALLERY WORKDIR}
gallery=${2:?usage: apply-check-test.sh CHECK GALLERY WORKDIR}
work=${3:?usage: apply-check-test.sh CHECK GALLERY WORKDIR}
rm -rf "$work" && mkdir -p "$work/root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "apply check" Xvfb xdotool import compare convert

# The sanitizer build must not fail the programs for what the system
# libraries SDL loads keep until the end; leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export VANDORAL_ROOT="$work/root"
# A bus of this check's own; socket paths are short, so it lives in /tmp.
bus=$(mktemp -d /tmp/apply-check-bus.XXXXXX) || fail "no folder for the bus"
export VANDORAL_BUS_DIR="$bus"
gallery_pid=""
stop_all() {
  [[ -n "$gallery_pid" ]] && kill "$gallery_pid" 2>/dev/null && wait "$gallery_pid" 2>/dev/null
  stop_xvfb_session
  rm -rf "$bus"
}
trap stop_all EXIT
settings="$work/root/boot/home/config/settings/Tessaline_settings"

XVFB_SCREEN=1600x1200x24 start_xvfb "apply check" "$work"

log=$work/check.log
VANDORAL_DISPLAY=sdl "$check" >"$log" 2>&1 &
app_pid=$!
poll 120 grep -qx 'ready' "$log" || fail "TessalineConfig never drew its window"
poll 30 find_named "Tessaline Config" || fail "no TessalineConfig window on $DISPLAY"
config_window=$found
read -r _ field_x field_y < <(grep '^field ' "$log" | head -n1)
read -r _ apply_x apply_y < <(grep '^apply ' "$log" | head -n1)
[[ -n "$field_y" && -n "$apply_y" ]] || fail "the check did not say where its field and button are"

# A real click on Apply, until it has written the file and told the
# programs once more.
applied_count() { grep -cx 'applied' "$log"; }
press_apply() {
  local before
  before=$(applied_count)
  xdotool mousemove --window "$config_window" "$apply_x" "$apply_y" click 1
  applied_more() { (($(applied_count) > before)); }
  poll 3 applied_more
}
poll 20 press_apply || fail "a click on Apply did not apply the settings"
[[ -s "$settings" ]] || fail "Apply wrote no settings file"

# The gallery, moved to the screen's far corner, clear of TessalineConfig
# and the picker, which open near the top left: a screenshot shows what is
# on the screen.
VANDORAL_DISPLAY=sdl "$gallery" --report >"$work/gallery.log" 2>&1 &
gallery_pid=$!
poll 120 grep -q '^ready ' "$work/gallery.log" || fail "the gallery never drew its window"
read -r _ gallery_width gallery_height < <(grep '^ready ' "$work/gallery.log" | head -n1)
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
gallery_window=$found
gallery_x=$((1590 - gallery_width))
gallery_y=$((1190 - gallery_height))
moved() {
  xdotool windowmove "$gallery_window" "$gallery_x" "$gallery_y"
  xdotool getwindowgeometry "$gallery_window" | grep -q "Position: $gallery_x,$gallery_y "
}
poll 20 moved || fail "the gallery window could not be moved clear of the others"
screenshot() { import -display "$DISPLAY" -window "$gallery_window" "$1" 2>/dev/null; }
# Taken once the gallery has settled: drawn where it is.
settle "$gallery_pid" || fail "the gallery did not settle where it was moved"
screenshot "$work/before.png" || fail "no screenshot of the gallery"

# A window just mapped may not take input yet: double-click until the
# picker opens.
double_click_opens() {
  xdotool mousemove --window "$config_window" "$field_x" "$field_y" click --repeat 2 --delay 80 1
  poll 3 grep -q '^picker shown' "$log"
}
poll 40 double_click_opens || fail "a double-click on \"Shining edges\" did not show the picker"
poll 20 find_named Color || fail "the picker is not a window on the screen"
picker=$found
read -r _ tab_x tab_y < <(grep '^rgb-tab ' "$log" | head -n1)
[[ -n "$tab_y" ]] || fail "the check did not say where the picker's RGB tab is"
rgb_page_shown() {
  xdotool mousemove --window "$picker" "$tab_x" "$tab_y" click 1
  poll 3 grep -q '^rgb ' "$log"
}
poll 20 rgb_page_shown || fail "a click on the RGB tab did not show the picker's RGB page"
read -r _ red_x red_y green_x green_y blue_x blue_y < <(grep '^rgb ' "$log" | tail -n1)

# Each number field: a click, select all, the number, Enter.
type_into() {
  local x=$1 y=$2 value=$3
  xdotool mousemove --window "$picker" "$x" "$y" click 1
  xdotool windowfocus --sync "$picker" 2>/dev/null || xdotool windowfocus "$picker"
  xdotool key --clearmodifiers alt+a
  xdotool type --delay 40 "$value"
  xdotool key Return
}
typed_red() {
  type_into "$red_x" "$red_y" 255
  type_into "$green_x" "$green_y" 0
  type_into "$blue_x" "$blue_y" 0
  poll 5 grep -q '^colour 255 0 0 255$' "$log"
}
poll 30 typed_red || fail "typing 255, 0 and 0 gave the field $(grep '^colour ' "$log" | tail -n1)"

poll 20 press_apply || fail "a click on Apply did not apply the settings"
grep -qx 'QV_PEN_SHINE = 255,0,0,255' "$settings" ||
  fail "the settings file does not hold the new pen: $(grep QV_PEN_SHINE "$settings")"

# The gallery with the new file, rendered on the headless display on a bus
# of its own, away from the gallery on the screen.
headless_bus=$(mktemp -d /tmp/apply-check-bus.XXXXXX) || fail "no folder for a second bus"
VANDORAL_BUS_DIR="$headless_bus" VANDORAL_DISPLAY=headless \
  "$gallery" --report --png "$work/headless.png" >"$work/headless.log" 2>&1 &
headless_pid=$!
poll 120 grep -q '^ready ' "$work/headless.log" || fail "the headless gallery never drew its window"
kill "$headless_pid" 2>/dev/null
wait "$headless_pid" 2>/dev/null
rm -rf "$headless_bus"
[[ -s "$work/headless.png" ]] || fail "the headless gallery wrote no picture"

# The gallery, told by the bus, draws itself with the new pen.
if ! poll 30 same_as_drawn "$gallery_window" "$work/headless.png"; then
  compare -alpha off "$xvfb_work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  fail "the redrawn gallery differs from its headless rendering with the new file in $(cat "$work/difference") pixels"
fi
cp "$xvfb_work/screen.png" "$work/after.png"
changed=$(compare -metric AE -alpha off "$work/before.png" "$work/after.png" null: 2>&1)
[[ "$changed" != "0" ]] || fail "the gallery looks as before Apply"
# Every pixel that changed is now the new red: where the screenshot after
# is not red it equals the one before.
convert "$work/after.png" -alpha off -fill white +opaque '#ff0000' -fill black -opaque '#ff0000' \
  "$work/not-red.png" || fail "cannot make the mask of the red pixels"
convert "$work/after.png" "$work/before.png" "$work/not-red.png" -alpha off -composite \
  "$work/expected.png" || fail "cannot mix the screenshots"
changed_elsewhere=$(compare -metric AE -alpha off "$work/expected.png" "$work/after.png" null: 2>&1)
[[ "$changed_elsewhere" == "0" ]] ||
  fail "$changed_elsewhere pixels of the gallery changed to something else than the new pen"
echo "apply check: the picked red reached the settings file and the gallery, which changed in $changed pixels, all now red, and equals its headless rendering"
