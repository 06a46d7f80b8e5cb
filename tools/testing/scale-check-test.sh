#!/usr/bin/env bash
# Check of a program on a high-density screen: the program runs on the SDL2
# display of a virtual X server twice, at scale 1 on a 1600 x 1000 screen
# and with VANDORAL_SCALE=2 on a 3200 x 2000 screen, and each time its main
# window and one of its dialogs are taken. At scale 2 each window is twice
# as wide and high as at scale 1, and its picture is the scale-1 picture
# enlarged, but for the text, which is drawn at the larger size: the
# scale-2 picture halved (each 2 x 2 square averaged) is the scale-1
# picture within a small tolerance a pixel, at all but a small share of
# the pixels (the edges of letters drawn at another size). And the text is
# drawn anew: the scale-2 picture is not merely the scale-1 picture
# enlarged, in at least a few pixels in a thousand. The pictures are
# kept in WORKDIR (main-1.png, main-2.png, dialog-1.png, dialog-2.png, the
# halved and the enlarged ones; for Vellumix also the whole screen,
# screen-1.png and screen-2.png). Pictures drawn from shapes are drawn anew
# as well: the part of the scale-2 picture they cover has edges finer than
# squares of 2 x 2 pixels. This is checked where Vellumix shows them: the
# toolkit's check mark and chosen radio knob (in the toolkit's dark blue;
# other programs use that blue for plain lines too) and the tool bar's
# chosen tool.
# Waits are bounded polls, never fixed sleeps. Exits 77 (skipped) only when
# Xvfb cannot start.
#
#   scale-check-test.sh PROGRAM-NAME PROGRAM WORKDIR
#
# PROGRAM-NAME says which windows to take and how the dialog is opened:
# tessalineconfig, gallery, vellumix, parlec, drovi or converter.
set -uo pipefail

name=${1:?usage: scale-check-test.sh PROGRAM-NAME PROGRAM WORKDIR}
program=${2:?usage: scale-check-test.sh PROGRAM-NAME PROGRAM WORKDIR}
work=${3:?usage: scale-check-test.sh PROGRAM-NAME PROGRAM WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/xvfb-session.sh"
prepare_session "scale check of $name" Xvfb xdotool xwininfo import convert compare

unset GDK_SCALE VANDORAL_SCALE
bus=$(mktemp -d /tmp/scale-check-bus.XXXXXX) || fail "no folder for the bus"
trap 'stop_xvfb_session; rm -rf "$bus"' EXIT

# A pixel differs when one of its colours is off by more than this share;
# at most this share of a window's pixels may differ, in per mille.
readonly kFuzz=25%
readonly kAllowedPerMille=40
# At least this share of the scale-2 pixels, in per mille, differs from the
# scale-1 picture enlarged.
readonly kRedrawnPerMille=2

scale=1

# Clicks at the logical point X Y of WINDOW, which the screen shows at
# `scale` times the point.
click_at() {
  xdotool mousemove --window "$1" $(($2 * scale)) $(($3 * scale)) click 1
}
double_click_at() {
  xdotool mousemove --window "$1" $(($2 * scale)) $(($3 * scale)) click --repeat 2 1
}

# Keeps the picture of window $1 as WORKDIR/$2-$scale.png once the program
# has settled, and its size in size_$2_$scale.
take() {
  window=$1
  settled || fail "the program did not settle with its $2 window shown at scale $scale"
  cp "$work/settle.png" "$work/$2-$scale.png"
  printf -v "size_$2_$scale" '%s' "$(identify -format '%wx%h' "$work/$2-$scale.png")"
}

# Visible windows with a name, one id a line.
named_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort; }

# A visible window named exactly $1, in $found.
wait_named() { poll 60 find_named "$1" || fail "no window \"$1\" at scale $scale"; }

# A window shown since the list in WORKDIR/before was made, in $found.
new_window() {
  found=$(named_windows | comm -13 "$work/before" - | head -n1)
  [[ -n "$found" ]]
}
wait_new_window() {
  poll 60 new_window || fail "no $1 came up at scale $scale"
}

# Each program: its main window and its dialog taken, in an order that
# leaves neither covering the other when it is taken.
run_tessalineconfig() {
  wait_named "Tessaline Config"
  take "$found" main
  # The colour picker of the Pens page's first colour, which a double
  # click on its well opens.
  named_windows >"$work/before"
  double_click_at "$found" 258 76
  wait_new_window "colour picker"
  take "$found" dialog
}

run_gallery() {
  wait_named "Tessaline gallery"
  take "$found" main
  # The alert of the "Files and text" page's button, once the page is
  # shown (the window grows to hold it).
  click_at "$found" 433 249
  settle || fail "the gallery did not settle on its Files and text page at scale $scale"
  named_windows >"$work/before"
  click_at "$found" 366 498
  wait_new_window "alert"
  take "$found" dialog
}

