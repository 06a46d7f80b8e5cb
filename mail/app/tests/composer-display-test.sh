#!/usr/bin/env bash
# The composer of the real Parlec on the SDL2 display (a virtual X server
# with Openbox): a new message typed with the keyboard and sent with the
# Send shortcut reaches an SMTP server started here exactly as the stored
# copy in "out" reads on the wire, and its window closes; a reply to a
# message of "in" shows "Re: ..." and the quoted text, is changed, closed
# and saved as a draft from the closing question, which leaves a draft in
# "out". A message saved as a stationery through File > Save as
# Stationery... is laid over a reply chosen from the main window's Mail >
# Reply to with... submenu: the subject becomes "Holiday (Was Re: ...)",
# the stationery's Cc is added and its text follows the quoted text, in the
# window and in what the SMTP server receives once it is sent. A spelling
# check chosen from Edit > Services runs the text views' test server
# (installed in the virtual root as a text-services server, launched by the
# program): each word it highlights is corrected, and the window then shows
# what a composer with the corrected words typed in shows. After each
# change, and after a resize and back, the window equals a fresh drawing of
# itself. A second server that highlights a misspelt word and waits, as a
# checker waiting for the user does, leaves the word highlighted in the
# selection's colours of a window in front and of a window in the back,
# until the window is activated again, which aborts its session once.
# Waits are bounded polls, never fixed sleeps. Exits 77 (skipped) when Xvfb
# cannot start or aiosmtpd is missing.
#
#   composer-display-test.sh PARLEC IMPORT TRANSPORT MESSAGE SMTP_SERVER
#       WORD_SERVER HIGHLIGHT_SERVER WORD_SERVER_FILE WORKDIR
set -uo pipefail
usage="usage: composer-display-test.sh PARLEC IMPORT TRANSPORT MESSAGE SMTP_SERVER WORD_SERVER HIGHLIGHT_SERVER WORD_SERVER_FILE WORKDIR"
parlec=${1:?$usage}
import_tool=${2:?$usage}
transport=${3:?$usage}
message_tool=${4:?$usage}
smtp_server=${5:?$usage}
word_server=${6:?$usage}
highlight_server=${7:?$usage}
word_server_file=${8:?$usage}
work=${9:?$usage}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "composer display test" Xvfb openbox xdotool xprop xwininfo import compare convert

python=/usr/bin/python3
[[ -x $python ]] || python=python3
if ! "$python" -c 'import aiosmtpd' 2>/dev/null; then
  echo "composer display test skipped: aiosmtpd is not installed (tools/setup installs it)" >&2
  exit 77
fi

smtp_pid=""
end_session() {
  [[ -n "$smtp_pid" ]] && kill "$smtp_pid" 2>/dev/null && wait "$smtp_pid" 2>/dev/null
  stop_xvfb_session
  # The spelling server the program launched: a process of this run's own
  # copy of it, which outlives the program.
  local server
  [[ -n "${root:-}" ]] || return
  for server in $(pgrep -x -f "$root/boot/apps/(WordServer|HighlightServer)" 2>/dev/null); do
    kill "$server" 2>/dev/null
  done
}
trap end_session EXIT

XVFB_SCREEN=1600x1200x24 start_xvfb "composer display test" "$work"
start_openbox

root=$work/root
mail=$root/boot/home/mail
mkdir -p "$work/runtime" "$work/home" "$work/bus" && chmod 700 "$work/runtime" "$work/bus"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$root" VANDORAL_BUS_DIR="$work/bus" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

# One message in "in" to answer.
cat >"$work/in.mbox" <<'EOF'
From ann@example.org Mon Mar  4 10:00:00 2024
From: Ann Example <ann@example.org>
To: home@127.0.0.1
Subject: Lunch on Friday
Date: Mon, 4 Mar 2024 10:00:00 +0000
Message-ID: <lunch-1@example.org>
Content-Type: text/plain; charset=us-ascii

Shall we meet at noon?
The usual place.

EOF
"$import_tool" "$root" "$work/in.mbox" in >"$work/import.log" 2>&1 || fail "cannot import the message"

