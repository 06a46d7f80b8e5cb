# Shared by the display smoke tests (sourced, not run): checks the tools they
# need, starts a virtual X server on a display number it picks itself, and
# stops it, and the program under test, when the test ends. Waits are
# bounded polls, never fixed sleeps.
#
#   fail MESSAGE...              says what went wrong and exits 1
#   require_tools NAME TOOL...   fails (exit 1) when a tool is missing
#   prepare_session NAME TOOL... require_tools, and keeps the sanitizer build
#                                from failing the programs for what the
#                                system libraries SDL loads keep until the
#                                end (leaks are the unit tests' job)
#   poll SECONDS COMMAND...      retries every 0.1 s until COMMAND succeeds,
#                                SECONDS * 10 tries at most
#   poll_clock SECONDS COMMAND...   the same, for SECONDS of the clock
#   click_until WINDOW X Y COMMAND...  clicks until COMMAND succeeds
#   start_xvfb NAME WORKDIR      exports DISPLAY; exits 77 (skipped) when
#                                Xvfb cannot start
#   start_openbox                starts Openbox on the display and waits
#                                until it manages windows; it is stopped
#                                with the session
#   app_pid=PID                  the program under test, killed at the end
#   find_named TITLE             finds a shown window of that title, in $found
#   menus_shown COUNT            whether COUNT pop-up menus or more are shown
#                                (windows of the pop-up menu type), the last
#                                one found in $found; a try asks after each
#                                shown window, so wait for it with poll_clock
#   same_as_drawn WINDOW PNG     whether a screenshot of the window equals the
#                                picture (the count of differing pixels in
#                                WORKDIR/difference, the screenshot in
#                                WORKDIR/screen.png)
#   settle [PID]                 waits until the program settled after what
#                                the script did last: every looper idle, its
#                                drawing taken by the X server (the program's
#                                own report, see below); PID defaults to the
#                                program that shows $window, then $app_pid
#   settled                      settle, then a screenshot of $window in
#                                WORKDIR/settle.png
#   fresh NAME                   waits until the program has settled, then
#                                checks that $window equals a fresh drawing of
#                                itself once unmapped and mapped again; fails
#                                with NAME, the change just made, otherwise
#
# The programs started after start_xvfb report when they have settled: the
# session names a folder in VANDORAL_SETTLE_REPORTS, settle writes a new
# number into its "request", and each program, once idle with its drawing
# handed to the X server, writes that number into "settled.PID" there. The
# X server has taken the input an xdotool call gave before the call
# returns; a press Openbox holds first is handed on before Openbox answers
# the program's question after it; and the program's round trip to the
# server brings it all in before the program can count itself idle.

xvfb_pid=""
app_pid=""

# No xdotool call waits for ever (a --sync wait for a window that the window
# manager never maps or activates under load): each has 30 seconds, then
# the script goes on and its next check says what is wrong.
xdotool() { timeout 30 xdotool "$@"; }
wm_pid=""

fail() {
  echo "${0##*/}: $*" >&2
  # What was on the screen, for the failure's report: the windows, top last,
  # and a picture of the whole screen.
  if [[ -n "${DISPLAY:-}" && -n "${xvfb_work:-}" ]]; then
    xwininfo -root -tree >"$xvfb_work/windows-at-failure.txt" 2>/dev/null
    import -display "$DISPLAY" -window root "$xvfb_work/screen-at-failure.png" 2>/dev/null
  fi
  # A failed test is run again in the same folder, which it empties first:
  # what it kept (its pictures, logs and the screen at the failure) stays
  # beside it in WORKDIR.failed.
  if [[ -n "${xvfb_work:-}" && -d "$xvfb_work" ]]; then
    rm -rf "$xvfb_work.failed"
    cp -a "$xvfb_work" "$xvfb_work.failed" 2>/dev/null
  fi
  exit 1
}

require_tools() {
  local name=$1
  shift
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$name: $tool is missing (tools/setup installs it)" >&2
      exit 1
    fi
  done
}

