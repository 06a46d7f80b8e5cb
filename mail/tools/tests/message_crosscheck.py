#!/usr/bin/env python3
"""Compares the mail client's MIME reader with Python's email package.

A corpus of messages is built with Python's email package (and by hand for
the broken ones). For each message our command-line tool and Python list
the leaf parts in order: text or attachment, content type, charset and the
SHA-256 of the decoded bytes (a text as UTF-8 with LF line ends and no
trailing line ends). Well-formed messages must agree. Messages on which the
reader's own rules differ from Python's, and broken ones, are compared with
the golden file data/message-golden.txt instead.

Usage: message_crosscheck.py PATH-TO-parlec-message [--update-golden]
"""
import base64
import binascii
import email
import email.policy
import hashlib
import os
import quopri
import subprocess
import sys
import tempfile
from email.message import EmailMessage, Message
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hqx_reader import HQX, hqx_decode  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "data", "message-golden.txt")

# Our charset codes for the names Python reports.
CODES = {
    None: "deft", "us-ascii": "usas", "utf-8": "utf8", "iso-8859-1": "iso1",
    "iso-8859-2": "iso2", "iso-8859-15": "is15", "shift_jis": "shjs",
    "iso-2022-jp": "jis ", "koi8-r": "koi8", "windows-1252": "w252",
}

def hqx_encode(name, data):
    """BinHex 4.0 of a data fork (no run-length compression of the bytes but
    the escaped 0x90), as Macintosh mailers attach it."""
    header = bytes([len(name)]) + name + b"\0" + b"TEXTttxt" + b"\0\0"
    header += len(data).to_bytes(4, "big") + (0).to_bytes(4, "big")
    body = header + binascii.crc_hqx(header, 0).to_bytes(2, "big")
    body += data + binascii.crc_hqx(data, 0).to_bytes(2, "big")
    body += binascii.crc_hqx(b"", 0).to_bytes(2, "big")
    escaped = body.replace(b"\x90", b"\x90\x00")
    bits, count, out = 0, 0, bytearray()
    for b in escaped:
        bits = (bits << 8) | b
        count += 8
        while count >= 6:
            count -= 6
            out.append(HQX[(bits >> count) & 0x3F])
    if count:
        out.append(HQX[(bits << (6 - count)) & 0x3F])
    lines = [bytes(out[i:i + 64]) for i in range(0, len(out), 64)]
    return (b"(This file must be converted with BinHex 4.0)\r\n:" + b"\r\n".join(lines) + b":\r\n")


def attach(msg, data, maintype, subtype, filename, cte=None):
    part = MIMEBase(maintype, subtype)
    part.set_payload(data)
    if cte == "base64":
        email.encoders.encode_base64(part)
    elif cte == "quoted-printable":
        email.encoders.encode_quopri(part)
    elif cte == "7bit":
        part["Content-Transfer-Encoding"] = "7bit"
    if filename is not None:
        part.add_header("Content-Disposition", "attachment", filename=filename)
    msg.attach(part)
    return part


def headers(msg, subject="Test"):
    msg["From"] = "Andr\u00e9 Sender <andre@example.org>"
    msg["To"] = "one@example.org, Two <two@example.org>"
    msg["Subject"] = subject
    msg["Date"] = "Mon, 02 Dec 2024 10:00:00 +0100"
    msg["Message-ID"] = "<m%d@example.org>" % id(msg)
    return msg


def text_body():
    return "First line with caf\u00e9\nSecond line\n\nLast line\n"


