#!/usr/bin/env python3
"""Compares the mail text layer's codecs with Python's standard library and
Debian's hexbin: each side decodes what the other encoded.

Usage: crosscheck.py PATH-TO-mailtext-tool [GROUP...]

Without a group every check runs; CTest runs each group as a test of its own
so that they run side by side.
"""
import base64
import binascii
import email.header
import email.utils
import os
import quopri
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hqx_reader import HQX, hqx_decode  # noqa: E402

TOOL = None
FAILURES = []
PASSED = 0

SAMPLES = [
    b"",
    b"plain ascii text",
    "caf\u00e9 cr\u00e8me br\u00fbl\u00e9e = 100% _under_score_\tand tab".encode(),
    ("line one\nline two with a longer tail " * 6 + "\n").encode(),
    bytes(range(256)) * 3,
    b"\x90\x90\x90\x90abc\x00\x00\x00\x00\x00",
    "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8".encode(),
]


def tool(*args, data=b"", env=None):
    # File arguments are real paths: the virtual root is the real "/".
    env = dict(env or os.environ, VANDORAL_ROOT="/")
    result = subprocess.run([TOOL, *args], input=data, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, timeout=60)
    return result.returncode, result.stdout


def check(name, ok, detail=""):
    global PASSED
    if ok:
        PASSED += 1
    else:
        FAILURES.append(name)
        print("FAIL: %s %s" % (name, detail))


def check_quoted_printable():
    for i, sample in enumerate(SAMPLES):
        _, ours = tool("encode-qp", data=sample)
        check("qp ours->quopri %d" % i, quopri.decodestring(ours) == sample)
        theirs = quopri.encodestring(sample)
        _, back = tool("decode-qp", data=theirs)
        check("qp quopri->ours %d" % i, back == sample, repr(back[:60]))
    # Broken quoted-printable gives a defined result and no crash.
    for broken in [b"=", b"=4", b"=ZZ", b"a=\r", b"=\r\n=", b"==41"]:
        code, _ = tool("decode-qp", data=broken)
        check("qp broken %r" % broken, code == 0)


def check_base64(folder):
    for i, sample in enumerate(SAMPLES):
        _, ours = tool("encode-b64", data=sample)
        check("b64 buffer %d" % i, ours == base64.b64encode(sample))
        _, back = tool("decode-b64", data=base64.encodebytes(sample))
        check("b64 decode %d" % i, back == sample)
        if not sample:
            continue
        path = os.path.join(folder, "b64-%d" % i)
        with open(path, "wb") as f:
            f.write(sample)
        _, lines = tool("encode-b64-file", path)
        check("b64 file lines %d" % i, lines == base64.encodebytes(sample))
        encoded = base64.encodebytes(sample).rstrip(b"\n")  # last line without LF
        with open(path + ".txt", "wb") as f:
            f.write(encoded.replace(b"\n", b"\r\n"))
        code, _ = tool("decode-b64-file", path + ".txt", path + ".out")
        with open(path + ".out", "rb") as f:
            check("b64 file decode %d" % i, code == 0 and f.read() == sample)
    for bad in [b"!!!!", b"YQ", b"Y===", b"\xff\xfe", b"YWJj" * 3 + b"="]:
        code, _ = tool("decode-b64", data=bad)
        check("b64 bad %r" % bad, code == 0)


def check_uu(folder):
    for i, sample in enumerate(SAMPLES):
        path = os.path.join(folder, "uu-%d" % i)
        with open(path, "wb") as f:
            f.write(sample)
        _, ours = tool("uuencode", path, "name")
        lines = ours.split(b"\n")
        check("uu begin %d" % i, lines[0] == b"begin 644 name")
        body = lines[1:lines.index(b"`")]
        expected = [binascii.b2a_uu(sample[k:k + 45], backtick=True).rstrip(b"\n")
                    for k in range(0, len(sample), 45)]
        check("uu lines %d" % i, body == expected)
        decoded = b"".join(binascii.a2b_uu(line) for line in body)
        check("uu ours->binascii %d" % i, decoded == sample)
        theirs = b"begin 644 x\n" + b"".join(
            binascii.b2a_uu(sample[k:k + 45]) for k in range(0, len(sample), 45)) + b"`\nend\n"
        with open(path + ".uu", "wb") as f:
            f.write(theirs)
        code, _ = tool("uudecode", path + ".uu", path + ".out")
        with open(path + ".out", "rb") as f:
            check("uu binascii->ours %d" % i, code == 0 and f.read() == sample)


