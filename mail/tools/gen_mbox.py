#!/usr/bin/env python3
"""Writes a large mbox of ordinary messages for the mail benchmarks.

The messages are what a mailbox mostly holds: plain texts, text and HTML
alternatives, and mixed messages with a small attachment (base64 or
quoted-printable), with ISO-8859-1 and UTF-8 texts and some encoded subject
words. About 60 % are replies, threaded up to 8 levels deep; one reply in
ten carries only References (no In-Reply-To).

    gen_mbox.py OUT.mbox [--size BYTES | --count N] [--maildir DIR]
                [--thread-map FILE] [--seed N]

--size stops once the mbox holds that many bytes (default 1.2 GB); --count
writes exactly N messages instead. --maildir also writes each message as a
file in DIR/cur (with DIR/new and DIR/tmp), the same bytes without the
"From " line. --thread-map writes one line per message: its Message-ID, a
tab, and the Message-ID of the message it answers (empty for a thread's
first message). Nothing in the build or the tests runs this script.
"""
import argparse
import base64
import os
import quopri
import random
import sys
import time

WORDS = tuple(("the of and to in is that for it as was with be by on not he this are or his from at "
         "which but have an they you were her she there been one all we their has would when "
         "what more if no out so said can who them some could into its time only new other "
         "report figures meeting draft budget schedule review project release server backup "
         "invoice holiday weather train station garden kitchen library museum concert").split())
LATIN = ("café", "déjà", "naïve", "façade", "Müller", "Größe", "señor", "crème")
NAMES = ["Alice Martin", "Bruno Keller", "Chloé Durand", "Dmitri Ivanov", "Eva Novak",
         "Farid Haddad", "Grete Hansen", "Hiro Tanaka", "Inès Moreau", "Jan Kowalski"]


def words(rng, count, latin=False):
    out = []
    for _ in range(count):
        if latin and rng.random() < 0.03:
            out.append(rng.choice(LATIN))
        else:
            out.append(rng.choice(WORDS))
    return out