def well_formed():
    corpus = {}
    for charset in ["us-ascii", "utf-8", "iso-8859-1", "iso-8859-2", "iso-8859-15",
                    "shift_jis", "iso-2022-jp"]:
        text = {"us-ascii": "Plain ascii text\nsecond line\n",
                "iso-8859-2": "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144\n",
                "iso-8859-15": "Prix: 10 \u20ac, \u0153uvre\n",
                "shift_jis": "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\n\u4e8c\u884c\u76ee\n",
                "iso-2022-jp": "\u3053\u3093\u306b\u3061\u306f\n\u4e16\u754c\n"}.get(
                    charset, text_body())
        payload = text.encode(charset)
        for cte in ["8bit", "quoted-printable", "base64"]:
            if charset == "iso-2022-jp" and cte == "8bit":
                cte = "7bit"
            if cte == "base64":
                body = base64.encodebytes(payload)
            elif cte == "quoted-printable":
                body = quopri.encodestring(payload)
            else:
                body = payload
            data = ("From: Andre <andre@example.org>\nTo: one@example.org\n"
                    "Subject: Plain %s %s\nDate: Mon, 02 Dec 2024 10:00:00 +0100\n"
                    "MIME-Version: 1.0\nContent-Type: text/plain; charset=\"%s\"\n"
                    "Content-Transfer-Encoding: %s\n\n" % (charset, cte, charset, cte)).encode()
            corpus["plain-%s-%s" % (charset, cte)] = data + body

    alt = MIMEMultipart("alternative")
    headers(alt, "Alternative")
    alt.attach(MIMEText(text_body(), "plain", "utf-8"))
    alt.attach(MIMEText("<html><body><p>caf\u00e9</p></body></html>\n", "html", "utf-8"))
    corpus["alternative"] = alt.as_bytes()

    mixed = MIMEMultipart("mixed")
    headers(mixed, "=?utf-8?q?Caf=C3=A9?= with pictures")
    inner = MIMEMultipart("alternative")
    inner.attach(MIMEText(text_body(), "plain", "iso-8859-1"))
    related = MIMEMultipart("related")
    related.attach(MIMEText('<html><body><img src="cid:pic1@x"><img src="cid:pic2@x"></body></html>\n',
                            "html", "utf-8"))
    for n in (1, 2):
        image = MIMEImage(bytes(range(256)) * n, "png")
        image["Content-ID"] = "<pic%d@x>" % n
        related.attach(image)
    inner.attach(related)
    mixed.attach(inner)
    attach(mixed, bytes(range(256)) * 3 + b"tail", "application", "octet-stream", "data.bin", "base64")
    attach(mixed, "Quoted caf\u00e9 = text\n".encode("latin-1"), "application", "x-notes",
           "notes with spaces.txt", "quoted-printable")
    attach(mixed, b"seven bit\r\nattachment\r\n", "application", "x-seven", "seven.txt", "7bit")
    corpus["mixed-alternative-related"] = mixed.as_bytes()

    names = MIMEMultipart("mixed")
    headers(names, "Names")
    names.attach(MIMEText("see attachments\n", "plain", "us-ascii"))
    part = attach(names, b"one", "application", "pdf", None, "base64")
    part.add_header("Content-Disposition", "attachment",
                    filename=("utf-8", "", "r\u00e9sum\u00e9 \u00e9t\u00e9.pdf"))
    part = attach(names, b"two", "application", "pdf", None, "base64")
    part["Content-Disposition"] = ("attachment;\r\n filename*0*=utf-8''%C3%A9l%C3%A8ve%20;"
                                   "\r\n filename*1=\"long name.pdf\"")
    part = attach(names, b"three", "application", "pdf", None, "base64")
    part["Content-Disposition"] = 'attachment; filename="=?utf-8?B?w6l0w6kucGRm?="'
    part = attach(names, b"four", "application", "pdf", None, "base64")
    part.set_param("name", "quoted name with spaces.pdf")
    corpus["attachment-names"] = names.as_bytes()

    uu = MIMEMultipart("mixed")
    headers(uu, "Old encodings")
    uu.attach(MIMEText("two old attachments\n", "plain", "us-ascii"))
    data = bytes(range(200))
    encoded = b"begin 644 old.bin\r\n" + b"".join(
        binascii.b2a_uu(data[k:k + 45]).replace(b"\n", b"\r\n") for k in range(0, len(data), 45))
    encoded += b"`\r\nend\r\n"
    part = MIMEBase("application", "octet-stream", name="old.bin")
    part.set_payload(encoded.decode("ascii"))
    part["Content-Transfer-Encoding"] = "x-uuencode"
    uu.attach(part)
    part = MIMEBase("application", "mac-binhex40", name="mac.txt")
    part.set_payload(hqx_encode(b"mac.txt", b"Macintosh text\r" * 20 + b"\x90\x90end").decode("ascii"))
    uu.attach(part)
    corpus["uuencode-binhex"] = uu.as_bytes()

    raw8 = ("From: J\u00fcrgen <j@example.org>\nTo: a@example.org\nSubject: Gr\u00fc\u00dfe \u2013 utf8"
            "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
            "Content-Transfer-Encoding: 8bit\n\nK\u00f6rper\n").encode("utf-8")
    corpus["raw-8bit-utf8-header"] = raw8
    latin = ("From: J\u00fcrgen <j@example.org>\nTo: a@example.org\nSubject: Gr\u00fc\u00dfe latin"
             "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\n"
             "Content-Transfer-Encoding: 8bit\n\nK\u00f6rper\n").encode("latin-1")
    corpus["raw-8bit-latin1-header"] = latin

    base = dict(corpus)
    for name, data in base.items():
        if name.startswith("plain-") and "utf-8" not in name and "iso-8859-1-8bit" not in name:
            continue
        crlf = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        corpus[name + "-crlf"] = crlf
        corpus[name + "-mbox"] = b"From andre@example.org Mon Dec  2 10:00:00 2024\n" + data
    return corpus


