#!/usr/bin/env bash
# Display test of the mail text view on the SDL2 display: parlec-text-demo
# draws its sample message (five quote levels, a link of each kind,
# enriched spans, header addresses) on the headless display first; the
# links there must show in the link colour, not in the colour of the quoted
# line holding them. Then, on a virtual X server, the window must show
# exactly the headless pixels, and again after one Space has paged it;
# Space at the end of the text must tell the window so; a right click on a
# link and Escape must leave the window equal to a fresh drawing of itself.
# Waits are bounded polls, never fixed sleeps. Exits 77 (skipped) only when
# Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: text-demo-display-test.sh DEMO WORKDIR}
work=${2:?usage: text-demo-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "text demo display test" Xvfb xdotool import compare convert

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
for name in text text-paged; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering $name.png"
done

# The window's top left corner on the screen, from its frame in the demo.
window_left=40
window_top=40
# Each link's middle (reported on the line's lower half): around it the
# pixels of the link colour (red, the default of every link kind, blended
# with the white ground: red stays the strongest, green and blue equal) and
# none of another hue, as the colours of the quote levels would give.
link_count=0
while read -r _ kind x y; do
  link_count=$((link_count + 1))
  left=$((x - window_left - 20))
  top=$((y - window_top - 12))
  read -r red other < <(convert "$work/text.png" -crop "40x14+$left+$top" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 {
      r = $3; g = $4; b = $5
      if (r > 200 && g < 80 && b < 80) red++
      if (g - b > 40 || b - g > 40 || g > r + 40 || b > r + 40) other++
    } END { print red + 0, other + 0 }')
  ((red >= 5)) || fail "link $link_count (kind $kind) is not drawn in the link colour"
  ((other == 0)) || fail "link $link_count (kind $kind) has $other pixels of another colour"
done < <(grep '^link ' "$work/headless.log")
((link_count == 6)) || fail "the demo reported $link_count links, not 6"

start_xvfb "text demo display test" "$work"
report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
VANDORAL_DISPLAY=sdl "$demo" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Parlec Text Demo" || fail "no text demo window on the screen"
window=$found

check_drawn() {
  local name=$1
  if ! poll 30 same_as_drawn "$window" "$work/$name.png"; then
    compare -alpha off "$work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the window differs from the headless rendering $name in $(cat "$work/difference") pixels"
  fi
}
check_drawn text

# The pointer rests over plain text in the window (keys go to the window
# under it); Space pages once.
xdotool mousemove $((window_left + 560)) $((window_top + 330))
xdotool key space
check_drawn text-paged

# Space goes on to the end of the text, where the window is told.
at_end() {
  logged "end of text: next unread message" && return 0
  xdotool key space
  return 1
}
poll 20 at_end || fail "Space at the end of the text did not ask for the next message"

# The link menu on a right click, closed with Escape.
read -r _ _ x y < <(grep '^link 1 ' "$report" | head -n1)
shown() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
before=$(shown)
menu_open() { (($(shown) > before)); }
menu_closed() { (($(shown) == before)); }
xdotool key ctrl+Home
xdotool mousemove "$x" "$y" click 3
poll 10 menu_open || fail "a right click on a link showed no menu"
xdotool key Escape
poll 10 menu_closed || fail "Escape did not close the link menu"
fresh "the link menu"
echo "text demo display test: $link_count links in their colour; the window on $DISPLAY shows the headless pixels before and after Space"
