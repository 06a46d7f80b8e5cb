#!/usr/bin/env bash
# Check of TessalineConfig in a user's folders on a real display: with HOME
# and the XDG folders pointed at a prepared folder and no VANDORAL_ROOT, as
# for a user, tessaline-config-check (TessalineConfig telling where its
# gadgets are) runs on the SDL2 display of a virtual X server under a window
# manager. A real click shows the Backgrounds page, a click on the "Low
# level" picture field's button opens the file panel in the home folder,
# the keyboard goes into "Pictures" and opens the picture there, and a click
# on Apply writes the settings file into $XDG_CONFIG_HOME/vandoral naming
# /boot/home/Pictures/sky.png; the home folder gets no "config" folder.
# Screenshots of the panel and of the window afterwards are kept in WORKDIR
# (panel-home.png, panel-pictures.png, applied.png). Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

check=${1:?usage: home-picture-check-test.sh CHECK WORKDIR}
work=${2:?usage: home-picture-check-test.sh CHECK WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "home picture check" Xvfb xdotool import convert openbox

unset VANDORAL_ROOT
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg-config"
export XDG_DATA_HOME="$work/xdg-data"
bus=$(mktemp -d /tmp/home-picture-bus.XXXXXX) || fail "no folder for the bus"
export VANDORAL_BUS_DIR="$bus"
wm_pid=""
stop_all() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_xvfb_session
  rm -rf "$bus"
}
trap stop_all EXIT
mkdir -p "$HOME/Pictures" "$HOME/Documents"
convert -size 64x48 gradient:skyblue-white "$HOME/Pictures/sky.png" || fail "no picture made"
settings="$XDG_CONFIG_HOME/vandoral/settings/Tessaline_settings"

start_xvfb "home picture check" "$work"
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!

log=$work/check.log
VANDORAL_DISPLAY=sdl "$check" >"$log" 2>&1 &
app_pid=$!
poll 120 grep -qx 'ready' "$log" || fail "TessalineConfig never drew its window"
poll 30 find_named "Tessaline Config" || fail "no TessalineConfig window on $DISPLAY"
window=$found
read -r _ pages_x pages_y < <(grep '^backgrounds ' "$log" | head -n1)
read -r _ apply_x apply_y < <(grep '^apply ' "$log" | head -n1)
[[ -n "$pages_y" && -n "$apply_y" ]] || fail "the check did not say where its page list and Apply are"

# A window just mapped may not take input yet: click until the page shows.
page_shown() {
  xdotool mousemove --window "$window" "$pages_x" "$pages_y" click 1
  poll 3 grep -q '^low-picture ' "$log"
}
poll 30 page_shown || fail "a click on \"Backgrounds\" did not show the Backgrounds page"
read -r _ button_x button_y < <(grep '^low-picture ' "$log" | tail -n1)

panel_shown() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 3 find_named Open
}
poll 30 panel_shown || fail "a click on the picture field's button did not open the file panel"
panel=$found
import -display "$DISPLAY" -window "$panel" "$work/panel-home.png" 2>/dev/null

# The home folder lists config, Documents and Pictures: three rows down and
# Enter go into Pictures; one row down and Enter open the picture.
xdotool windowactivate --sync "$panel" 2>/dev/null || xdotool windowfocus "$panel"
xdotool key --window "$panel" Down Down Down Return
poll 10 find_named Open || fail "the file panel went away before the picture was chosen"
import -display "$DISPLAY" -window "$panel" "$work/panel-pictures.png" 2>/dev/null
xdotool key --window "$panel" Down Return
panel_gone() { ! find_named Open; }
poll 10 panel_gone || fail "the file panel did not open the picture"

applied() { grep -qx 'applied' "$log"; }
press_apply() {
  xdotool mousemove --window "$window" "$apply_x" "$apply_y" click 1
  poll 3 applied
}
poll 20 press_apply || fail "a click on Apply did not apply the settings"
grep -qx 'QV_PEN_BG_LOW_BMP = /boot/home/Pictures/sky.png' "$settings" ||
  fail "the settings file does not name the picture: $(grep BMP "$settings" 2>/dev/null)"
[[ ! -e "$HOME/config" ]] || fail "the home folder got a config folder"
import -display "$DISPLAY" -window "$window" "$work/applied.png" 2>/dev/null
echo "home picture check: the picture from \$HOME/Pictures is in $settings"
