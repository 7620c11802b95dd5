#!/usr/bin/env python3
"""Draws the review screens' monochrome icons (graph tools, history, document
actions, video size) with the shapes of make_icons.py, and the stripes behind
the review graphs. Run it from this folder; the pictures are committed beside
it (the stripes as JPEG, through ffmpeg)."""
import math
import os
import subprocess

from make_icons import line, minus, png, polygon, rect, render, ring, union


def arc(cx, cy, r, w, a0, a1):
    # The part of a ring between the angles a0 and a1 (degrees, y down).
    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) > w / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return inside


def scissors():
    return union(ring(20, 46, 8, 4), ring(44, 46, 8, 4), line(25, 40, 46, 8, 5), line(39, 40, 18, 8, 5))


def undo():
    # Over the top from right to left, the head pointing down at the left end.
    return union(arc(32, 36, 16, 5, 180, 45), polygon([(16, 48), (7, 33), (25, 33)]))


def mirrored(shape):
    return lambda x, y: shape(64 - x, y)


def recompute():
    return union(arc(32, 32, 20, 5, 30, 300), polygon([(48, 6), (54, 26), (36, 22)]),
                 rect(26, 26, 38, 38))


def crosshair():
    return union(line(32, 4, 32, 60, 4), ring(32, 32, 12, 4), line(14, 32, 24, 32, 4), line(40, 32, 50, 32, 4))


def page():
    return minus(polygon([(12, 6), (42, 6), (52, 16), (52, 58), (12, 58)]),
                 polygon([(17, 11), (40, 11), (47, 18), (47, 53), (17, 53)]))


def note():
    return union(page(), line(22, 24, 42, 24, 3), line(22, 33, 42, 33, 3), line(22, 42, 36, 42, 3))


def reanalysis():
    return union(page(), polygon([(26, 22), (26, 44), (42, 33)]))


def corners(outward):
    arms = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cx, cy = 32 + sx * 22, 32 + sy * 22
        ix, iy = 32 + sx * 8, 32 + sy * 8
        if outward:
            arms += [line(ix, iy, cx - sx * 4, cy - sy * 4, 4), polygon([(cx, cy), (cx - sx * 12, cy), (cx, cy - sy * 12)])]
        else:
            arms += [line(cx, cy, ix + sx * 4, iy + sy * 4, 4), polygon([(ix, iy), (ix + sx * 12, iy), (ix, iy + sy * 12)])]
    return union(*arms)


def wave():
    # A pressure wave over a base line: the solver.
    curve = lambda x, y: 6 <= x <= 58 and abs(y - (40 - 18 * math.exp(-((x - 24) / 7.0) ** 2)
                                                    - 8 * math.exp(-((x - 42) / 6.0) ** 2))) <= 2.5
    return union(curve, line(6, 52, 58, 52, 3))


def fit_range():
    return union(minus(rect(8, 8, 56, 56), rect(12, 12, 52, 52)), line(32, 18, 32, 46, 4),
                 polygon([(32, 14), (24, 24), (40, 24)]), polygon([(32, 50), (24, 40), (40, 40)]))


ICONS = {
    "cut.png": scissors(),
    "undo.png": undo(),
    "redo.png": mirrored(undo()),
    "recompute.png": recompute(),
    "cursor.png": crosshair(),
    "note.png": note(),
    "reanalysis.png": reanalysis(),
    "enlarge.png": corners(True),
    "reduce.png": corners(False),
    "MD-Restore.png": fit_range(),
    "halvex.png": wave(),
}


def stripes_ppm(size=100, period=10):
    # Dark grey diagonal stripes on black, as a binary PPM.
    rows = bytearray()
    for y in range(size):
        for x in range(size):
            v = 70 if (x + y) % period < period // 2 else 25
            rows += bytes((v, v, v))
    return b"P6 %d %d 255\n" % (size, size) + bytes(rows)


if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
    with open("stripes.ppm", "wb") as f:
        f.write(stripes_ppm())
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", "stripes.ppm", "-q:v", "2", "diagonalStripes.jpg"], check=True)
    os.remove("stripes.ppm")
