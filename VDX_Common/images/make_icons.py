#!/usr/bin/env python3
"""Draws the controls' monochrome icons as white-on-transparent PNG masks.

The controls use only the alpha channel (they tint it with their state colours),
so every icon is a union of simple shapes rendered with 4x4 supersampling.
Run it from this folder to regenerate the PNGs; they are committed beside it.
"""
import math
import struct
import zlib

SIZE = 64
SUB = 4


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1.0)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def line(ax, ay, bx, by, w):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= w / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(pts):
    def inside(x, y):
        c = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def gear():
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        teeth.append(line(32 + 14 * math.cos(a), 32 + 14 * math.sin(a),
                          32 + 27 * math.cos(a), 32 + 27 * math.sin(a), 9))
    return minus(union(disc(32, 32, 20), *teeth), disc(32, 32, 8))


def lens(r, offset):
    # Intersection of two circles above and below the centre: the outline of an eye.
    return lambda x, y: math.hypot(x - 32, y - 32 + offset) <= r and math.hypot(x - 32, y - 32 - offset) <= r


def eye():
    return union(minus(lens(30, 12), lens(25, 12)), disc(32, 32, 9))


def eye_off():
    slash = line(10, 54, 54, 10, 6)
    gap = line(10, 54, 54, 10, 12)
    return union(minus(eye(), gap), slash)


def person():
    return union(disc(32, 20, 11), minus(disc(32, 60, 24), rect(0, 58, 64, 64)))


def padlock():
    return union(rect(14, 28, 50, 54), minus(ring(32, 26, 11, 6), rect(0, 27, 64, 64)),
                 rect(18, 24, 24, 30), rect(40, 24, 46, 30))


def house():
    return union(polygon([(32, 8), (58, 32), (6, 32)]), minus(rect(14, 30, 50, 56), rect(27, 40, 37, 56)))


def restore():
    arc = lambda x, y: abs(math.hypot(x - 32, y - 34) - 18) <= 3.5 and not (x > 32 and y < 34)
    return union(arc, polygon([(32, 6), (32, 26), (46, 16)]))


def pencil():
    return union(polygon([(40, 10), (54, 24), (24, 54), (10, 54), (10, 40)]))


def chevron(up):
    # A thick "V" pointing down, or up.
    if up:
        return union(line(14, 42, 32, 22, 9), line(32, 22, 50, 42, 9))
    return union(line(14, 22, 32, 42, 9), line(32, 42, 50, 22, 9))


def magnifier(plus):
    sign = line(19, 27, 35, 27, 5)
    if plus:
        sign = union(sign, line(27, 19, 27, 35, 5))
    return union(ring(27, 27, 16, 5), line(39, 39, 55, 55, 8), sign)


def info_glyph():
    # The information glyph alone: tinted it is an "i"; masked inverted inside a
    # round button it is a disc with the "i" cut out.
    return union(disc(32, 15, 5), rect(27, 24, 37, 50), rect(22, 24, 30, 29), rect(22, 46, 42, 51))


def warning_sign():
    triangle = polygon([(32, 5), (60, 56), (4, 56)])
    mark = union(line(32, 22, 32, 38, 7), disc(32, 47, 4))
    return minus(triangle, mark)


def question_sign():
    hook = union(minus(ring(32, 22, 10, 7), rect(0, 22, 28, 40)), line(39, 29, 32, 36, 7), line(32, 36, 32, 41, 7))
    return union(ring(32, 32, 28, 4), hook, disc(32, 49, 4))


def trash():
    body = minus(polygon([(16, 18), (48, 18), (44, 58), (20, 58)]),
                 union(rect(24, 24, 27, 52), rect(31, 24, 34, 52), rect(38, 24, 41, 52)))
    return union(body, rect(10, 10, 54, 15), rect(26, 5, 38, 10))


def floppy():
    case = minus(polygon([(8, 8), (48, 8), (56, 16), (56, 56), (8, 56)]),
                 union(rect(18, 12, 42, 26), rect(16, 34, 48, 52)))
    return union(case, rect(34, 14, 39, 24))


