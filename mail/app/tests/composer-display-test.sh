#!/usr/bin/env bash
# The composer of the real Parlec on the SDL2 display (a virtual X server
# with Openbox): a new message typed with the keyboard and sent with the
# Send shortcut reaches an SMTP server started here exactly as the stored
# copy in "out" reads on the wire, and its window closes; a reply to a
# message of "in" shows "Re: ..." and the quoted text, is changed, closed
# and saved as a draft from the closing question, which leaves a draft in
# "out". After each change the window equals a fresh drawing of itself.
# Waits are bounded polls, never fixed sleeps. Exits 77 (skipped) when
# Xvfb cannot start or aiosmtpd is missing.
#
#   composer-display-test.sh PARLEC IMPORT TRANSPORT MESSAGE SMTP_SERVER WORKDIR
set -uo pipefail
usage="usage: composer-display-test.sh PARLEC IMPORT TRANSPORT MESSAGE SMTP_SERVER WORKDIR"
parlec=${1:?$usage}
import_tool=${2:?$usage}
transport=${3:?$usage}
message_tool=${4:?$usage}
smtp_server=${5:?$usage}
work=${6:?$usage}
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

# The SMTP server, on a free port of the loopback, and an account that sends
# through it.
mkdir -p "$work/smtp"
for attempt in 1 2 3; do
  port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$python" "$smtp_server" "$work/smtp" "$port" alice unused --no-auth >"$work/smtp.log" 2>&1 &
  smtp_pid=$!
  smtp_ready() { grep -q '^READY' "$work/smtp.log" || ! kill -0 "$smtp_pid" 2>/dev/null; }
  poll 20 smtp_ready
  grep -q '^READY' "$work/smtp.log" && break
  kill "$smtp_pid" 2>/dev/null && wait "$smtp_pid" 2>/dev/null
  smtp_pid=""
done
[[ -n "$smtp_pid" ]] || fail "the SMTP server did not start: $(cat "$work/smtp.log")"
echo "" | "$transport" --root "$root" --add-account home --host 127.0.0.1 --smtp-port "$port" \
  --pop3-port 1 --login home >"$work/account.log" 2>&1 || fail "cannot write the account"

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
# The status attribute, from the attribute store of the virtual root.
status=$("$python" - "$root" "$mail/out/$draft" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect("file:%s/.attributes/volume.db?mode=ro" % sys.argv[1], uri=True)
node = os.stat(sys.argv[2]).st_ino
for (value,) in db.execute("select a.value from attrs a join nodes n on a.node = n.id "
                           "where n.inode = ? and a.name = ?", (node, b"MAIL:status")):
    print(bytes(value).rstrip(b"\0").decode())
PY
)
[[ "$status" == Draft ]] || fail "the saved reply has the status \"$status\", not Draft"
"$message_tool" "$mail/out/$draft" >"$work/draft.txt" 2>&1 || fail "cannot read the draft: $(cat "$work/draft.txt")"
grep -q '^Subject: Re: Lunch on Friday' "$mail/out/$draft" || fail "the draft lost its subject"
grep -q '^Noon suits me\.' "$mail/out/$draft" || fail "the draft lost the text typed"
grep -q '^>Shall we meet at noon?' "$mail/out/$draft" || fail "the draft lost the quoted text"
[[ -z "$(files "Sent Mail" | grep -v "^$sent\$")" ]] || fail "the draft was sent"

echo "composer display test: a typed message sent with Command-E reached the server byte for byte; a changed reply closed with \"Save as draft\" left a draft in \"out\"; every window on $DISPLAY equals a fresh drawing of itself"
