#!/usr/bin/env python3
"""Feeds generated articles to the test INN server from 127.0.0.2 by
streaming (CHECK/TAKETHIS): nntp_feed.py PORT GROUP COUNT [DAYS_OLD [FIRST]]
gives COUNT articles numbered from FIRST (default 1) to GROUP, dated
DAYS_OLD days ago (default 0). Exits 0 when every article was taken."""
import email.utils
import socket
import sys
import time

port, group, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
days = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
first = int(sys.argv[5]) if len(sys.argv) > 5 else 1
date = email.utils.formatdate(time.time() - days * 86400)

s = socket.socket()
s.bind(("127.0.0.2", 0))
s.connect(("127.0.0.1", port))
f = s.makefile("rwb")
greeting = f.readline()
if not greeting.startswith(b"200"):
    sys.exit("feed: " + greeting.decode(errors="replace"))
f.write(b"MODE STREAM\r\n")
f.flush()
if not f.readline().startswith(b"203"):
    sys.exit("feed: no streaming")

sent = 0
batch = []
def drain(n):
    bad = 0
    for _ in range(n):
        line = f.readline()
        if not line.startswith(b"239"):
            bad += 1
            sys.stderr.write("feed: " + line.decode(errors="replace"))
    return bad

failures = 0
pending = 0
for i in range(first, first + count):
    mid = "<%s.%d@feed.localdomain>" % (group, i)
    text = ("Path: feeder\r\nFrom: feeder%d@example.org\r\nNewsgroups: %s\r\n"
            "Subject: article %d of %s\r\nDate: %s\r\nMessage-ID: %s\r\n\r\n"
            "Body of article %d.\r\n..a line that began with a dot\r\n"
            % (i, group, i, group, date, mid, i))
    f.write(("TAKETHIS %s\r\n" % mid).encode() + text.encode() + b".\r\n")
    pending += 1
    if pending >= 200:
        f.flush()
        failures += drain(pending)
        pending = 0
f.flush()
failures += drain(pending)
f.write(b"QUIT\r\n")
f.flush()
sys.exit(1 if failures else 0)
