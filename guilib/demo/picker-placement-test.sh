#!/usr/bin/env bash
# The shared colour picker on a desktop under a window manager (Openbox):
# tessaline-colours-check (the gallery's window on its "Colours" page) on
# the SDL2 display of a virtual X server, the gallery moved to the middle
# of the screen. A real double-click on a colour field opens
# the picker within 50 pixels of the field, whole on the screen; Escape
# closes it. A screenshot of the screen with the picker open is kept in
# WORKDIR (picker.png). Waits are bounded polls, never fixed sleeps. Exits
# 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

check=${1:?usage: picker-placement-test.sh CHECK WORKDIR}
work=${2:?usage: picker-placement-test.sh CHECK WORKDIR}
rm -rf "$work" && mkdir -p "$work/root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "picker placement" Xvfb xdotool xprop xwininfo import openbox
wm_pid=""
stop_all() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_xvfb_session
}
trap stop_all EXIT

XVFB_SCREEN=1280x900x24 start_xvfb "picker placement" "$work"
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 30 wm_ready || fail "Openbox did not start"

log=$work/check.log
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$check" >"$log" 2>&1 &
app_pid=$!
poll 120 grep -qx 'ready' "$log" || fail "the check never drew its window"
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
gallery=$found
read -r _ field_x field_y < <(grep '^field [0-9]* [0-9]*$' "$log" | head -n1)
[[ -n "$field_y" ]] || fail "the check did not say where the colour field is"

# Where a window's content lies on the screen: left top width height.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {if (h == "") exit 1; print x, y, w, h}'
}

# The gallery goes to the middle of the screen, away from where a picker
# at a fixed place near the screen's corner would open.
timeout 10 xdotool windowmove --sync "$gallery" 300 200 2>/dev/null || true
double_click_opens() {
  xdotool mousemove --window "$gallery" "$field_x" "$field_y" click --repeat 2 --delay 80 1
  poll 3 find_named Color
}
poll 40 double_click_opens || fail "a double-click on the colour field did not show the picker"
picker=$found
read -r gx gy _ _ < <(geometry "$gallery")
fx=$((gx + field_x))
fy=$((gy + field_y))
near() {
  local px py pw ph dx=0 dy=0
  read -r px py pw ph < <(geometry "$picker") || return 1
  ((fx < px)) && dx=$((px - fx))
  ((fx > px + pw - 1)) && dx=$((fx - px - pw + 1))
  ((fy < py)) && dy=$((py - fy))
  ((fy > py + ph - 1)) && dy=$((fy - py - ph + 1))
  echo "field at $fx,$fy; picker at $px,$py size ${pw}x$ph; off by $dx,$dy" >"$work/placement"
  ((dx <= 50 && dy <= 50 && px >= 0 && py >= 0 && px + pw <= 1280 && py + ph <= 900))
}
poll 10 near || fail "the picker did not open beside its field: $(cat "$work/placement")"
import -display "$DISPLAY" -window root "$work/picker.png" 2>/dev/null

# Escape closes the picker.
picker_gone() { ! find_named Color; }
close_picker() {
  xdotool windowactivate --sync "$picker" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  poll 3 picker_gone
}
poll 10 close_picker || fail "Escape did not close the picker"
echo "picker placement: $(cat "$work/placement")"
