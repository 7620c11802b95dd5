#!/usr/bin/env python3
"""Draws the default pictures of operators, institutes, protocols and tags.

Each is a flat light-grey symbol on a rounded tile, 256 x 256 pixels, drawn
with 4x4 supersampling. Run it from this folder to regenerate the PNGs; they
are committed beside it.
"""
import math
import struct
import zlib

SIZE = 256
SUB = 4
TILE = (0x5B, 0x6F, 0x82)
INK = (0xEE, 0xF2, 0xF5)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(pts):
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def render(symbol, name):
    tile = rounded_rect(8, 8, 248, 248, 36)
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            t = s = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    if tile(x, y):
                        t += 1
                        s += 1 if symbol(x, y) else 0
            n = SUB * SUB
            a = t / n
            f = s / t if t else 0
            rgb = [round(TILE[i] * (1 - f) + INK[i] * f) for i in range(3)]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


operator = union(disc(128, 96, 44), minus(disc(128, 236, 84), rect(0, 222, 256, 256)))
institute = union(polygon([(40, 96), (128, 44), (216, 96)]), rect(48, 200, 208, 216),
                  rect(64, 108, 88, 192), rect(116, 108, 140, 192), rect(168, 108, 192, 192))
protocol = minus(union(rounded_rect(64, 48, 192, 216, 12), rounded_rect(100, 36, 156, 64, 8)),
                 union(rect(88, 96, 168, 104), rect(88, 128, 168, 136), rect(88, 160, 144, 168)))
tag = minus(polygon([(48, 56), (136, 56), (216, 136), (136, 216), (48, 128)]), disc(88, 96, 14))

render(operator, "default_operator.png")
render(institute, "default_institute.png")
render(protocol, "default_protocol.png")
render(tag, "default_tag.png")
