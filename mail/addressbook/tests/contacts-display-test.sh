#!/usr/bin/env bash
# Display test of the contact manager on the SDL2 display: fills a scratch
# people folder with three books (one nested) and 200 contacts, runs
# parlec-contacts-demo on a virtual X server, selects each book with the
# mouse and checks that each screenshot shows exactly the pixels the
# headless display draws for that book; then types into the search field,
# Shift-clicks the e-mail header, drags a contact onto another book,
# renames a book through the name prompt and resizes the window, checking
# each time that the window equals a fresh drawing of itself (after it is
# unmapped and mapped again) and, for the drag and the rename, that the
# folders changed. Waits are bounded polls, never fixed sleeps. Exits 77
# (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: contacts-display-test.sh DEMO WORKDIR}
work=${2:?usage: contacts-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"
export VANDORAL_ROOT="$work/root"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "contacts display test" Xvfb xdotool import compare
start_xvfb "contacts display test" "$work"

# The same sample people folder twice: one for the headless rendering
# (which stores each book's layout on its folder), one for the screen.
VANDORAL_ROOT="$work/headless-root" "$demo" --make-root 200 >"$work/make.log" 2>&1 ||
  fail "the sample people folder could not be made"
"$demo" --make-root 200 >>"$work/make.log" 2>&1 || fail "the sample people folder could not be made"
people="$work/root/boot/home/people"
VANDORAL_ROOT="$work/headless-root" "$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 ||
  fail "the headless rendering failed"
for book in 0 1 2 3; do
  [[ -s "$work/book-$book.png" ]] || fail "no headless rendering of book $book"
done

report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
VANDORAL_DISPLAY=sdl "$demo" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Address Book" || fail "no contact manager on the screen"
window=$found

for book in 0 1 2 3; do
  read -r _ _ x y < <(grep "^book $book " "$report")
  xdotool mousemove "$x" "$y" click 1
  poll 10 logged "book $book" || fail "book $book was not shown"
  if ! poll 30 same_as_drawn "$window" "$work/book-$book.png"; then
    compare -alpha off "$work/screen.png" "$work/book-$book.png" "$work/book-$book-difference.png" 2>/dev/null
    fail "book $book differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
done

# Family: a search, then the e-mail column by domain.
read -r _ _ x y < <(grep "^book 1 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "book 1" || fail "book 1 was not shown"
read -r _ sx sy < <(grep "^search " "$report")
xdotool mousemove "$sx" "$sy" click 1
xdotool type --delay 30 "lind"
xdotool key Tab
fresh searching
xdotool mousemove "$sx" "$sy" click 1
xdotool key End BackSpace BackSpace BackSpace BackSpace
read -r _ _ hx hy < <(grep "^header 2 " "$report")
xdotool keydown shift mousemove "$hx" "$hy" click 1 keyup shift
fresh "sorting by domain"

# A contact of Family dragged onto Work moves its file.
# The first row lies just below the column headers.
read -r _ _ cx cy < <(grep "^header 0 " "$report")
cy=$((cy + 17))
read -r _ _ wx wy < <(grep "^book 2 " "$report")
before=$(find "$people/Work" -maxdepth 1 -type f | wc -l)
xdotool mousemove "$cx" "$cy" mousedown 1
moved_away() { xdotool mousemove $((cx - 1)) "$cy"; xdotool mousemove "$cx" "$cy"; sleep 0.05; }
for step in 1 2 3 4 5 6; do moved_away; done
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((cx + (wx - cx) * step / 8)) $((cy + (wy - cy) * step / 8))
  sleep 0.1
done
xdotool mousemove "$wx" "$wy"
sleep 0.3
xdotool mouseup 1
more_in_work() { (($(find "$people/Work" -maxdepth 1 -type f | wc -l) == before + 1)); }
poll 10 more_in_work || fail "the dragged contact did not move into Work"
fresh "a drop on another book"

# Team renamed through the name prompt (a double click on its row).
read -r _ _ tx ty < <(grep "^book 3 " "$report")
xdotool mousemove "$tx" "$ty" click 1
poll 10 logged "book 3" || fail "book 3 was not shown"
xdotool click --repeat 2 --delay 80 1
poll 10 find_named "Address Book" || fail "no prompt"
prompt_up() { (($(xdotool search --onlyvisible --name "^Address Book\$" | wc -l) > 1)); }
poll 10 prompt_up || fail "the name prompt did not show"
xdotool type --delay 30 "Cr/ew"
xdotool key Return
renamed() { [[ -d "$people/Work/Crew" && ! -e "$people/Work/Team" ]]; }
poll 10 renamed || fail "the book was not renamed through the prompt"
prompt_gone() { (($(xdotool search --onlyvisible --name "^Address Book\$" | wc -l) == 1)); }
poll 10 prompt_gone || fail "the name prompt stayed"
fresh "a rename through the prompt"

xdotool windowsize --sync "$window" 700 520
fresh resizing

echo "contacts display test: books 0 to 3 on $DISPLAY show the headless pixels; searching, domain order, a drop, a rename through the prompt and resizing draw as a fresh window"
