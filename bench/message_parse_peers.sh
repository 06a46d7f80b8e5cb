#!/bin/sh
# Runs the MIME reader's benchmarks and its two peers on one mbox and prints
# the rates and the ratios (ours over the peer's rate: above 1 is faster).
#
# The headline is the in-memory walk: like GMime's and Python's parsers it
# reads every message from memory and visits every part, writing nothing.
# The full import of message files is printed apart, as our own figure: it
# also writes each message to a file with its header attributes and parse
# cache, work the peers do not do, so its ratio to them is not a like-for-
# like comparison.
#
#   message_parse_peers.sh BUILD-DIR MBOX
#
# BUILD-DIR is a Release build tree with the benchmarks; MBOX comes from
# mail/tools/gen_mbox.py.
set -eu
build=$1
mbox=$2
here=$(dirname "$0")
gmime=$("$build/bin/gmime_mbox_parse" "$mbox" 3)
echo "$gmime"
python=$(python3 "$here/python_email_mbox.py" "$mbox")
echo "$python"
ours=$(PARLEC_BENCH_MBOX="$mbox" "$build/bin/MessageParseBench" --benchmark_filter='BM_WalkInMemory|BM_ParseFiles' \
  --benchmark_format=csv 2>/dev/null | grep '^"BM_')
echo "$ours"
rate() { echo "$ours" | grep "$1" | awk -F, '{ printf "%.1f", $6 / 1e6 }'; }
walk=$(rate BM_WalkInMemory)
files=$(rate BM_ParseFiles)
g=$(echo "$gmime" | awk '{ print $NF }')
p=$(echo "$python" | awk '{ print $NF }')
echo "headline, parse in memory (same work as the peers):"
echo "  walk in memory: $walk MB/s = $(echo "$walk / $g" | bc -l | cut -c1-5) x GMime, $(echo "$walk / $p" | bc -l | cut -c1-5) x Python"
echo "full import (also writes files, attributes and caches; no peer does):"
echo "  message files:  $files MB/s"
