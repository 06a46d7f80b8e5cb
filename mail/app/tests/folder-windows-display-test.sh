#!/usr/bin/env bash
# Display test of the folder and news windows on the SDL2 display: a news
# server (INN) started by the test lists a few groups; on a virtual X
# server, parlec-folder-windows-demo shows the folder information window
# (a picture dropped on its icon well), the newsgroup and news server
# information windows, the subscription window loaded with LIST and the
# mailbox import panel. "comp.l" is typed into the subscription window's
# filter, the second row selected and Subscribe pressed, after which the
# demo must report the group subscribed; the panel's three pop-ups are
# opened with a press of the mouse, each menu showing the headless pixels,
# the directory's closed unchosen by a click outside it, "Unix mbox" and
# "Home" chosen in the others by letting the button go on them. Then every window must show exactly the pixels the headless
# display draws for it after the same steps. The server and the program are stopped, and
# their folders removed, however the test ends. Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) when Xvfb cannot start or INN is
# not installed.
set -uo pipefail

usage="usage: folder-windows-display-test.sh DEMO INN_SCRIPT WORKDIR"
demo=${1:?$usage}
inn_script=${2:?$usage}
work=${3:?$usage}
rm -rf "$work" && mkdir -p "$work"
# The news server changes into its folders: their paths are absolute.
work=$(realpath "$work")

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "folder windows display test" Xvfb xdotool import compare python3
if ! [[ -x /usr/lib/news/bin/innd ]]; then
  echo "folder windows display test skipped: INN is not installed (tools/setup installs it)" >&2
  exit 77
fi

inn_pid=""
scratch=""
end_session() {
  # The server runs in a session of its own: innd and its readers go together.
  [[ -n "$inn_pid" ]] && kill -KILL -- "-$inn_pid" 2>/dev/null && wait "$inn_pid" 2>/dev/null
  stop_xvfb_session
  rm -rf "$work/inn" "$work/tmp"
  if [[ -n "$scratch" ]]; then rm -rf "$scratch"; fi
}
trap end_session EXIT
# The demos' root, in a short folder: the import panel's path menu lists
# every folder that holds the home folder, and a deep one would cover the
# panel's ground where a click closes the menu.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/folder-windows-XXXXXX") || fail "no scratch folder"
root="$scratch/root"

# The server names itself after its folder in its greeting ("200
# server-XXXXXX.localdomain ..."): another program's server that took the
# port first greets otherwise. A port taken before innd binds it ends innd,
# and the server starts again, afresh, on another port.
for attempt in 1 2 3; do
  rm -rf "$work/inn" && mkdir -p "$work/inn"
  inn_dir=$(mktemp -d "$work/inn/server-XXXXXX")
  printf '%s\n' comp.lang.c comp.lang.python rec.arts.books sci.physics >"$inn_dir/groups"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  setsid bash "$inn_script" "$inn_dir" "$port" open >"$work/inn.log" 2>&1 &
  inn_pid=$!
  greeting="200 ${inn_dir##*/}.localdomain "
  greets() { [[ "$(timeout 5 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && head -c ${#greeting} <&3" 2>/dev/null)" == "$greeting" ]]; }
  greets_or_ended() { greets || ! kill -0 "$inn_pid" 2>/dev/null; }
  poll 60 greets_or_ended && greets && break
  kill -KILL -- "-$inn_pid" 2>/dev/null && wait "$inn_pid" 2>/dev/null
  inn_pid=""
done
[[ -n "$inn_pid" ]] || { cat "$work/inn.log" >&2; fail "the news server did not start"; }

names=(folder-info group-info server-info subscribe import-panel menu-directory menu-format menu-account)
# Both runs share one root: the import panel shows its real path.
"$demo" --port "$port" --headless-dir "$work" --root "$root" --steps >"$work/headless.log" 2>&1 ||
  fail "the headless rendering failed"
for name in "${names[@]}"; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of the $name window"
done

# The Format menu opens below its field, whole: a screen of 768 lines
# would push it up under the pointer.
XVFB_SCREEN=1280x1024x24 start_xvfb "folder windows display test" "$work"
report="$work/report.log"
: >"$report"
logged() { grep -qx "$1" "$report"; }
point() { grep "^point $1 " "$report" | tail -n1 | awk '{print $(NF-1), $NF}'; }
# Its scratch root in the work folder: the demo is stopped by a signal.
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" VANDORAL_DISPLAY=sdl "$demo" --port "$port" --root "$root" >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named News || fail "no subscription window on the screen"

# The keys go to the window under the pointer.
read -r x y < <(point filter)
xdotool mousemove "$x" "$y" click 1
xdotool type --delay 30 "comp.l"
read -r x y < <(point row-1)
xdotool mousemove "$x" "$y" click 1
read -r x y < <(point subscribe)
xdotool mousemove "$x" "$y" click 1
poll 30 logged "subscribed comp.lang.c comp.lang.python" ||
  { cat "$report" >&2; fail "Subscribe on the second row after the filter \"comp.l\" did not subscribe comp.lang.python"; }

# The import panel's pop-ups: a press on one opens its menu below it (the
# pointer off the menu, so no entry is lit), which must show the headless
# pixels; the button stays down until the caller lets it go.
visible() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
open_pop_up() {
  local field=$1 name=$2 before x y
  before=$(visible)
  read -r x y < <(point "$field")
  xdotool mousemove "$x" "$y" mousedown 1
  menu_shown() { menu=$(comm -13 <(echo "$before") <(visible) | head -n1); [[ -n "$menu" ]]; }
  poll 10 menu_shown || { xdotool mouseup 1; fail "a press on the $field pop-up showed no menu"; }
  same_menu() { same_as_drawn "$menu" "$work/$name.png"; }
  if ! poll 30 same_menu; then
    xdotool mouseup 1
    compare -alpha off "$xvfb_work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the $field menu differs from the headless rendering in $(cat "$work/difference" 2>/dev/null) pixels"
  fi
}
menu_gone() { ! visible | grep -qx "$menu"; }
# Lets the button go on entry INDEX of COUNT entries of the open menu.
release_on() {
  local index=$1 count=$2 X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  xdotool mousemove $((X + 40)) $((Y + HEIGHT * (2 * index + 1) / (2 * count))) mouseup 1
}
# Let go off its entries the directory's menu stays open; a click on the
# panel's ground closes it with nothing chosen.
open_pop_up DirMenuField menu-directory
xdotool mouseup 1
read -r x y < <(point blank)
xdotool mousemove "$x" "$y" click 1
poll 10 menu_gone || fail "a click outside the directory menu did not close it"
open_pop_up format menu-format
release_on 6 8
poll 10 menu_gone || fail "the Format menu stayed open after a choice"
open_pop_up account menu-account
release_on 0 2
poll 10 menu_gone || fail "the Account menu stayed open after a choice"

# The pointer leaves the windows, which show no hover then.
xdotool mousemove 1010 750

check_window() {
  local title=$1 name=$2
  try() { find_named "$title" && same_as_drawn "$found" "$work/$name.png"; }
  if ! poll 30 try; then
    compare -alpha off "$xvfb_work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "the $name window differs from the headless rendering in $(cat "$work/difference" 2>/dev/null) pixels"
  fi
}
check_window 'Folder Info : Projects' folder-info
check_window 'Newsgroup Info : comp.lang.c' group-info
check_window 'Newsgroup Servers Info' server-info
check_window News subscribe
check_window Open import-panel
echo "folder windows display test: comp.lang.python subscribed through the filter; the panel's three menus and the five windows on $DISPLAY show the headless pixels"
