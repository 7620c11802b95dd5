"""Writes an 8-bit grey PNG from a shade(x, y) function; shared by the probe
placeholder scripts beside it."""
import struct
import zlib


def _chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_gray_png(path, width, height, shade):
    rows = b"".join(b"\x00" + bytes(shade(x, y) for x in range(width)) for y in range(height))
    png = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += _chunk(b"IDAT", zlib.compress(rows, 9)) + _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