def check_binhex(folder):
    hexbin = shutil.which("hexbin")
    if not hexbin:
        print("note: hexbin not installed; BinHex is checked by the script's own reader only")
    for i, sample in enumerate(SAMPLES):
        path = os.path.join(folder, "hqx-%d" % i)
        with open(path, "wb") as f:
            f.write(sample)
        _, ours = tool("binhex", path, "sample%d.txt" % i, "text/plain")
        try:
            name, ftype, data = hqx_decode(ours)
            check("binhex reader %d" % i, (name, ftype, data) == (b"sample%d.txt" % i, b"TEXT", sample))
        except Exception as error:  # noqa: BLE001 - any failure is a mismatch
            check("binhex reader %d" % i, False, repr(error))
        hqx_path = path + ".hqx"
        with open(hqx_path, "wb") as f:
            f.write(ours)
        if hexbin:
            out = os.path.join(folder, "hexbin-%d" % i)
            os.mkdir(out)
            result = subprocess.run([hexbin, "-d", hqx_path], cwd=out, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=60)
            files = os.listdir(out)
            produced = b""
            if files:
                with open(os.path.join(out, files[0]), "rb") as f:
                    produced = f.read()
            check("binhex hexbin %d" % i, result.returncode == 0 and produced == sample,
                  "%r %r" % (files, result.stderr[:200]))
        target = os.path.join(folder, "hqxout-%d" % i)
        os.mkdir(target)
        code, written = tool("binhex-decode", hqx_path, target)
        if code == 0:
            with open(os.path.join(target, written.decode().strip()), "rb") as f:
                check("binhex decode %d" % i, f.read() == sample)
        else:
            check("binhex decode %d" % i, False)
    corrupt = os.path.join(folder, "corrupt.hqx")
    with open(corrupt, "wb") as f:
        f.write(b"(This file must be converted with BinHex 4.0)\n:" + HQX * 3 + b":\n")
    empty = os.path.join(folder, "corrupt-out")
    os.mkdir(empty)
    code, _ = tool("binhex-decode", corrupt, empty)
    check("binhex corrupt", code == 1 and not os.listdir(empty))


def check_utf7():
    texts = ["Hi Mom -\u263a-!", "A\u2262\u0391.", "1 + 1", "\u65e5\u672c\u8a9e",
             "caf\u00e9 ~ \\ path", "\U0001F600 emoji", "+-+", ""]
    for text in texts:
        _, ours = tool("utf7-encode", data=text.encode())
        check("utf7 ours->codec %r" % text, ours.decode("utf-7") == text, repr(ours))
        _, back = tool("utf7-decode", data=text.encode("utf-7"))
        check("utf7 codec->ours %r" % text, back.decode() == text, repr(back))


def check_header_words():
    cases = [("iso1", "iso-8859-1", "caf\u00e9 au lait"), ("utf8", "utf-8", "\u20ac 5 \u00e0 payer"),
             ("sjis", "iso-2022-jp", "\u65e5\u672c\u8a9e"), ("iso2", "iso-8859-2", "\u0105\u0119"),
             ("koi8", "koi8-r", "\u041f\u0440\u0438\u0432\u0435\u0442"), ("utf8", "utf-8", "a_b=c")]
    for code, charset, text in cases:
        _, word = tool("encode-word", code, data=text.encode())
        parts = email.header.decode_header(word.decode("ascii"))
        decoded = "".join(p.decode(c or "ascii") if isinstance(p, bytes) else p for p, c in parts)
        check("word ours->email %s" % code, decoded == text, repr(word))
        theirs = email.header.Header(text, charset, maxlinelen=10000).encode()
        _, back = tool("decode-word", data=theirs.encode())
        check("word email->ours %s" % code, back.decode() == text, repr(theirs))
    for malformed in [b"=?utf-8?Q?abc", b"=?utf-8?", b"=?utf-8?B?!!!?=", b"=?x?Z?a?=", b"=?=?=?"]:
        code, out = tool("decode-word", data=malformed)
        check("word malformed %r" % malformed, code == 0)
    code, out = tool("decode-word", data=b"=?utf-8?B?YQ0KQmNjOiBiQGMuZA==?=")
    check("word no line breaks", code == 0 and b"\r" not in out and b"\n" not in out)


