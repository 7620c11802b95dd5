#!/usr/bin/env python3
"""Draws the review screens' monochrome icons (top bar and graph commands)
with the shapes of make_icons.py. Run it from this folder; the PNGs are
committed beside it."""
import math

from make_icons import disc, line, minus, png, polygon, rect, render, ring, union


def arc_arrow(clockwise):
    # Three quarters of a ring with an arrow head at its open end.
    def arc(x, y):
        a = math.atan2(y - 34, x - 32)
        return abs(math.hypot(x - 32, y - 34) - 18) <= 3 and not (-math.pi / 2 < a < 0)
    if clockwise:
        return union(arc, polygon([(32, 6), (32, 26), (46, 16)]))
    mirrored = lambda x, y: arc(64 - x, y)
    return union(mirrored, polygon([(32, 6), (32, 26), (18, 16)]))


def scissors():
    return union(ring(18, 46, 8, 4), ring(46, 46, 8, 4), line(23, 40, 48, 8, 5), line(41, 40, 16, 8, 5))


def note():
    page = minus(polygon([(12, 6), (42, 6), (52, 16), (52, 58), (12, 58)]),
                 union(rect(18, 22, 46, 25), rect(18, 31, 46, 34), rect(18, 40, 36, 43)))
    return page


def reanalysis():
    return union(arc_arrow(True), disc(32, 34, 6))


def wave():
    # A pressure wave over a base line: the solver.
    curve = lambda x, y: 6 <= x <= 58 and abs(y - (40 - 18 * math.exp(-((x - 24) / 7.0) ** 2)
                                                    - 8 * math.exp(-((x - 42) / 6.0) ** 2))) <= 2.5
    return union(curve, line(6, 52, 58, 52, 3))


def cursor_bar():
    return union(line(32, 6, 32, 58, 4), disc(32, 30, 7))


def corners(outward):
    # Four corner arrows: outward to enlarge, inward to reduce.
    shapes = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cx, cy = 32 + sx * 22, 32 + sy * 22
        if outward:
            tip, base = (cx, cy), (32 + sx * 8, 32 + sy * 8)
        else:
            tip, base = (32 + sx * 8, 32 + sy * 8), (cx, cy)
        shapes.append(line(base[0], base[1], tip[0], tip[1], 4))
        shapes.append(polygon([tip, (tip[0] - sx * 10, tip[1]), (tip[0], tip[1] - sy * 10)]))
    return union(*shapes)


ICONS = {
    "note.png": note(),
    "reanalysis.png": reanalysis(),
    "halvex.png": wave(),
    "cut.png": scissors(),
    "undo.png": arc_arrow(False),
    "redo.png": arc_arrow(True),
    "cursor.png": cursor_bar(),
    "enlarge.png": corners(True),
    "reduce.png": corners(False),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
