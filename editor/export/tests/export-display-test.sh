#!/usr/bin/env bash
# The GIF export window on a real display (a virtual X server, the SDL2
# display): it opens as "Export to GIF Image" equal to its own drawing,
# "Update Size" shows a size and the window still equals its drawing, and
# saving writes the picture and its page; the export wizard opens with its
# first export and equals its drawing before and after a second export is
# added. The screenshots stay in WORKDIR.
#
#   export-display-test.sh WORKDIR EXPORT-WINDOW-DEMO
set -uo pipefail
work=${1:?usage: export-display-test.sh WORKDIR EXPORT-WINDOW-DEMO}
demo=${2:?usage: export-display-test.sh WORKDIR EXPORT-WINDOW-DEMO}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session export-display Xvfb xdotool xwininfo import compare
XVFB_SCREEN=1280x1024x24 start_xvfb export-display "$work"

mkdir -p "$work/runtime" "$work/home" "$work/root/boot/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$demo" --png "$work/drawn.png" --sized-png "$work/sized-drawn.png" \
  --go "$work/go" --save /boot/home >"$work/demo-output" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready' "$work/demo-output" || fail "the export window did not open: $(cat "$work/demo-output")"
poll 20 find_named "Export to GIF Image" || fail "no window \"Export to GIF Image\""
window=$found
poll 20 same_as_drawn "$window" "$work/drawn.png" ||
  fail "the export window differs from its drawing in $(cat "$work/difference") pixels"
cp "$work/screen.png" "$work/opened.png"

touch "$work/go-size"
poll 60 grep -q '^size ' "$work/demo-output" || fail "Update Size gave no answer"
size=$(sed -n 's/^size //p' "$work/demo-output")
[[ "$size" == *" bytes -- "*"s @ 28.8 kBaud" ]] || fail "Update Size shows \"$size\""
poll 20 same_as_drawn "$window" "$work/sized-drawn.png" ||
  fail "after Update Size the window differs from its drawing in $(cat "$work/difference") pixels"
cp "$work/screen.png" "$work/sized.png"

touch "$work/go-save"
poll 60 grep -q '^saved' "$work/demo-output" || fail "the export did not end"
[[ -s "$work/root/boot/home/picture.gif" ]] || fail "no picture written"
[[ "$(head -c 6 "$work/root/boot/home/picture.gif")" == "GIF89a" ]] || fail "the picture is no GIF"
grep -q 'src="picture.gif"' "$work/root/boot/home/picture.html" || fail "no page naming the picture"
poll 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the demo did not end"
wait "$app_pid" 2>/dev/null
app_pid=""

"$demo" --wizard --png "$work/wizard-drawn.png" --sized-png "$work/wizard-added-drawn.png" \
  --go "$work/wizard" >"$work/wizard-output" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready' "$work/wizard-output" || fail "the wizard did not open: $(cat "$work/wizard-output")"
poll 20 find_named "Vellumix Export Wizard" || fail "no window \"Vellumix Export Wizard\""
window=$found
poll 20 same_as_drawn "$window" "$work/wizard-drawn.png" ||
  fail "the wizard differs from its drawing in $(cat "$work/difference") pixels"
cp "$work/screen.png" "$work/wizard.png"
touch "$work/wizard-next"
poll 60 grep -q '^added 2' "$work/wizard-output" || fail "the wizard added no second export"
poll 20 same_as_drawn "$window" "$work/wizard-added-drawn.png" ||
  fail "with two exports the wizard differs from its drawing in $(cat "$work/difference") pixels"
cp "$work/screen.png" "$work/wizard-added.png"
touch "$work/wizard-save"
poll 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the wizard did not close"
wait "$app_pid" 2>/dev/null
app_pid=""
echo "export-display-test: passed ($size)"
