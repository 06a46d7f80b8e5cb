#!/usr/bin/env python3
"""Python's email package over an mbox, the slow reference of the mail
client's MIME reader: mailbox.mbox reads each message's bytes and
BytesParser parses them; every part is walked. Prints the message and part
counts and the rate in MB/s of message bytes.

    python_email_mbox.py MBOX
"""
import mailbox
import sys
import time
from email import policy
from email.parser import BytesParser


def main():
    box = mailbox.mbox(sys.argv[1], create=False)
    parser = BytesParser(policy=policy.compat32)
    messages = parts = size = 0
    start = time.perf_counter()
    for key in box.iterkeys():
        data = box.get_bytes(key)
        size += len(data)
        message = parser.parsebytes(data)
        messages += 1
        for part in message.walk():
            parts += 1
            if not part.is_multipart():
                part.get_payload(decode=False)
    seconds = time.perf_counter() - start
    print("python messages %d parts %d MBps %.1f" % (messages, parts, size / seconds / 1e6))


if __name__ == "__main__":
    main()