def calendar():
    frame = minus(rect(8, 12, 56, 56), rect(12, 24, 52, 52))
    cells = union(*[rect(15 + 10 * c, 27 + 8 * r, 21 + 10 * c, 32 + 8 * r)
                    for r in range(3) for c in range(4)])
    return union(frame, cells, rect(18, 6, 23, 16), rect(41, 6, 46, 16))


def export_document():
    sheet = minus(polygon([(10, 6), (36, 6), (46, 16), (46, 58), (10, 58)]),
                  polygon([(15, 11), (33, 11), (41, 19), (41, 53), (15, 53)]))
    arrow = union(rect(24, 30, 50, 36), polygon([(46, 22), (60, 33), (46, 44)]))
    gap = rect(40, 26, 48, 40)
    return union(minus(sheet, gap), arrow)


ICONS = {
    "settings-64.png": gear(),
    "new.png": union(rect(28, 12, 36, 52), rect(12, 28, 52, 36)),
    "eye.png": eye(),
    "eye-off.png": eye_off(),
    "zoom.png": union(ring(27, 27, 15, 6), line(38, 38, 54, 54, 8)),
    "close.png": union(line(14, 14, 50, 50, 8), line(50, 14, 14, 50, 8)),
    "cancel.png": union(line(16, 16, 48, 48, 9), line(48, 16, 16, 48, 9)),
    "combo.png": polygon([(16, 24), (48, 24), (32, 42)]),
    "ok.png": union(line(12, 34, 26, 48, 9), line(26, 48, 52, 18, 9)),
    "ok-W.png": union(line(12, 34, 26, 48, 9), line(26, 48, 52, 18, 9)),
    "player-stop.png": rect(14, 14, 50, 50),
    "stiffness.png": union(ring(32, 32, 22, 5), line(10, 32, 54, 32, 5),
                           polygon([(22, 24), (22, 40), (12, 32)]),
                           polygon([(42, 24), (42, 40), (52, 32)])),
    "imt.png": union(rect(8, 14, 56, 19), rect(8, 27, 56, 37), rect(8, 45, 56, 50)),
    "doppler.png": union(line(6, 44, 16, 44, 5), line(16, 44, 24, 14, 5), line(24, 14, 34, 44, 5),
                         line(34, 44, 42, 24, 5), line(42, 24, 50, 44, 5), line(50, 44, 58, 44, 5)),
    "info.png": info_glyph(),
    "warning.png": warning_sign(),
    "question.png": question_sign(),
    "discard.png": trash(),
    "save.png": floppy(),
    "MD-Down.png": chevron(False),
    "MD-Up.png": chevron(True),
    "MD-ZoomIn.png": magnifier(True),
    "MD-ZoomOut.png": magnifier(False),
    "calendar.png": calendar(),
    "previous.png": polygon([(44, 12), (44, 52), (16, 32)]),
    "next.png": polygon([(20, 12), (20, 52), (48, 32)]),
    "clear.png": union(minus(polygon([(30, 8), (56, 34), (34, 56), (8, 30)]), polygon([(30, 14), (50, 34), (40, 44), (20, 24)])),
                       rect(28, 54, 58, 58)),
    "go.png": union(line(10, 32, 46, 32, 9), polygon([(36, 14), (56, 32), (36, 50)])),
    "operator.png": person(),
    "padlock.png": padlock(),
    "home.png": house(),
    "restore.png": restore(),
    "edit.png": pencil(),
    "player-play.png": polygon([(18, 12), (18, 52), (50, 32)]),
    "player-pause.png": union(rect(16, 12, 27, 52), rect(37, 12, 48, 52)),
    "player-prevframe.png": union(rect(12, 14, 19, 50), polygon([(52, 14), (52, 50), (22, 32)])),
    "player-nextframe.png": union(rect(45, 14, 52, 50), polygon([(12, 14), (12, 50), (42, 32)])),
    "player-rec.png": disc(32, 32, 18),
    "stop.png": rect(16, 16, 48, 48),
    "settingsvideo.png": minus(rect(6, 14, 58, 50), polygon([(26, 22), (26, 42), (42, 32)])),
    "default_button.png": union(ring(32, 32, 20, 6), disc(32, 32, 8)),
}

