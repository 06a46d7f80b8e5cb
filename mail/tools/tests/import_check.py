#!/usr/bin/env python3
"""Checks the import tool against Python's mailbox module.

Builds an mbox of threaded messages (replies by In-Reply-To, by References
only, to messages not in the mailbox; LF line ends, ">From " lines, a last
line without its end), imports it with parlec-import into a scratch root and
checks: one message file per message and a summary file; every message new;
per message (found by its Message-ID) the subject and the SHA-256 of the
body with CR LF line ends as Python reads them; and the threading of the
folder: every message placed once, each reply one level below the message it
answers.

Usage: import_check.py PATH-TO-parlec-import [COUNT]
       import_check.py PATH-TO-parlec-import --mbox FILE --map FILE
The second form checks a mailbox made by mail/tools/gen_mbox.py with its
thread map.
"""
import email
import email.policy
import hashlib
import mailbox
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    if not ok:
        FAILURES.append(what)
        print("FAIL %s %s" % (what, detail))


def build(path, count):
    """An mbox of count messages and its thread map {id: parent id or ''}."""
    rng = random.Random(5)
    parents = {}
    refs = {}
    ids = []
    with open(path, "wb") as out:
        for n in range(count):
            mid = "n%d.%d@check.example" % (n, rng.randrange(10 ** 6))
            parent = ""
            headers = ["From: Someone <s%d@example.org>" % n, "Subject: Topic %d about things" % (n % 37),
                       "Date: Mon, 1 Jan 2024 00:%02d:%02d +0000" % (n // 60 % 60, n % 60),
                       "Message-ID: <%s>" % mid]
            chain = []
            kind = rng.random()
            if ids and kind < 0.6:
                parent = rng.choice(ids[-50:])
                chain = refs[parent] + [parent]
                if rng.random() < 0.8:
                    headers.append("In-Reply-To: <%s>" % parent)
                headers.append("References: " + " ".join("<%s>" % r for r in chain[-8:]))
            elif kind < 0.65:
                headers.append("In-Reply-To: <gone%d@elsewhere>" % n)
                headers.append("References: <gone%d@elsewhere>" % n)
            parents[mid] = parent
            refs[mid] = chain
            ids.append(mid)
            body = "Line one of %d.\n>From an old quote\n\nLast line %d.\n" % (n, n)
            out.write(("From s%d@example.org Mon Jan  1 00:00:00 2024\n" % n).encode())
            out.write(("\n".join(headers) + "\n\n" + body + "\n").encode())
        out.write(b"From last@example.org Mon Jan  1 00:00:00 2024\nSubject: no end\n"
                  b"Message-ID: <last@check.example>\n\nno line end")
    parents["last@check.example"] = ""
    return parents


def body_hash(data):
    text = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return hashlib.sha256(text.rstrip(b"\r\n")).hexdigest()


def main(work):
    tool = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "--mbox":
        mbox_path, map_path = sys.argv[3], sys.argv[5]
        parents = {}
        with open(map_path) as f:
            for line in f:
                mid, _, parent = line.rstrip("\n").partition("\t")
                parents[mid.strip("<>")] = parent.strip("<>")
    else:
        count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
        mbox_path = os.path.join(work, "check.mbox")
        parents = build(mbox_path, count)
    root = os.path.join(work, "root")
    threads = os.path.join(work, "threads.tsv")
    result = subprocess.run([tool, "--threads", threads, root, mbox_path, "Imported"],
                            capture_output=True, text=True)
    print(result.stdout.strip().splitlines()[-2:] if result.stdout else result.stderr)
    check("tool ran", result.returncode == 0, result.stderr[-500:])
    # Finishing new messages is no error: nothing says so.
    noise = [line for line in (result.stdout + result.stderr).splitlines() if "error" in line or "erreur" in line]
    check("no error lines", not noise, "\n".join(noise[:6]))
    folder = os.path.join(root, "boot/home/mail/Imported")
    names = [n for n in os.listdir(folder) if n != "Parlec.cache"]
    check("one file per message", len(names) == len(parents), "%d files, %d messages" % (len(names), len(parents)))
    check("summary file", os.path.exists(os.path.join(folder, "Parlec.cache")))
    summary = re.search(r"summary records (\d+), new (\d+)", result.stdout or "")
    check("every message new", summary is not None and summary.group(1) == summary.group(2) == str(len(parents)),
          summary.group(0) if summary else "")

    theirs = {}
    for message in mailbox.mbox(mbox_path):
        mid = (message["Message-ID"] or "").strip().strip("<>")
        payload = message.as_bytes(policy=email.policy.compat32)
        theirs[mid] = (message["Subject"], payload.split(b"\n\n", 1)[1] if b"\n\n" in payload else b"")
    sample = sorted(names)
    if len(sample) > 2000:
        sample = random.Random(1).sample(sample, 2000)
    matched = 0
    for name in sample:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        ours = email.message_from_bytes(data, policy=email.policy.compat32)
        mid = (ours["Message-ID"] or "").strip().strip("<>")
        if mid not in theirs:
            check("Message-ID %s known" % mid, False)
            continue
        subject, body = theirs[mid]
        check("subject of %s" % mid, ours["Subject"] == subject, "%r / %r" % (ours["Subject"], subject))
        our_body = data.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in data else b""
        check("body of %s" % mid, body_hash(our_body) == body_hash(body))
        matched += 1
    print("checked %d messages against Python's mailbox" % matched)

    placed = {}
    with open(threads) as f:
        for line in f:
            level, mid, above = line.rstrip("\n").split("\t")
            check("placed once %s" % mid, mid not in placed)
            placed[mid] = above
    check("every message threaded", len(placed) == len(parents), "%d / %d" % (len(placed), len(parents)))
    wrong = [m for m, p in parents.items() if placed.get(m) != p]
    check("each reply below the message it answers", not wrong, "%d wrong, e.g. %s" % (len(wrong), wrong[:3]))
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("import check passed")
    return 0


def run():
    # The work folder (mbox, root, thread list) goes when the check ends.
    work = tempfile.mkdtemp(prefix="import-check-")
    try:
        return main(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run())