def check_base64_stray_characters():
    """Blanks, tabs and other bytes outside the alphabet inside base64 text
    take no place in a group, as in Python's non-validating decoder."""
    for i, sample in enumerate(SAMPLES):
        encoded = base64.b64encode(sample)
        for k, junk in enumerate([b" ", b"\t", b"\r\n", b"*", b"\xff", b" \t.!"]):
            step = 3 + k
            stray = b"".join(encoded[j:j + step] + junk for j in range(0, len(encoded), step))
            expected = base64.b64decode(stray, validate=False)
            _, ours = tool("decode-b64", data=stray)
            check("b64 stray %d/%d" % (i, k), ours == expected == sample, repr(ours[:40]))
    for text in [b"YW Jj", b"Y W\tJ j", b"YQ==YWJj", b"YWI=\n", b"  YWJj  YWJj  "]:
        _, ours = tool("decode-b64", data=text)
        check("b64 stray %r" % text, ours == base64.b64decode(text, validate=False), repr(ours))


def decode_header_text(value):
    parts = email.header.decode_header(value)
    return "".join(p.decode(c or "ascii") if isinstance(p, bytes) else p for p, c in parts)


LONG_SUBJECTS = {
    "latin": "R\u00e9union du comit\u00e9 \u00e0 l'\u00e9t\u00e9 : ordre du jour, "
             "d\u00e9cisions pr\u00e9c\u00e9dentes et questions diverses \u00e9ventuelles",
    "cyrillic": "\u041f\u0440\u0438\u0432\u0435\u0442, \u044d\u0442\u043e "
                "\u043e\u0447\u0435\u043d\u044c \u0434\u043b\u0438\u043d\u043d\u0430\u044f "
                "\u0442\u0435\u043c\u0430 \u043f\u0438\u0441\u044c\u043c\u0430 " * 3,
    "greek": "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03c3\u03b5 "
             "\u03cc\u03bb\u03bf\u03c5\u03c2 \u03c4\u03bf\u03c5\u03c2 "
             "\u03c6\u03af\u03bb\u03bf\u03c5\u03c2 " * 3,
    "japanese": "\u65e5\u672c\u8a9e\u306e\u9577\u3044\u4ef6\u540d\u3067\u3059\u3002"
                "\u4f1a\u8b70\u306e\u304a\u77e5\u3089\u305b\u3068\u8cc7\u6599 " * 3,
    "emoji": "Party \U0001F389\U0001F382 tonight \U0001F600\U0001F37E\U0001F942 "
             "bring friends \U0001F46B\U0001F46C\U0001F46D " * 3,
}


def check_long_subjects():
    cases = [("latin", "utf8", "utf-8"), ("latin", "iso1", "iso-8859-1"),
             ("cyrillic", "utf8", "utf-8"), ("cyrillic", "iso5", "iso-8859-5"),
             ("cyrillic", "koi8", "koi8-r"), ("greek", "utf8", "utf-8"),
             ("greek", "iso7", "iso-8859-7"), ("japanese", "utf8", "utf-8"),
             ("japanese", "sjis", "iso-2022-jp"), ("emoji", "utf8", "utf-8")]
    for script, code, charset in cases:
        text = LONG_SUBJECTS[script].strip()
        _, word = tool("encode-word", code, data=text.encode())
        value = word.decode("ascii")
        lines = value.split("\n")
        check("long ours lines %s %s" % (script, code),
              len(lines) > 1 and all(len(line.lstrip(" ")) <= 75 for line in lines)
              and all(line.startswith(" ") for line in lines[1:]), repr(value[:160]))
        check("long ours->email %s %s" % (script, code), decode_header_text(value) == text,
              repr(value[:160]))
        # Python's encoder at its normal line length, the field unfolded as
        # the header reader hands it over.
        theirs = email.header.Header(text, charset).encode()
        unfolded = theirs.replace("\r\n", "").replace("\n", "")
        _, back = tool("decode-word", data=unfolded.encode())
        check("long email->ours %s %s" % (script, charset), back.decode() == text,
              repr(theirs[:160]))


def check_adjacent_words():
    values = ["=?utf-8?q?a?= =?utf-8?q?b?=", "=?utf-8?q?a?=\t =?iso-8859-1?q?=E9?= tail",
              "head =?utf-8?q?a?= =?utf-8?b?w6k=?= mid =?utf-8?q?c?=",
              "=?utf-8?b?4oI=?= =?utf-8?b?rA==?=", "=?UTF-8?Q?x?= =?utf-8?Q?y?= z"]
    for value in values:
        _, ours = tool("decode-word", data=value.encode())
        check("adjacent %r" % value, ours.decode() == decode_header_text(value), repr(ours))