# The product icon is drawn in colour, not as a mask: a blue tile with a white
# pulse line. Layers are painted in order, the last one on top.
PRODUCT_ICON = [
    (polygon([(8, 2), (56, 2), (62, 8), (62, 56), (56, 62), (8, 62), (2, 56), (2, 8)]),
     (0x2f, 0xa0, 0xf7)),
    (union(line(8, 36, 20, 36, 5), line(20, 36, 27, 16, 5), line(27, 16, 35, 48, 5),
           line(35, 48, 42, 30, 5), line(42, 30, 56, 30, 5)), (255, 255, 255)),
]


# The ROI cursors: 32-pixel white arrows with a dark rim, so that they read on
# the black of an ultrasound image as well as on a light screen. The hot spot
# is the image centre; the resize arrows are turned by the code where needed.
CURSOR_SIZE = 32


def rim(shape, width):
    # The shape grown by `width` pixels, sampled on a ring of offsets.
    offsets = [(width * math.cos(k * math.pi / 8), width * math.sin(k * math.pi / 8)) for k in range(16)]
    return lambda x, y: shape(x, y) or any(shape(x + dx, y + dy) for dx, dy in offsets)


def double_arrow(ax, ay, bx, by, head=7.0, half=6.0):
    # A shaft from a to b with a filled head at both ends.
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux

    def tip(x0, y0, sx, sy):
        bx0, by0 = x0 + sx * head, y0 + sy * head
        return polygon([(x0, y0), (bx0 + px * half, by0 + py * half), (bx0 - px * half, by0 - py * half)])
    return union(line(ax + ux * head, ay + uy * head, bx - ux * head, by - uy * head, 3),
                 tip(ax, ay, ux, uy), tip(bx, by, -ux, -uy))


def rotate_arrow():
    # Three quarters of a ring, open at the top right, with a head at its end.
    c, r = 16.0, 9.0

    def arc(x, y):
        if abs(math.hypot(x - c, y - c) - r) > 1.6:
            return False
        return not (x > c and y < c)
    head = polygon([(c + 0.5, c - r - 5.5), (c + 0.5, c - r + 5.5), (c + 7.5, c - r)])
    return union(arc, head)


CURSORS = {
    "cursor_move.png": union(double_arrow(16, 3, 16, 29, 6.0, 4.5), double_arrow(3, 16, 29, 16, 6.0, 4.5)),
    "cursor_resize_V.png": double_arrow(16, 3, 16, 29),
    "cursor_resize_D.png": double_arrow(6, 26, 26, 6),
    "cursor_rotate.png": rotate_arrow(),
}


def render(shape, rgb):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    if shape(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB):
                        hits += 1
            a = round(255 * hits / (SUB * SUB))
            row += bytes((*rgb, a))
        rows.append(bytes(row))
    return b"".join(rows)


def render_layers(layers, size=SIZE):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    x, y = px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB
                    for shape, rgb in reversed(layers):
                        if shape(x, y):
                            acc = [acc[0] + rgb[0], acc[1] + rgb[1], acc[2] + rgb[2], acc[3] + 1]
                            break
            n = acc[3]
            rgb = [round(c / n) if n else 0 for c in acc[:3]]
            row += bytes((*rgb, round(255 * n / (SUB * SUB))))
        rows.append(bytes(row))
    return b"".join(rows)


def png(data, size=SIZE):
    def chunk(tag, body):
        c = struct.pack(">I", len(body)) + tag + body
        return c + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
            + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for name, shape in ICONS.items():
        # ok.png is the dark-grey tick of two-state check rows; the rest are white masks.
        rgb = (0x44, 0x44, 0x44) if name == "ok.png" else (255, 255, 255)
        with open(name, "wb") as f:
            f.write(png(render(shape, rgb)))
    with open("vdx-icon.png", "wb") as f:
        f.write(png(render_layers(PRODUCT_ICON)))
    for name, shape in CURSORS.items():
        layers = [(rim(shape, 1.5), (0x20, 0x20, 0x20)), (shape, (255, 255, 255))]
        with open("cursors/" + name, "wb") as f:
            f.write(png(render_layers(layers, CURSOR_SIZE), CURSOR_SIZE))