prepare_session() {
  require_tools "$@"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# A poll gives its command 10 tries a second: on a busy machine, where one
# try (a screenshot, a search of the windows) takes a while, it waits
# longer than SECONDS, as a program that starts or draws does too.
poll() {
  local deadline=$1
  shift
  local tries=$((deadline * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The same bounded by the clock: for a wait after an action that is given
# again when it was lost, which counted in tries came minutes late on a
# busy machine.
poll_clock() {
  local deadline=$((SECONDS + $1))
  shift
  while true; do
    "$@" && return 0
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Clicks at X Y of WINDOW until the command that follows succeeds, giving it
# 10 seconds of the clock a try: a click lost under load is given again,
# three times.
click_until() {
  local window=$1 x=$2 y=$3 try
  shift 3
  for try in 1 2 3; do
    xdotool mousemove --window "$window" "$x" "$y" click 1
    poll_clock 10 "$@" && return 0
  done
  return 1
}

stop_xvfb_session() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap stop_xvfb_session EXIT

start_xvfb() {
  local name=$1 work=$2
  exec 3>"$work/display"
  # -noreset: by default the server resets each time its last client has
  # gone, and a client that connects during the reset is dropped ("cannot
  # open display"). A script's tools connect one at a time (the window
  # manager after the xprop that waits for it, a program started again
  # after the last one quit), so a busy machine met that now and then.
  Xvfb -displayfd 3 -noreset -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  has_display() { [[ -s "$work/display" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
  poll 20 has_display
  if ! [[ -s "$work/display" ]]; then
    echo "$name skipped: Xvfb could not start" >&2
    cat "$work/xvfb.log" >&2
    exit 77
  fi
  xvfb_work=$work
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
  # The server repeats no key a test holds down: on a loaded machine the
  # release of a typed key may come after the repeat delay.
  if ! xset r off; then
    echo "$name: xset could not switch the key repeat off" >&2
    exit 1
  fi
  settle_reports=$work/settle-reports
  mkdir -p "$settle_reports"
  export VANDORAL_SETTLE_REPORTS=$settle_reports
}

start_openbox() {
  openbox >"$xvfb_work/wm.log" 2>&1 &
  wm_pid=$!
  # Ready once it has set its check window on the root; a manager that
  # ended meanwhile is told at once, with what it printed.
  wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || wm_ended=1
    ((wm_ended)) && return 0
    return 1
  }
  wm_ended=0
  poll_clock 60 wm_ready || fail "Openbox did not start within a minute: $(tail -n 5 "$xvfb_work/wm.log")"
  ((wm_ended == 0)) || fail "Openbox ended as it started: $(tail -n 5 "$xvfb_work/wm.log")"
}

find_named() {
  found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [[ -n "$found" ]]
}

menus_shown() {
  local id count=0
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_POPUP_MENU$'; then
      count=$((count + 1))
      found=$id
    fi
  done
  ((count >= $1))
}

same_as_drawn() {
  import -display "$DISPLAY" -window "$1" "$xvfb_work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$xvfb_work/screen.png" "$2" null: 2>&1) || true
  echo "$diff" >"$xvfb_work/difference"
  [[ "$diff" == "0" ]]
}

settle_asked=0
settle() {
  local pid=${1:-}
  [[ -n "$pid" || -z "${window:-}" ]] || pid=$(xdotool getwindowpid "$window" 2>/dev/null)
  [[ -n "$pid" ]] || pid=$app_pid
  [[ -n "$pid" ]] || fail "settle: no program to wait for"
  settle_asked=$((settle_asked + 1))
  echo "$settle_asked" >"$settle_reports/request.new" &&
    mv -f "$settle_reports/request.new" "$settle_reports/request" || fail "settle: cannot ask for a report"
  settle_pid=$pid
  poll_clock 90 settle_answered
}
settle_answered() {
  local answer
  answer=$(cat "$settle_reports/settled.$settle_pid" 2>/dev/null)
  [[ -n "$answer" ]] && ((answer >= settle_asked))
}

settled() {
  settle && import -display "$DISPLAY" -window "$window" "$xvfb_work/settle.png" 2>/dev/null
}

fresh() {
  local name=$1
  settled || fail "the program did not settle after $name"
  cp "$xvfb_work/settle.png" "$xvfb_work/$name-before.png"
  xdotool windowunmap --sync "$window"
  xdotool windowmap --sync "$window"
  settle || fail "the program did not settle once its window was mapped again after $name"
  poll 30 same_as_drawn "$window" "$xvfb_work/$name-before.png" ||
    fail "after $name the window differs from a fresh drawing in $(cat "$xvfb_work/difference") pixels"
}
