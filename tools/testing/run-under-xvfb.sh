#!/usr/bin/env bash
# Runs a test program on a virtual X server (and so on the SDL2 display):
#   run-under-xvfb.sh WORKDIR PROGRAM [ARGUMENTS...]
# Exits with the program's status, or 77 (skipped) when Xvfb cannot start.
set -uo pipefail
work=${1:?usage: run-under-xvfb.sh WORKDIR PROGRAM [ARGUMENTS...]}
shift
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/xvfb-session.sh"
prepare_session "${1##*/}" Xvfb
start_xvfb "${1##*/}" "$work"
VANDORAL_DISPLAY=sdl "$@"
