#!/usr/bin/env python3
"""Reads the wire copies of the mail client's MIME writer with Python's
email package.

A table of messages is composed through parlec-compose (text only; text with
an enclosure of each encoding; an enclosure alone; non-ASCII subjects, names
and file names; long To and Cc lists; address-book groups; a news article;
an automatic reply, a forward with attachments, a redirect and a return
receipt). Each wire copy is read back, after the dots that the SMTP
transparency rule doubled are undone, with the default policy: every header
value must decode to what was stored, the structure must be as composed,
each text part must decode to its text (line ends aside), each attachment
to the original bytes and name, and no Bcc line may appear.

Usage: writer_crosscheck.py PATH-TO-parlec-compose
"""
import base64
import email
import email.policy
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hqx_reader import hqx_decode  # noqa: E402

TOOL = sys.argv[1]
failures = []


def check(condition, case, what):
    if not condition:
        failures.append("%s: %s" % (case, what))


def esc(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def line(*fields):
    return "\t".join(esc(str(f)) for f in fields) + "\n"


def unstuff(data):
    lines = data.split(b"\r\n")
    return b"\r\n".join(l[1:] if l.startswith(b"..") else l for l in lines)


BIN = bytes(range(256)) * 3 + b"\r\n.dot line\n.." + bytes([0x90, 0x90, 0x90, 0x41])
NAMES = {"ba64": "photo.jpg", "uuen": "r\u00e9sum\u00e9 \u00fcn\u00efcode.pdf",
         "bhqx": "mac file.bin", "coqp": "notes \"quoted\".txt"}


class Case:
    def __init__(self, name):
        self.name = name
        self.commands = ["new\n"]
        self.subject = None
        self.sender = None          # (display name, address)
        self.to = []
        self.cc = []
        self.texts = []             # expected text parts
        self.attachments = []       # (name, bytes, binhex)
        self.headers = {}           # other headers expected verbatim

    def add(self, *fields):
        self.commands.append(line(*fields))
        return self


def compose(cases, work):
    script = [line("account", "Home", "own@example.org", "", "Ann Owner")]
    for i, case in enumerate(cases):
        for c in case.setup if hasattr(case, "setup") else []:
            script.append(c)
        script.extend(case.commands)
        script.append(line("write", os.path.join(work, "m%d.eml" % i)))
    env = dict(os.environ, VANDORAL_ROOT=os.path.join(work, "root"))
    result = subprocess.run([TOOL], input="".join(script).encode(), env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        sys.exit("parlec-compose failed: %s" % result.stderr.decode(errors="replace"))


def plain(text):
    return text.replace("\r\n", "\n").rstrip("\n")


def message_part_bytes(data, boundary, name):
    """The raw body of the message/rfc822 part named name."""
    delimiter = b"\r\n--" + boundary.encode()
    for chunk in data.split(delimiter)[1:]:
        head, _, body = chunk.partition(b"\r\n\r\n")
        if b"message/rfc822" in head and name.encode() in head:
            return body
    return None


def read_parts(msg):
    if msg.is_multipart():
        check(msg.get_content_type() == "multipart/mixed", "structure", msg.get_content_type())
        return list(msg.iter_parts())
    return [msg]


def verify(case, data):
    check(b"\r\n.\r\n" not in data, case.name, "a line holds a single dot")
    data = unstuff(data)
    check(b"\nBcc:" not in data and not data.startswith(b"Bcc:"), case.name, "Bcc line written")
    msg = email.message_from_bytes(data, policy=email.policy.default)
    check(not msg.defects, case.name, "defects %s" % msg.defects)
    if case.subject is not None:
        check(str(msg["Subject"]) == case.subject, case.name,
              "subject %r != %r" % (str(msg["Subject"]), case.subject))
    if case.sender is not None:
        addresses = msg["From"].addresses
        check(len(addresses) == 1 and addresses[0].display_name == case.sender[0] and
              addresses[0].addr_spec == case.sender[1], case.name, "From %r" % str(msg["From"]))
    for header, expected in (("To", case.to), ("Cc", case.cc)):
        got = [a.addr_spec for a in msg[header].addresses] if msg[header] else []
        check(sorted(got) == sorted(expected), case.name, "%s %r != %r" % (header, got, expected))
    for header, value in case.headers.items():
        check(str(msg[header]) == value, case.name, "%s %r != %r" % (header, msg[header], value))
    parts = read_parts(msg)
    texts = [p for p in parts if p.get_content_maintype() == "text" and p.get_filename() is None]
    others = [p for p in parts if p not in texts]
    check(len(texts) == len(case.texts), case.name,
          "%d text parts, %d expected" % (len(texts), len(case.texts)))
    for part, expected in zip(texts, case.texts):
        got = plain(part.get_content())
        if callable(expected):
            check(expected(got), case.name, "text %r" % got[:200])
        else:
            check(got == plain(expected), case.name, "text %r != %r" % (got[:200], expected[:200]))
    check(len(others) == len(case.attachments), case.name,
          "%d attachments, %d expected" % (len(others), len(case.attachments)))
    for part, (name, content, binhex) in zip(others, case.attachments):
        if binhex:
            check(part.get_content_type() == "application/mac-binhex40", case.name, "binhex type")
            check(part.get_filename() == name + ".hqx", case.name, "name %r" % part.get_filename())
            stored, _, fork = hqx_decode(part.get_payload(decode=True))
            check(fork == content, case.name, "binhex data fork differs")
            continue
        check(part.get_filename() == name, case.name,
              "name %r != %r" % (part.get_filename(), name))
        if part.get_content_type() == "message/rfc822":
            # A message travels as it is (RFC 2046 allows 7bit, 8bit or
            # binary only); its bytes are those between the part's empty
            # line and the line end of the next delimiter.
            check(str(part["Content-Transfer-Encoding"]).lower() in ("7bit", "8bit", "binary"),
                  case.name, "message part in %s" % part["Content-Transfer-Encoding"])
            got = message_part_bytes(data, msg.get_boundary(), name)
        else:
            got = part.get_payload(decode=True)
        check(got == content, case.name, "attachment %s differs (%d bytes, %d expected)"
              % (name, len(got or b""), len(content)))


def table(work):
    cases = []
    c = Case("text only")
    c.add("subject", "Plain hello").add("from", "Ann Owner <own@example.org>")
    c.add("to", "bob@example.org").add("bcc", "hidden@example.org").add("charset", "iso1")
    c.add("when", 1000000000).add("text", "Hello Bob,\n.starts with a dot\nCaf\u00e9 time\n")
    c.subject, c.sender, c.to = "Plain hello", ("Ann Owner", "own@example.org"), ["bob@example.org"]
    c.texts = ["Hello Bob,\n.starts with a dot\nCaf\u00e9 time\n"]
    cases.append(c)

    for code, name in NAMES.items():
        c = Case("enclosure " + code)
        path = "/boot/home/files/" + name
        c.add("file", path, os.path.join(work, "bin")).add("subject", "With " + code)
        c.add("to", "bob@example.org").add("charset", "utf8").add("encoding", code)
        c.add("text", "See the file \u2713\n").add("attach", path)
        c.subject, c.to, c.texts = "With " + code, ["bob@example.org"], ["See the file \u2713\n"]
        c.attachments = [(name, BIN, code == "bhqx")]
        cases.append(c)

    c = Case("enclosure alone")
    c.add("file", "/boot/home/files/alone.dat", os.path.join(work, "bin"))
    c.add("subject", "Only a file").add("to", "bob@example.org").add("attach", "/boot/home/files/alone.dat")
    c.subject, c.to, c.attachments = "Only a file", ["bob@example.org"], [("alone.dat", BIN, False)]
    cases.append(c)

    c = Case("two enclosures")
    c.add("file", "/boot/home/files/a.bin", os.path.join(work, "bin"))
    c.add("file", "/boot/home/files/b.bin", os.path.join(work, "small"))
    c.add("to", "bob@example.org").add("text", "two\n")
    c.add("attach", "/boot/home/files/a.bin").add("attach", "/boot/home/files/b.bin")
    c.to, c.texts = ["bob@example.org"], ["two\n"]
    c.attachments = [("a.bin", BIN, False), ("b.bin", b"small\n", False)]
    cases.append(c)

    subject = "\u00c9t\u00e9 " * 30 + "fin"
    c = Case("non-ASCII subject and names")
    c.add("subject", subject).add("from", "J\u00f6rg Sch\u00e4fer, Jr. <jorg@example.org>")
    c.add("reply_to", "\u65e5\u672c <nihon@example.jp>").add("organization", "Soci\u00e9t\u00e9 \u00e0 voir")
    c.add("to", "bob@example.org").add("charset", "iso1").add("text", "\u00e9\u00e8\n")
    c.subject, c.sender, c.to = subject, ("J\u00f6rg Sch\u00e4fer, Jr.", "jorg@example.org"), ["bob@example.org"]
    c.headers = {"Organization": "Soci\u00e9t\u00e9 \u00e0 voir"}
    c.texts = ["\u00e9\u00e8\n"]
    cases.append(c)

    c = Case("Japanese")
    c.add("subject", "\u65e5\u672c\u8a9e\u306e\u4ef6\u540d").add("to", "bob@example.org")
    c.add("charset", "jis ").add("text", "\u3053\u3093\u306b\u3061\u306f\n\u4e16\u754c\n")
    c.subject, c.to = "\u65e5\u672c\u8a9e\u306e\u4ef6\u540d", ["bob@example.org"]
    c.texts = ["\u3053\u3093\u306b\u3061\u306f\n\u4e16\u754c\n"]
    cases.append(c)

    to = ["person%02d@example.org" % i for i in range(12)]
    cc = ["copy%02d@example.net" % i for i in range(9)]
    c = Case("long lists")
    c.add("to", ", ".join(to)).add("cc", ",".join(cc)).add("text", "many\n")
    c.to, c.cc, c.texts = to, cc, ["many\n"]
    cases.append(c)

    c = Case("groups")
    c.add("to", "direct@example.org").add("group_to", "Friends").add("group_cc", "Work,Friends")
    c.add("text", "hello group\n")
    c.setup = [line("person", "/boot/home/people/ann", "ann@example.org", "Friends"),
               line("person", "/boot/home/people/bob", "bob@example.org", "Work,Friends"),
               line("person", "/boot/home/people/cy", "cy@example.org", "Work")]
    c.to = ["direct@example.org", "ann@example.org", "bob@example.org"]
    c.cc = ["bob@example.org", "cy@example.org", "ann@example.org", "bob@example.org"]
    c.texts = ["hello group\n"]
    cases.append(c)

    c = Case("news article")
    c.add("news").add("newsgroup", "comp.test").add("subject", "Posting").add("from", "own@example.org")
    c.add("in_reply_to", "<x@y>").add("message_id", "<1@example.org>").add("text", "article\n")
    c.subject, c.texts = "Posting", ["article\n"]
    c.headers = {"Newsgroups": "comp.test", "UserAgent": "Fornaxil/1.0", "In-Reply-To": "None",
                 "Message-ID": "<1@example.org>"}
    cases.append(c)

    source = (b"From: Bob <bob@example.org>\r\nTo: own@example.org, carol@example.org\r\n"
              b"Subject: Plans\r\nMime-Version: 1.0\r\n"
              b"Content-Type: multipart/mixed; boundary=\"s\"\r\n\r\n"
              b"--s\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nMeet at noon\r\n"
              b"--s\r\nContent-Type: application/octet-stream; name=\"map.bin\"\r\n"
              b"Content-Transfer-Encoding: base64\r\n\r\n" +
              base64.encodebytes(BIN).replace(b"\n", b"\r\n") +
              b"--s\r\nContent-Type: text/plain; name=\"list.txt\"\r\n"
              b"Content-Disposition: attachment; filename=\"list.txt\"\r\n\r\nbread\r\nmilk\r\n"
              b"--s--\r\n")
    with open(os.path.join(work, "source.eml"), "wb") as f:
        f.write(source)
    derived = [line("source", "Plans", os.path.join(work, "source.eml"))]

    c = Case("reply")
    c.setup = derived
    c.commands = ["new\n", line("reply", "Plans")]
    c.subject, c.sender = "Re: Plans", ("", "own@example.org")
    c.to = ["carol@example.org", "bob@example.org"]
    c.headers = {"Auto-Submitted": "auto-replied"}
    c.texts = [lambda t: ">Meet at noon" in t]
    cases.append(c)

    c = Case("forward")
    c.commands = ["new\n", line("forward", "Plans", "dan@example.org", "eve@example.org")]
    c.subject, c.to, c.cc = "Fwd: Plans", ["dan@example.org"], ["eve@example.org"]
    c.texts = [lambda t: "Meet at noon" in t]
    # A text attachment is saved with LF line ends; the line end before the
    # boundary belongs to the boundary.
    c.attachments = [("map.bin", BIN, False), ("list.txt", b"bread\nmilk", False)]
    cases.append(c)

    c = Case("redirect")
    c.commands = ["new\n", line("redirect", "Plans", "dan@example.org")]
    c.subject, c.to = "Plans", ["dan@example.org"]
    c.attachments = [("Plans", source, False)]
    c.texts = [""]
    cases.append(c)

    c = Case("receipt")
    c.commands = ["new\n", line("receipt", "Plans")]
    c.subject, c.sender = "Return Receipt - Plans", ("", "own@example.org")
    # The wire copy wraps the text at the line length.
    c.texts = [lambda t: t.startswith("The message you sent on ") and
               "regarding \"Plans\" has been displayed by Ann Owner From: Bob <bob@example.org>"
               in " ".join(t.split())]
    cases.append(c)
    return cases


def main():
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "bin"), "wb") as f:
            f.write(BIN)
        with open(os.path.join(work, "small"), "wb") as f:
            f.write(b"small\n")
        cases = table(work)
        compose(cases, work)
        for i, case in enumerate(cases):
            with open(os.path.join(work, "m%d.eml" % i), "rb") as f:
                verify(case, f.read())
    for failure in failures:
        print("FAIL", failure)
    print("%d messages, %d failures" % (len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