run_vellumix() {
  # The New Document dialog comes first; Return creates the document.
  wait_named "New Document"
  take "$found" dialog
  xdotool key --window "$found" Return
  wait_named "Untitled 1 : 1"
  take "$found" main
  # The Layers and Animation panels, whose rows and buttons show glyphs
  # built pixel by pixel.
  wait_named " Layers "
  take "$found" layers
  wait_named " Animation "
  take "$found" animation
  # And the whole screen, for the floating tool bar, which has no title.
  take root screen
}

run_parlec() {
  # A first start asks for an account in an alert; Return closes it.
  wait_named "Vandoral Parlec 3.0"
  local main=$found
  wait_named "Parlec"
  take "$found" dialog
  xdotool key --window "$found" Return
  poll 30 bash -c '! xdotool search --onlyvisible --name "^Parlec\$" >/dev/null' ||
    fail "the alert stayed at scale $scale"
  take "$main" main
}

run_drovi() {
  wait_named "Drovi 1.0"
  take "$found" main
  # Save As... of the form's configuration commands.
  named_windows >"$work/before"
  click_at "$found" 57 394
  wait_new_window "Save As dialog"
  take "$found" dialog
}

run_converter() {
  wait_named "Parlec 3.0 Converter"
  take "$found" main
  # Go, over an empty home folder: nothing to convert, and "Done !".
  named_windows >"$work/before"
  click_at "$found" 95 78
  wait_new_window "end alert"
  take "$found" dialog
}

# Runs the program at `scale` on a screen of $1 pixels and takes its windows.
measure() {
  scale=$2
  mkdir -p "$work/root-$scale/boot/home" "$work/home-$scale"
  XVFB_SCREEN="$1x24" start_xvfb "scale check of $name" "$work"
  VANDORAL_DISPLAY=sdl VANDORAL_SCALE=$scale VANDORAL_ROOT="$work/root-$scale" \
    VANDORAL_BUS_DIR="$bus" HOME="$work/home-$scale" XDG_CONFIG_HOME="$work/home-$scale/.config" \
    "$program" >"$work/program-$scale.log" 2>&1 &
  app_pid=$!
  "run_$name"
  stop_xvfb_session
  app_pid=""
  xvfb_pid=""
}

# The windows checked for such a gadget, with the colour that finds it: the
# ink of the toolkit's check marks and radio knobs, and on the Vellumix
# screen the ground of the tool bar's chosen tool, drawn under its arrow.
declare -A kGadgetInk=([vellumix-main]='#2064C8' [vellumix-dialog]='#2064C8'
  [vellumix-screen]='#45598B')

# Checks that the toolkit's gadgets in the $1 window are drawn at scale 2:
# the box around their ink at scale 1, a pixel wider each way, taken from
# the scale-2 picture, differs from itself sampled down and enlarged again
# (each 2 x 2 square made one colour) in a few pixels at least.
check_drawn_gadgets() {
  local kind=$1 box
  local ink=${kGadgetInk[$name-$kind]:-}
  [[ -n "$ink" ]] || return 0
  box=$(convert "$work/$kind-1.png" -alpha off -fill black +opaque "$ink" \
    -fill white -opaque "$ink" -format '%@' info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0)) ||
    fail "no toolkit gadget found in the $kind window"

  local w=$(((BASH_REMATCH[1] + 2) * 2)) h=$(((BASH_REMATCH[2] + 2) * 2))
  local x=$(((BASH_REMATCH[3] - 1) * 2)) y=$(((BASH_REMATCH[4] - 1) * 2))
  convert "$work/$kind-2.png" -alpha off -crop "${w}x${h}+${x}+${y}" +repage "$work/$kind-gadget-2.png" &&
    convert "$work/$kind-gadget-2.png" -sample 50% -sample 200% "$work/$kind-gadget-squares.png" ||
    fail "no picture of the gadget in the $kind window"
  local fine
  fine=$(compare -metric AE "$work/$kind-gadget-2.png" "$work/$kind-gadget-squares.png" null: 2>&1)
  [[ "$fine" =~ ^[0-9]+$ ]] || fail "no comparison of the gadget in the $kind window: $fine"
  echo "scale check of $name: $fine pixels of the gadget at ${x},${y} in the $kind window are finer than its squares"
  ((fine >= 8)) || fail "the gadget in the $kind window at scale 2 is its scale-1 picture enlarged"
}

# The panels checked for glyphs built pixel by pixel (the Layers rows' eye,
# pen and "FX"; the Animation panel's buttons), with the ink that finds them.
declare -A kGlyphInk=([vellumix-layers]='#1F1F1F' [vellumix-animation]='#000000')