# (name in the message, Python codec of that name)
CHARSET_NAMES = [
    ("Shift_JIS", "shift_jis"), ("shift-jis", "shift_jis"), ("x-sjis", "shift_jis"),
    ("SJIS", "shift_jis"), ("windows-1250", "cp1250"), ("windows-1251", "cp1251"),
    ("windows-1252", "cp1252"), ("windows-1253", "cp1253"), ("windows-1254", "cp1254"),
    ("windows-1255", "cp1255"), ("windows-1256", "cp1256"), ("windows-1257", "cp1257"),
    ("windows-1258", "cp1258"), ("cp1252", "cp1252"), ("Windows_1251", "cp1251"),
    ("ISO-8859-13", "iso8859_13"), ("ISO-8859-14", "iso8859_14"),
    ("ISO-8859-15", "iso8859_15"), ("ISO-8859-16", "iso8859_16"), ("iso_8859-2", "iso8859_2"),
    ("latin1", "latin_1"), ("Latin-2", "iso8859_2"), ("KOI8-U", "koi8_u"), ("koi8-r", "koi8_r"),
    ("GB18030", "gb18030"), ("gb2312", "gb2312"), ("Big5", "big5"), ("UTF-16", "utf-16"),
    ("utf-8", "utf-8"), ("EUC-JP", "euc_jp"), ("euc-kr", "euc_kr"), ("ISO-2022-JP", "iso2022_jp"),
]

CHARSET_POOL = ("Gr\u00fc\u00dfe \u00e0\u00e9\u00ee\u00f5\u00fc \u0104\u0105\u0160\u0161"
                "\u017d\u017e \u0391\u03b2\u0393\u03b4 \u0416\u0436\u0404\u0454\u0407\u0457 "
                "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u011e\u011f\u015e"
                "\u015f \u0110\u0111 \u01a0\u01a1 \u1e40\u1e41\u0174\u0175 \u0150\u0151\u0170"
                "\u0171 \u20ac \u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 \u4e2d\u6587\u5b57 "
                "\u7e41\u9ad4 \ud55c\uad6d\uc5b4 \u00a7 1")


def check_charset_names():
    for name, codec in CHARSET_NAMES:
        text = ""
        for c in CHARSET_POOL:
            try:
                if c.encode(codec).decode(codec) == c:
                    text += c
            except UnicodeError:
                pass
        raw = text.encode(codec)
        expected = raw.decode(codec)
        word = "=?%s?B?%s?=" % (name, base64.b64encode(raw).decode())
        _, ours = tool("decode-word", data=word.encode())
        check("charset %s" % name, ours.decode("utf-8", "replace") == expected,
              "%r vs %r" % (ours.decode("utf-8", "replace")[:60], expected[:60]))


def check_dates():
    env = dict(os.environ, TZ="UTC")
    dates = ["Tue, 5 Jan 1999 10:22:33 +0100", "Thu, 01 Feb 2001 08:00:00 -0500",
             "Mon, 3 Mar 2005 12:00:00 +0000", "Sat, 31 Dec 2022 23:59:59 -0330",
             "Fri, 13 Oct 2017 07:08:09 EST", "Wed, 29 Feb 2012 00:00:01 PDT"]
    for text in dates:
        code, out = tool("date", text, env=env)
        value, offset = (int(x) for x in out.split())
        parsed = email.utils.parsedate_tz(text)
        local = time.gmtime(value)
        check("date fields %s" % text, tuple(local[:6]) == tuple(parsed[:6]), repr(local[:6]))
        check("date zone %s" % text, offset == -parsed[9], "%d vs %d" % (offset, parsed[9]))
    for broken in [":", "Jan", "x:", "99:99:99 +", "Dec 1", "\xff:\xfe"]:
        code, _ = tool("date", broken, env=env)
        check("date broken %r" % broken, code == 0)


# The checks by group; a check that writes files gets the run's folder.
GROUPS = {
    "qp": [check_quoted_printable],
    "base64": [check_base64, check_base64_stray_characters],
    "uu": [check_uu],
    "binhex": [check_binhex],
    "utf7": [check_utf7],
    "words": [check_header_words, check_long_subjects, check_adjacent_words],
    "charsets": [check_charset_names],
    "dates": [check_dates],
}
NEEDS_FOLDER = {check_base64, check_uu, check_binhex}


def main():
    global TOOL
    if len(sys.argv) < 2 or any(g not in GROUPS for g in sys.argv[2:]):
        sys.exit(__doc__ + "groups: " + " ".join(GROUPS))
    TOOL = os.path.abspath(sys.argv[1])
    groups = sys.argv[2:] or list(GROUPS)
    with tempfile.TemporaryDirectory(prefix="mailtext-cross-") as folder:
        for group in groups:
            for run in GROUPS[group]:
                if run in NEEDS_FOLDER:
                    run(folder)
                else:
                    run()
    print("%d passed, %d failed" % (PASSED, len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
