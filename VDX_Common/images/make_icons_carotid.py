#!/usr/bin/env python3
"""Draws the carotid screens' monochrome icons (set-up sections and top bar)
with the shapes of make_icons.py. Run it from this folder; the PNGs are
committed beside it."""
import math

from make_icons import disc, line, minus, png, polygon, rect, render, ring, trash, union


def roi_frame():
    # A dashed-corner rectangle: the region of interest.
    return union(line(8, 14, 56, 14, 4), line(8, 50, 56, 50, 4), line(8, 14, 8, 50, 4), line(56, 14, 56, 50, 4))


def star(cx, cy, r):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts)


def measure(vertical):
    # A measuring line with end ticks.
    if vertical:
        return union(line(32, 8, 32, 56, 5), line(22, 8, 42, 8, 5), line(22, 56, 42, 56, 5))
    return union(line(8, 32, 56, 32, 5), line(8, 22, 8, 42, 5), line(56, 22, 56, 42, 5))


def vessel_borders():
    top = lambda x, y: abs(y - (18 + 5 * math.sin(x / 10.0))) <= 2.5
    bottom = lambda x, y: abs(y - (46 + 5 * math.sin(x / 10.0 + 1))) <= 2.5
    return union(top, bottom)


def plaque_shape():
    return union(vessel_borders(), minus(disc(30, 46, 11), rect(0, 48, 64, 64)))


ICONS = {
    "edit2-roi.png": roi_frame(),
    "edit2-roi-star.png": union(roi_frame(), star(32, 32, 12)),
    "edit2-x.png": measure(False),
    "edit2-y.png": measure(True),
    "borders.png": vessel_borders(),
    "plaques.png": plaque_shape(),
    "plaque.png": plaque_shape(),
    "trash.png": trash(),
    "add_source.png": union(rect(6, 16, 40, 48), polygon([(40, 26), (54, 18), (54, 46), (40, 38)]),
                            rect(20, 30, 26, 34)),
    "setupPanelOn.png": union(minus(rect(6, 10, 58, 54), rect(10, 26, 54, 50)), rect(10, 14, 54, 22)),
    "setupPanelOff.png": minus(rect(6, 10, 58, 54), rect(10, 14, 54, 50)),
    "tag.png": minus(polygon([(8, 8), (34, 8), (58, 32), (34, 56), (8, 30)]), disc(20, 20, 5)),
    "preset.png": union(rect(10, 12, 54, 18), rect(10, 29, 54, 35), rect(10, 46, 54, 52),
                        disc(22, 15, 6), disc(40, 32, 6), disc(28, 49, 6)),
    "document.png": minus(polygon([(14, 6), (40, 6), (52, 18), (52, 58), (14, 58)]),
                          union(rect(20, 24, 46, 27), rect(20, 33, 46, 36), rect(20, 42, 46, 45))),
    "freeze.png": union(rect(16, 12, 26, 52), rect(38, 12, 48, 52)),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
