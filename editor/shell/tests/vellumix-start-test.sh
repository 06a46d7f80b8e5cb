#!/usr/bin/env bash
# Starts Vellumix headless in a scratch virtual root, from a folder other
# than its own: it finds its pictures beside the executable, shows its
# windows and quits when asked. A second start while one runs hands its
# file over and ends at once.
#
#   vellumix-start-test.sh VELLUMIX
set -uo pipefail
vellumix=${1:?usage: vellumix-start-test.sh VELLUMIX}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" "$work/elsewhere" && chmod 700 "$work/runtime"
environment=(VANDORAL_DISPLAY=headless VANDORAL_ROOT="$work/root" HOME="$work/home"
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache")
fail() { echo "vellumix-start-test: $*" >&2; tail -n 30 "$work/output" >&2; exit 1; }

cd "$work/elsewhere"
env "${environment[@]}" VANDORAL_QUIT_AFTER_FIRST_WINDOW=1 \
  timeout --kill-after=10 120 "$vellumix" > "$work/output" 2>&1 || fail "start ended with status $?"
grep -q "Error" "$work/output" && fail "an error was printed"
[[ -f "$work/root/boot/home/config/settings/Vandoral/Vellumix/vellumix_pref" ]] ||
  fail "the preferences were not saved at quit"

# A second start hands its file to the running editor and ends at once.
env "${environment[@]}" timeout --kill-after=10 120 "$vellumix" > "$work/first" 2>&1 &
first=$!
for _ in $(seq 1 600); do
  compgen -G "$work/runtime/vandoral-bus/*" > /dev/null && break
  sleep 0.1
done
cp "$(dirname "$vellumix")/lib/Vellumix_tool_on.tga" "$work/elsewhere/picture.tga"
env "${environment[@]}" timeout --kill-after=10 60 "$vellumix" picture.tga > "$work/output" 2>&1 ||
  fail "second start ended with status $?"
kill -0 "$first" 2>/dev/null || fail "the first Vellumix ended"
kill "$first"; wait "$first" 2>/dev/null
echo "vellumix-start-test: passed"