def paragraph_text(rng, size, latin=False):
    """Lines of at most 72 columns, about size bytes, paragraphs apart."""
    pool = WORDS + (LATIN if latin else ())
    chosen = rng.choices(pool, k=size // 5 + 8)
    lines, total, line, width = [], 0, [], 0
    for w in chosen:
        if total >= size:
            break
        if width + len(w) > 72:
            lines.append(" ".join(line))
            total += width
            line, width = [], 0
            if rng.random() < 0.12:
                lines.append("")
        line.append(w)
        width += len(w) + 1
    if line:
        lines.append(" ".join(line))
    return "\n".join(lines)


def address(rng, index):
    name = NAMES[index % len(NAMES)]
    local = name.split()[0].lower().replace("é", "e").replace("è", "e")
    return name, "%s%d@example.org" % (local, index % 97)


def encoded_word(text):
    return "=?UTF-8?B?%s?=" % base64.b64encode(text.encode("utf-8")).decode("ascii")


def header_value(text):
    """A header value in ASCII: non-ASCII texts as one encoded word."""
    try:
        text.encode("ascii")
        return text
    except UnicodeEncodeError:
        return encoded_word(text)


def crlf_free(text):
    return text.replace("\r\n", "\n")


def make_message(rng, n, when, parent, references_only):
    """The message's bytes (LF line ends, no From_ line) and its Message-ID."""
    message_id = "<%d.%x@gen.example.org>" % (n, rng.getrandbits(32))
    latin = rng.random() < 0.3
    charset = "iso-8859-1" if latin and rng.random() < 0.5 else "utf-8"
    name, mail = address(rng, rng.randrange(1000))
    to_name, to_mail = address(rng, rng.randrange(1000))
    if parent is not None:
        subject = "Re: " + parent["subject"]
    else:
        subject = " ".join(words(rng, rng.randint(3, 8), latin)).capitalize()
    headers = [
        "From: %s <%s>" % (header_value(name), mail),
        "To: %s <%s>" % (header_value(to_name), to_mail),
        "Subject: %s" % header_value(subject),
        "Date: %s" % time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(when)),
        "Message-ID: %s" % message_id,
    ]
    if parent is not None:
        refs = parent["references"] + [parent["id"]]
        if not references_only:
            headers.append("In-Reply-To: %s" % parent["id"])
        headers.append("References: %s" % "\n ".join(refs[-10:]))
    else:
        refs = []
    headers.append("MIME-Version: 1.0")

    text = paragraph_text(rng, rng.choice((600, 1200, 2000, 3500)), latin)
    kind = rng.random()

    def text_part(content, subtype="plain"):
        data = content.encode(charset, "replace")
        if charset == "utf-8" or rng.random() < 0.5:
            return ("Content-Type: text/%s; charset=%s\nContent-Transfer-Encoding: 8bit\n\n"
                    % (subtype, charset)).encode("ascii") + data
        encoded = crlf_free(quopri.encodestring(data).decode("ascii")).encode("ascii")
        return ("Content-Type: text/%s; charset=%s\nContent-Transfer-Encoding: quoted-printable\n\n"
                % (subtype, charset)).encode("ascii") + encoded

    boundary = "=_gen_%d_%x" % (n, rng.getrandbits(24))
    if kind < 0.5:
        body = text_part(text)
    elif kind < 0.8:
        html = "<html><body>\n<p>" + text.replace("\n\n", "</p>\n<p>") + "</p>\n</body></html>"
        body = ("Content-Type: multipart/alternative; boundary=\"%s\"\n\n" % boundary).encode("ascii")
        body += b"This is a multi-part message in MIME format.\n"
        for part in (text_part(text), text_part(html, "html")):
            body += ("\n--%s\n" % boundary).encode("ascii") + part + b"\n"
        body += ("--%s--\n" % boundary).encode("ascii")
    else:
        size = rng.choice((700, 2000, 5000, 9000))
        blob = rng.randbytes(size)
        lines = base64.encodebytes(blob).decode("ascii")
        filename = "%s-%d.%s" % (rng.choice(WORDS), n, rng.choice(("pdf", "png", "zip")))
        attachment = ("Content-Type: application/octet-stream; name=\"%s\"\n"
                      "Content-Transfer-Encoding: base64\n"
                      "Content-Disposition: attachment; filename=\"%s\"\n\n%s"
                      % (filename, filename, lines)).encode("ascii")
        body = ("Content-Type: multipart/mixed; boundary=\"%s\"\n\n" % boundary).encode("ascii")
        for part in (text_part(text), attachment):
            body += ("--%s\n" % boundary).encode("ascii") + part + b"\n"
        body += ("--%s--\n" % boundary).encode("ascii")
    header = ("\n".join(headers) + "\n").encode("ascii")
    record = {"id": message_id, "subject": subject, "references": refs,
              "depth": 0 if parent is None else parent["depth"] + 1}
    return header + body, record


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mbox")
    parser.add_argument("--size", type=float, default=1.2e9)
    parser.add_argument("--count", type=int, default=0)
    parser.add_argument("--maildir")
    parser.add_argument("--thread-map")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    if args.maildir:
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(args.maildir, sub), exist_ok=True)
    thread_map = open(args.thread_map, "w") if args.thread_map else None
    records = []
    written = 0
    when = 1700000000
    with open(args.mbox, "wb") as out:
        n = 0
        while (args.count and n < args.count) or (not args.count and written < args.size):
            when += rng.randint(30, 900)
            parent = None
            if records and rng.random() < 0.6:
                # A reply to one of the recent messages, no deeper than 8.
                for _ in range(4):
                    candidate = records[rng.randrange(max(0, len(records) - 2000), len(records))]
                    if candidate["depth"] < 8:
                        parent = candidate
                        break
            references_only = parent is not None and rng.random() < 0.1
            data, record = make_message(rng, n, when, parent, references_only)
            records.append(record)
            if len(records) > 4000:
                del records[:2000]
            stamp = time.strftime("%a %b %d %H:%M:%S %Y", time.gmtime(when))
            chunk = b"From generator@example.org " + stamp.encode("ascii") + b"\n" + data + b"\n"
            out.write(chunk)
            written += len(chunk)
            if args.maildir:
                name = "%d.%06d.gen:2,S" % (when, n)
                with open(os.path.join(args.maildir, "cur", name), "wb") as f:
                    f.write(data)
            if thread_map:
                thread_map.write("%s\t%s\n" % (record["id"], parent["id"] if parent else ""))
            n += 1
    if thread_map:
        thread_map.close()
    print("%d messages, %d bytes" % (n, written), file=sys.stderr)


if __name__ == "__main__":
    main()
