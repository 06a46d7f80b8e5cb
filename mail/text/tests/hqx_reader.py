"""An independent BinHex 4.0 reader for the mail cross-check scripts:
characters, run expansion, header and forks, with the CRCs checked by
binascii.crc_hqx."""
import binascii

HQX = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"


def hqx_decode(text):
    """Answers (name, file type, data fork) of a BinHex text."""
    start = text.index(b":", text.index(b"(This file must be converted with BinHex")) + 1
    bits, count, packed = 0, 0, bytearray()
    for c in text[start:]:
        if c == ord(":"):
            break
        if c in b" \t\r\n":
            continue
        bits = (bits << 6) | HQX.index(bytes([c]))
        count += 6
        if count >= 8:
            count -= 8
            packed.append((bits >> count) & 0xFF)
    out, i, last = bytearray(), 0, None
    while i < len(packed):
        b = packed[i]
        if b == 0x90:
            n = packed[i + 1]
            i += 2
            if n == 0:
                out.append(0x90)
                last = 0x90
            else:
                out.extend([last] * (n - 1))
            continue
        out.append(b)
        last = b
        i += 1
    n = out[0]
    header = out[:1 + n + 1 + 4 + 4 + 2 + 8]
    pos = len(header)
    assert binascii.crc_hqx(bytes(header), 0) == int.from_bytes(out[pos:pos + 2], "big")
    pos += 2
    data_len = int.from_bytes(header[-8:-4], "big")
    data = bytes(out[pos:pos + data_len])
    assert binascii.crc_hqx(data, 0) == int.from_bytes(out[pos + data_len:pos + data_len + 2], "big")
    name = bytes(out[1:1 + n])
    ftype = bytes(header[1 + n + 1:1 + n + 5])
    return name, ftype, data