# The SMTP server, on a free port of the loopback that it takes itself and
# names in its READY line, and an account that sends through it.
mkdir -p "$work/smtp"
"$python" "$smtp_server" "$work/smtp" 0 alice unused --no-auth >"$work/smtp.log" 2>&1 &
smtp_pid=$!
smtp_ready() { grep -q '^READY' "$work/smtp.log" 2>/dev/null || ! kill -0 "$smtp_pid" 2>/dev/null; }
poll 60 smtp_ready
port=$(sed -n 's/^READY \([0-9][0-9]*\)$/\1/p' "$work/smtp.log")
[[ -n "$port" ]] || fail "the SMTP server did not start: $(cat "$work/smtp.log")"
echo "" | "$transport" --root "$root" --add-account home --host 127.0.0.1 --smtp-port "$port" \
  --pop3-port 1 --login home >"$work/account.log" 2>&1 || fail "cannot write the account"

# The text views' test spelling server, where the Services menus find it;
# the program launches it and hands it its environment, so that it writes
# what it does into spell.log.
word_signature=application/x-vnd.Vandoral-ParlecWordServicesTestServer
"$word_server_file" "$word_server" /boot/apps/WordServer "Fix Words" "$word_signature" \
  >"$work/word-server.log" 2>&1 || fail "cannot install the spelling server: $(cat "$work/word-server.log")"
export PARLEC_WS_TEST_LOG="$work/spell.log"

"$parlec" >"$work/parlec.log" 2>&1 &
app_pid=$!
poll 60 find_named "Vandoral Parlec 3.0" || { cat "$work/parlec.log" >&2; fail "no main window"; }
main=$found
# The composers open where the main window is; moved aside, it hides
# nothing of them whatever the stacking Openbox chooses.
xdotool windowmove --sync "$main" 800 600

# Whether a window is drawn all over: a window just mapped stays black
# where its first drawing has not arrived yet.
painted() {
  import -display "$DISPLAY" -window "$1" "$work/painted.png" 2>/dev/null || return 1
  local black
  black=$(convert "$work/painted.png" -alpha off -fill white +opaque black -negate \
    -format "%[fx:mean]" info: 2>/dev/null) || return 1
  awk -v black="$black" 'BEGIN { exit !(black < 0.02) }'
}