# Messages on which the reader's own rules differ from Python's, and broken
# messages: compared with the golden file.
def deviant_and_broken():
    head = b"From: a@example.org\r\nSubject: broken\r\nMIME-Version: 1.0\r\n"
    mixed = head + b'Content-Type: multipart/mixed; boundary="b"\r\n\r\n'
    part = b"--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nhello\r\n"
    corpus = {
        "epilogue": mixed + part + b"--b--\r\n\r\nan epilogue that becomes a part\r\n",
        "no-mime-version-html": b"Subject: s\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n",
        "no-mime-version-multipart": (b"Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                                      + part + b"--b--\r\n"),
        "missing-closing-boundary": mixed + part + b"--b\r\nContent-Type: text/plain\r\n\r\nlast\r\n",
        "boundary-never-present": mixed + b"no delimiter at all\r\nsecond line\r\n",
        "truncated-header": head + b"Content-Type: multipart/mixed; bound",
        "unknown-transfer-encoding": (mixed + b"--b\r\nContent-Type: application/x-y; name=y.bin\r\n"
                                      b"Content-Transfer-Encoding: x-gzip64\r\n\r\nabcd\r\n--b--\r\n"),
        "empty-content-type": mixed + b"--b\r\nContent-Type:\r\n\r\nwhat\r\n" + part + b"--b--\r\n",
        "part-without-empty-line": mixed + b"--b\r\nContent-Type: text/plain\r\nno empty line\r\n"
                                   + part + b"--b--\r\n",
        "uuencode-in-7bit": (mixed + b"--b\r\nContent-Type: application/octet-stream; name=f\r\n"
                             b"Content-Transfer-Encoding: 7bit\r\n\r\nbegin 644 f\r\n#86)C\r\n`\r\nend\r\n"
                             b"--b--\r\n"),
    }
    return corpus


def sha(data):
    return hashlib.sha256(data).hexdigest()


def python_parts(data):
    if data.startswith(b"From "):
        data = data[data.index(b"\n") + 1:]
    msg = email.message_from_bytes(data, policy=email.policy.compat32)
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        ctype = part.get_content_type()
        name = part.get_filename()
        payload = part.get_payload(decode=True) or b""
        if ctype.startswith("text/") and name is None:
            charset = part.get_content_charset()
            codec = {"iso-2022-jp": "iso2022_jp", "shift_jis": "shift_jis"}.get(charset, charset)
            text = payload.decode(codec or "latin-1", "replace").replace("\r\n", "\n").rstrip("\n")
            parts.append(("text", ctype, CODES.get(charset, charset), sha(text.encode("utf-8"))))
        else:
            if ctype == "application/mac-binhex40":
                payload = hqx_decode(payload)[2]
            parts.append(("enclosure", ctype, "0", sha(payload)))
    return parts


def our_reports(tool, paths):
    result = subprocess.run([tool, *paths], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    reports, current = {}, None
    for line in result.stdout.decode("utf-8", "replace").split("\n"):
        words = line.split(" ")
        if words[0] == "message":
            current = line[len("message "):]
            reports[current] = []
        elif words[0] == "part" and current is not None:
            reports[current].append((words[2], words[3], words[4], words[6]))
    return reports


def main():
    tool = sys.argv[1]
    update = "--update-golden" in sys.argv
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        good = well_formed()
        bad = deviant_and_broken()
        paths = {}
        for name, data in list(good.items()) + list(bad.items()):
            path = os.path.join(folder, name + ".eml")
            with open(path, "wb") as f:
                f.write(data)
            paths[name] = path
        reports = our_reports(tool, list(paths.values()))
        for name, data in good.items():
            ours = [tuple(p.replace("\\x20", " ") for p in part) for part in reports.get(paths[name], [])]
            theirs = python_parts(data)
            if ours != theirs:
                failures.append(name)
                print("FAIL %s\n  ours:   %s\n  python: %s" % (name, ours, theirs))
        lines = []
        for name in sorted(bad):
            for part in reports.get(paths[name], []):
                lines.append("%s %s" % (name, " ".join(part)))
            lines.append("%s end" % name)
        text = "\n".join(lines) + "\n"
        if update:
            with open(GOLDEN, "w") as f:
                f.write(text)
        else:
            with open(GOLDEN) as f:
                expected = f.read()
            if expected != text:
                failures.append("golden")
                print("FAIL golden file differs:\n" + text)
    print("%d well-formed messages, %d against the golden file, %d failures"
          % (len(good), len(bad), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
