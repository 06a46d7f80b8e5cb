#!/usr/bin/env bash
# Starts Parlec headless in a scratch virtual root: the first start makes the
# people and mail folders and ParlecBox, shows the main window and quits; a
# second start does the same on what is there; a file in the way of the mail
# folder ends the program with -1 and the log line.
#
#   parlec-start-test.sh PARLEC
set -uo pipefail
parlec=${1:?usage: parlec-start-test.sh PARLEC}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
run() {
  env VANDORAL_DISPLAY=headless VANDORAL_ROOT="$work/root" VANDORAL_QUIT_AFTER_FIRST_WINDOW=1 \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    timeout --kill-after=10 120 "$parlec" "$@" > "$work/stdout" 2> "$work/stderr"
  local status=$?
  cat "$work/stdout" "$work/stderr" > "$work/output"
  return $status
}
fail() { echo "parlec-start-test: $*" >&2; tail -n 30 "$work/output" >&2; exit 1; }

run || fail "first start ended with status $?"
box="$work/root/boot/home/config/settings/Vandoral/Parlec/ParlecBox"
for folder in "$work/root/boot/home/people" "$work/root/boot/home/mail/in" \
              "$work/root/boot/home/mail/Deleted Mail" "$box/news" "$box/Tmp"; do
  [[ -d "$folder" ]] || fail "missing $folder"
done
# Standard output gets the start's banner and nothing else.
rule=$(printf '_%.0s' $(seq 1 78))
printf '%s\n\nWelcome to Parlec !!!\n\nSoftware Version                 : Vandoral Parlec 3.0 \n\n%s\n\n' \
  "$rule" "$rule" > "$work/banner"
cmp -s "$work/banner" "$work/stdout" || fail "standard output is not the banner alone: $(diff "$work/banner" "$work/stdout" | head -n 5)"
# Every part the start makes (the address book, the accounts, filters,
# signature, stationery and preferences windows) is linked in: none is told
# missing.
grep -q "missing service" "$work/output" && fail "$(grep "missing service" "$work/output" | head -n 1)"

rm -rf "$box/news"
run || fail "second start ended with status $?"
[[ -d "$box/news" ]] || fail "news not made again"

# A second start while Parlec runs hands its arguments over and ends at
# once, without starting anything of its own.
env VANDORAL_DISPLAY=headless VANDORAL_ROOT="$work/root" \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  timeout --kill-after=10 120 "$parlec" > "$work/first" 2>&1 &
first=$!
for _ in $(seq 1 600); do
  grep -q "Welcome to Parlec" "$work/first" 2>/dev/null && compgen -G "$work/runtime/vandoral-bus/*" > /dev/null && break
  sleep 0.1
done
run "mailto:ann@example.org" || fail "second start ended with status $?"
grep -q "Welcome to Parlec" "$work/output" && fail "the second start ran on its own"
kill -0 "$first" 2>/dev/null || fail "the first Parlec ended"
kill "$first"; wait "$first" 2>/dev/null

rm -rf "$work/root/boot/home/mail"
echo "in the way" > "$work/root/boot/home/mail"
run
status=$?
[[ $status -eq 255 ]] || fail "start without a mail folder ended with $status, not -1"
grep -qF "impossible to create ~/mail" "$work/output" || fail "no log line"
echo "parlec-start-test: passed"