# A composer opened from the main window comes up over it, with the focus,
# and shows all of itself.
on_top() {
  local top
  top=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*, //; s/.*# //')
  [[ -n "$top" && $((top)) == "$1" && "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]
}
brought_up() { on_top "$1" && painted "$1"; }

# The files of a mail folder, one a line.
files() { ls -1 "$mail/$1" 2>/dev/null; }

# --- A new message, typed and sent with the Send shortcut.
xdotool windowactivate --sync "$main"
xdotool key ctrl+n
poll 30 find_named "New Message" || fail "Compose Message (Command-N) opened no composer"
window=$found
poll 30 brought_up "$window" || fail "the composer did not come up over the main window, drawn and active"
fresh "opening a composer"
# To, then past Cc and Bcc to the subject, then the text.
xdotool type --delay 20 "bob@example.net"
xdotool key Tab Tab Tab
xdotool type --delay 20 "Figures for March"
xdotool key Tab
xdotool type --delay 20 "Hello Bob,"
xdotool key Return
xdotool type --delay 20 "the figures are attached in spirit."
xdotool key Return
fresh "typing a message"
import -display "$DISPLAY" -window "$window" "$work/new-message.png" 2>/dev/null
xdotool key ctrl+e
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
poll 30 gone "Figures for March" || fail "the composer stayed open after Send"
received() { [[ -s "$work/smtp/0001.json" ]]; }
poll 30 received || fail "the SMTP server received nothing: $(cat "$work/smtp.log")"
# Once sent, the stored copy moves from "out" to "Sent Mail"; it holds the
# very bytes the server received.
moved() { [[ -n "$(files "Sent Mail")" && -z "$(files out)" ]]; }
poll 30 moved || fail "the sent message did not move to \"Sent Mail\": out: $(files out)"
sent=$(files "Sent Mail")
[[ $(wc -l <<<"$sent") == 1 ]] || fail "\"Sent Mail\" holds more than the message sent: $sent"
cmp "$mail/Sent Mail/$sent" "$work/smtp/0001.eml" ||
  fail "the server received other bytes than the stored message"
grep -q '"rcpt_tos": \["bob@example.net"\]' "$work/smtp/0001.json" ||
  fail "wrong recipients: $(cat "$work/smtp/0001.json")"

# --- A reply to the message of "in", changed, closed and saved as a draft.
xdotool windowactivate --sync "$main"
# The first row of the message list.
xdotool mousemove --window "$main" 500 101 click 1
xdotool key ctrl+r
poll 30 find_named "Re: Lunch on Friday" || fail "Reply (Command-R) opened no composer \"Re: Lunch on Friday\""
window=$found
poll 30 brought_up "$window" || fail "the reply did not come up over the main window, drawn and active"
fresh "opening a reply"
import -display "$DISPLAY" -window "$window" "$work/reply.png" 2>/dev/null
xdotool type --delay 20 "Noon suits me."
xdotool key Return
fresh "typing in the reply"
xdotool key ctrl+w
poll 30 find_named "Parlec" || fail "closing a changed reply asked nothing"
alert=$found
import -display "$DISPLAY" -window "$alert" "$work/question.png" 2>/dev/null
xdotool mousemove --window "$alert" 204 68 click 1
poll 30 gone "Re: Lunch on Friday" || fail "the reply stayed open after Save as draft"
drafted() { [[ -n "$(files out)" ]]; }
poll 30 drafted || fail "no draft in \"out\""
draft=$(files out)
[[ $(wc -l <<<"$draft") == 1 ]] || fail "\"out\" holds more than the draft: $draft"
# The status attribute, from the file's own extended attribute (its type
# code, then its value).
status=$("$python" - "$mail/out/$draft" <<'PY'
import os, sys
print(os.getxattr(sys.argv[1], "user.vandoral.MAIL:status")[4:].rstrip(b"\0").decode())
PY
)
[[ "$status" == Draft ]] || fail "the saved reply has the status \"$status\", not Draft"
"$message_tool" "$mail/out/$draft" >"$work/draft.txt" 2>&1 || fail "cannot read the draft: $(cat "$work/draft.txt")"
grep -q '^Subject: Re: Lunch on Friday' "$mail/out/$draft" || fail "the draft lost its subject"
grep -q '^Noon suits me\.' "$mail/out/$draft" || fail "the draft lost the text typed"
grep -q '^>Shall we meet at noon?' "$mail/out/$draft" || fail "the draft lost the quoted text"
[[ -z "$(files "Sent Mail" | grep -v "^$sent\$")" ]] || fail "the draft was sent"


# A window's attribute as text, from the file's own extended attribute.
attribute() {
  "$python" - "$1" "$2" <<'PY'
import os, sys
try:
    print(os.getxattr(sys.argv[1], "user.vandoral." + sys.argv[2])[4:].rstrip(b"\0").decode())
except OSError:
    pass
PY
}

# Opens the menu titled TITLE by a click at X Y of WINDOW; the menu's window
# in $found. A click lost under load is given again.
open_menu() { click_until "$1" "$3" "$4" find_named "$2"; }
# Points at X Y of MENU and waits for the submenu titled TITLE; in $found.
open_submenu() {
  xdotool mousemove --window "$1" "$3" "$4"
  poll 10 find_named "$2"
}
# Whether a composer's spelling check has finished with both words
# corrected, every request of the server answered without error.
corrected() {
  grep -qx "helo -> hello 0" "$work/spell.log" 2>/dev/null && grep -qx "wrld -> world 0" "$work/spell.log"
}

# --- A stationery: a new message saved under a name with File > Save as
# Stationery..., which closes its composer.
stationery_folder=$root/boot/home/config/settings/Vandoral/Parlec/ParlecBox/Stationery
xdotool windowactivate --sync "$main"
xdotool key ctrl+n
poll 30 find_named "New Message" || fail "Compose Message (Command-N) opened no composer for the stationery"
window=$found
poll 30 brought_up "$window" || fail "the stationery's composer did not come up, drawn and active"
xdotool key Tab
xdotool type --delay 20 "carol@example.net"
xdotool key Tab Tab
xdotool type --delay 20 "Holiday"
xdotool key Tab
xdotool type --delay 20 "I am away until Monday."
poll 30 find_named "Holiday" || fail "the subject typed did not become the title"
fresh "typing the stationery"
open_menu "$window" File 18 9 || fail "no File menu in the composer"
xdotool mousemove --window "$found" 68 95 click 1
poll 30 find_named "Stationery" || fail "Save as Stationery... asked no name"
xdotool windowactivate --sync "$found"
xdotool type --delay 20 "Holiday"
xdotool key Return
poll 30 gone "Holiday" || fail "the composer stayed open after Save as Stationery"
stationery=$(ls -1 "$stationery_folder" 2>/dev/null)
[[ $(wc -l <<<"$stationery") == 1 && -n "$stationery" ]] ||
  fail "not one stationery in the stationery folder: $stationery"
[[ "$(attribute "$stationery_folder/$stationery" MAIL:name)" == Holiday ]] || fail "the stationery is not named Holiday"

# --- The stationery laid over a reply: Mail > Reply to with... > Holiday in
# the main window, on the message selected there.
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 500 101 click 1
open_menu "$main" Mail 215 9 || fail "no Mail menu in the main window"
open_submenu "$found" "Reply to with.*" 57 274 || fail "Mail > Reply to with... shows no stationery"
submenu=$found
xdotool mousemove --window "$submenu" 30 10 click 1
title='Holiday \(Was Re: Lunch on Friday\)'
poll 30 find_named "$title" ||
  fail "Reply to with... > Holiday opened no composer \"Holiday (Was Re: Lunch on Friday)\""
window=$found
poll 30 brought_up "$window" || fail "the reply with stationery did not come up, drawn and active"
fresh "opening the reply with stationery"
cp "$work/opening the reply with stationery-before.png" "$work/stationery-reply.png"
# A resize and back: each size equals a fresh drawing, and the first comes
# back as it was.
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
xdotool windowsize --sync "$window" $((width + 160)) $((height + 120))
fresh "enlarging the reply with stationery"
xdotool windowsize --sync "$window" "$width" "$height"
fresh "giving the reply its size back"
poll 30 same_as_drawn "$window" "$work/stationery-reply.png" ||
  fail "after a resize and back the reply differs from its first drawing in $(cat "$work/difference") pixels"
# Sent: the subject, the stationery's Cc beside the reply's To, and its text
# after the quoted text.
xdotool key ctrl+e
poll 30 gone "$title" || fail "the reply with stationery stayed open after Send"
second_received() { [[ -s "$work/smtp/0002.json" ]]; }
poll 30 second_received || fail "the SMTP server did not receive the reply: $(cat "$work/smtp.log")"
recipients=$("$python" -c 'import json, sys; print(" ".join(sorted(json.load(open(sys.argv[1]))["rcpt_tos"])))' \
  "$work/smtp/0002.json")
[[ "$recipients" == "ann@example.org carol@example.net" ]] ||
  fail "wrong recipients for the reply with stationery: $(cat "$work/smtp/0002.json")"
tr -d '\r' <"$work/smtp/0002.eml" >"$work/stationery-reply.eml"
grep -qx 'Subject: Holiday (Was Re: Lunch on Friday)' "$work/stationery-reply.eml" ||
  fail "the reply with stationery went with another subject"
grep -qx 'Cc: carol@example.net' "$work/stationery-reply.eml" || fail "the reply went without the stationery's Cc"
grep -A1 -x '>The usual place\.' "$work/stationery-reply.eml" | grep -qx 'I am away until Monday\.' ||
  fail "the stationery's text does not follow the quoted text: $(cat "$work/stationery-reply.eml")"

# --- A spelling check: Edit > Services > Fix Words on misspelt words.
xdotool windowactivate --sync "$main"
xdotool key ctrl+n
poll 30 find_named "New Message" || fail "Compose Message (Command-N) opened no composer to check"
window=$found
poll 30 brought_up "$window" || fail "the composer to check did not come up, drawn and active"
xdotool key Tab Tab Tab Tab
xdotool type --delay 20 "helo wrld"
fresh "typing misspelt words"
open_menu "$window" Edit 45 9 || fail "no Edit menu in the composer"
open_submenu "$found" "Services" 40 298 || fail "Edit > Services lists no spelling server"
xdotool mousemove --window "$found" 30 11 click 1
poll 60 corrected || fail "the spelling check did not correct both words: $(cat "$work/spell.log" 2>/dev/null)"
grep -qx "text helo wrld" "$work/spell.log" || fail "the server was given another text: $(cat "$work/spell.log")"
fresh "the spelling check"
cp "$work/the spelling check-before.png" "$work/checked.png"
# The same words typed correctly, in another composer with the caret at the
# start as the check leaves it: the same picture.
composers=$window
xdotool windowactivate --sync "$main"
xdotool key ctrl+n
# A composer "New Message" other than those in $composers, in $window.
another() {
  window=$(xdotool search --onlyvisible --name '^New Message$' 2>/dev/null | grep -vxF "$composers" | head -n1)
  [[ -n "$window" ]]
}
poll 30 another || fail "Compose Message (Command-N) opened no second composer"
poll 30 brought_up "$window" || fail "the second composer did not come up, drawn and active"
xdotool key Tab Tab Tab Tab
xdotool type --delay 20 "hello world"
xdotool key Home
fresh "typing the corrected words"
poll 30 same_as_drawn "$window" "$work/checked.png" ||
  fail "the checked text differs from the corrected words typed in $(cat "$work/difference") pixels"

# --- A highlight left by a server that waits: the only server listed now.
"$word_server_file" --unregister /boot/apps/WordServer >>"$work/word-server.log" 2>&1 ||
  fail "cannot unregister the spelling server: $(cat "$work/word-server.log")"
"$word_server_file" "$highlight_server" /boot/apps/HighlightServer "Show Word" \
  application/x-vnd.Vandoral-ParlecHighlightTestServer >>"$work/word-server.log" 2>&1 ||
  fail "cannot install the highlighting server: $(cat "$work/word-server.log")"
composers=$(printf '%s\n%s' "$composers" "$window")
xdotool windowactivate --sync "$main"
xdotool key ctrl+n
poll 30 another || fail "Compose Message (Command-N) opened no composer to highlight in"
poll 30 brought_up "$window" || fail "the composer to highlight in did not come up, drawn and active"
xdotool key Tab Tab Tab Tab
xdotool type --delay 20 "helo wrld"
fresh "typing a word to highlight"
# The pixels of a colour in the text body of a composer's picture.
body_pixels() {
  convert "$1" -crop 520x110+40+232 +repage -alpha off -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
front="rgb(168,196,236)" back="rgb(215,215,215)"
shows() {
  import -display "$DISPLAY" -window "$window" "$work/highlight.png" 2>/dev/null || return 1
  (($(body_pixels "$work/highlight.png" "$1") >= 150 && $(body_pixels "$work/highlight.png" "$2") == 0))
}
[[ $(body_pixels "$work/typing a word to highlight-before.png" "$front") == 0 ]] ||
  fail "the text body shows the selection's colour before any highlight"
open_menu "$window" Edit 45 9 || fail "no Edit menu in the composer to highlight in"
open_submenu "$found" "Services" 40 298 || fail "Edit > Services lists no highlighting server"
xdotool mousemove --window "$found" 30 11 click 1
highlighted() { grep -qx "hilite helo 0" "$work/spell.log" 2>/dev/null; }
poll 60 highlighted || fail "the server's highlight was not taken: $(cat "$work/spell.log" 2>/dev/null)"
poll 30 shows "$front" "$back" || fail "the word highlighted is not shown as the selection of a window in front"
cp "$work/highlight.png" "$work/highlight-front.png"
xdotool windowactivate --sync "$main"
poll 30 shows "$back" "$front" || fail "the word highlighted is not shown as the selection of a window in the back"
cp "$work/highlight.png" "$work/highlight-back.png"
# Activated again: the session ends with one abort, the word stays selected,
# and the window equals a fresh drawing.
xdotool windowactivate --sync "$window"
aborted() { grep -qx "WSAb" "$work/spell.log"; }
poll 30 aborted || fail "activating the composer did not abort the server's session"
poll 30 shows "$front" "$back" || fail "the selection went with the session's end"
fresh "activating the composer with the highlight"
[[ $(grep -cx "WSAb" "$work/spell.log") == 1 ]] || fail "the session was aborted more than once: $(cat "$work/spell.log")"

echo "composer display test: a typed message sent with Command-E reached the server byte for byte; a changed reply closed with \"Save as draft\" left a draft in \"out\"; a stationery saved from a composer and laid over a reply gave its subject, Cc and text; a spelling check corrected the words it highlighted, and a highlight stayed shown in front and in the back until the window was activated again; every window on $DISPLAY equals a fresh drawing of itself, also after a resize and back"