# Checks that each glyph of the $1 window is drawn at scale 2, not shown as
# its scale-1 pixels enlarged: every shape of the glyphs' ink at scale 1 (a
# 4-connected set of at least 6 pixels that does not fill its box: a
# rectangle is right enlarged, and the dimmed look is single pixels), taken
# from the scale-2 picture with a pixel around it, differs from itself
# sampled down and enlarged again (each 2 x 2 square made one colour).
check_drawn_glyphs() {
  local kind=$1
  local ink=${kGlyphInk[$name-$kind]:-}
  [[ -n "$ink" ]] || return 0
  local marker='#010203' shapes=0 box area
  convert "$work/$kind-1.png" -alpha off -fill "$marker" -opaque "$ink" -fill black +opaque "$marker" \
    -fill white -opaque "$marker" "$work/$kind-glyph-mask.png" ||
    fail "no mask of the glyphs in the $kind window"
  while read -r box area; do
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || continue
    local bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
    ((area >= 6 && area < bw * bh)) || continue
    shapes=$((shapes + 1))
    local w=$(((bw + 2) * 2)) h=$(((bh + 2) * 2)) x=$(((bx - 1) * 2)) y=$(((by - 1) * 2)) fine
    convert "$work/$kind-2.png" -alpha off -crop "${w}x${h}+${x}+${y}" +repage "$work/$kind-glyph.png" &&
      convert "$work/$kind-glyph.png" -sample 50% -sample 200% "$work/$kind-glyph-squares.png" ||
      fail "no picture of the glyph at ${bx},${by} in the $kind window"
    fine=$(compare -metric AE "$work/$kind-glyph.png" "$work/$kind-glyph-squares.png" null: 2>&1)
    [[ "$fine" =~ ^[0-9]+$ ]] || fail "no comparison of the glyph at ${bx},${by} in the $kind window: $fine"
    echo "scale check of $name: $fine pixels of the glyph ${bw}x${bh} at ${bx},${by} in the $kind window are finer than its squares"
    ((fine >= 2)) || fail "the glyph ${bw}x${bh} at ${bx},${by} in the $kind window at scale 2 is its scale-1 picture enlarged"
  done < <(convert "$work/$kind-glyph-mask.png" -define connected-components:verbose=true \
    -connected-components 4 null: 2>/dev/null | awk '$NF ~ /^(gray\(255\)|srgb\(255,255,255\)|white)$/ { print $2, $4 }')
  ((shapes > 0)) || fail "no glyph found in the $kind window"
}

declare -F "run_$name" >/dev/null || fail "no program named $name"
measure 1600x1000 1
measure 3200x2000 2

kinds=(main dialog)
for extra in layers animation screen; do
  size_var="size_${extra}_1"
  [[ -n "${!size_var:-}" ]] && kinds+=("$extra")
done
for kind in "${kinds[@]}"; do
  one_var="size_${kind}_1" two_var="size_${kind}_2"
  one=${!one_var} two=${!two_var}
  w1=${one%x*} h1=${one#*x} w2=${two%x*} h2=${two#*x}
  echo "scale check of $name: $kind window ${one} at scale 1, ${two} at scale 2"
  ((w2 == 2 * w1 && h2 == 2 * h1)) || fail "the $kind window is $two at scale 2, not twice $one"
  convert "$work/$kind-2.png" -alpha off -scale 50% "$work/$kind-2-halved.png" ||
    fail "no halved picture of the $kind window"
  different=$(compare -metric AE -fuzz "$kFuzz" -alpha off "$work/$kind-2-halved.png" \
    "$work/$kind-1.png" "$work/$kind-difference.png" 2>&1)
  [[ "$different" =~ ^[0-9]+$ ]] || fail "no comparison of the $kind pictures: $different"
  total=$((w1 * h1))
  echo "scale check of $name: $different of $total pixels of the $kind window differ"
  ((different * 1000 <= total * kAllowedPerMille)) ||
    fail "$different of $total pixels of the $kind window differ from the scale-1 picture"
  convert "$work/$kind-1.png" -alpha off -scale 200% "$work/$kind-1-enlarged.png" ||
    fail "no enlarged picture of the $kind window"
  redrawn=$(compare -metric AE -alpha off "$work/$kind-2.png" "$work/$kind-1-enlarged.png" null: 2>&1)
  [[ "$redrawn" =~ ^[0-9]+$ ]] || fail "no comparison with the enlarged $kind picture: $redrawn"
  echo "scale check of $name: $redrawn of $((4 * total)) pixels of the $kind window are drawn anew"
  ((redrawn * 1000 >= 4 * total * kRedrawnPerMille)) ||
    fail "the $kind window at scale 2 is the scale-1 picture enlarged ($redrawn pixels differ)"
  check_drawn_gadgets "$kind"
  check_drawn_glyphs "$kind"
done
echo "scale check of $name passed"
