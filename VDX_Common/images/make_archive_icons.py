#!/usr/bin/env python3
"""Draws the archive screens' icons (sorting, duplicating, importing and
exporting studies, the filter toggle, study, sex, ultrasound) as
white-on-transparent PNG masks, with the shapes and the writer of
make_icons.py. Run it from this folder; the PNGs are committed beside it."""
from make_icons import disc, line, minus, png, polygon, rect, render, ring, union


def sheet(x0, y0, x1, y1, w=4):
    # A page with a folded corner, drawn as an outline.
    fold = 10
    outer = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    inner = polygon([(x0 + w, y0 + w), (x1 - fold - 1, y0 + w), (x1 - w, y0 + fold + 1), (x1 - w, y1 - w), (x0 + w, y1 - w)])
    return minus(outer, inner)


def arrow_down(cx, y0, y1, w=6):
    return union(line(cx, y0, cx, y1 - 4, w), polygon([(cx - 10, y1 - 10), (cx + 10, y1 - 10), (cx, y1)]))


def arrow_up(cx, y0, y1, w=6):
    return union(line(cx, y0 + 4, cx, y1, w), polygon([(cx - 10, y0 + 10), (cx + 10, y0 + 10), (cx, y0)]))


def tray():
    return union(rect(8, 44, 56, 48), rect(8, 34, 12, 48), rect(52, 34, 56, 48))


def funnel(up):
    # A filter funnel with a small triangle telling whether the grid is open.
    body = polygon([(4, 10), (44, 10), (30, 30), (30, 52), (18, 58), (18, 30)])
    mark = polygon([(46, 44), (60, 44), (53, 34)]) if up else polygon([(46, 36), (60, 36), (53, 46)])
    return union(body, mark)


ICONS = {
    "sort-up.png": polygon([(32, 10), (58, 54), (6, 54)]),
    "sort-down.png": polygon([(6, 10), (58, 10), (32, 54)]),
    "duplicate.png": union(sheet(6, 4, 40, 46), sheet(24, 18, 58, 60)),
    "export-multi.png": union(sheet(4, 14, 30, 50), sheet(16, 8, 42, 44), arrow_up(50, 6, 40), tray()),
    "import-single.png": union(arrow_down(32, 4, 40), tray()),
    "import-multi.png": union(arrow_down(22, 4, 38), arrow_down(42, 8, 38), tray()),
    "filter_up.png": funnel(True),
    "filter_down.png": funnel(False),
    "study.png": union(minus(rect(10, 8, 54, 58), rect(14, 16, 50, 54)), rect(22, 4, 42, 12),
                       rect(20, 24, 44, 28), rect(20, 34, 44, 38), rect(20, 44, 36, 48)),
    "sex.png": union(ring(22, 38, 12, 5), line(22, 50, 22, 62, 5), line(16, 56, 28, 56, 5),
                     ring(42, 24, 12, 5), line(50, 16, 60, 6, 5), line(52, 6, 60, 6, 5), line(60, 6, 60, 14, 5)),
    "ultrasound.png": union(rect(20, 4, 44, 14), polygon([(22, 14), (42, 14), (58, 58), (6, 58)])),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
