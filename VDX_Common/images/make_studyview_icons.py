#!/usr/bin/env python3
"""Draws the study view's header icons (report, export of one study) as
white-on-transparent PNG masks, with the shapes and the writer of make_icons.py. Run it from this folder; the PNGs are committed beside it."""
from make_icons import line, minus, png, polygon, rect, render, union


def sheet(x0, y0, x1, y1):
    # A page with a folded corner, as an outline.
    return minus(polygon([(x0, y0), (x1 - 12, y0), (x1, y0 + 12), (x1, y1), (x0, y1)]),
                 polygon([(x0 + 4, y0 + 4), (x1 - 14, y0 + 4), (x1 - 4, y0 + 14), (x1 - 4, y1 - 4), (x0 + 4, y1 - 4)]))


def report():
    # A page with a small bar chart and text lines.
    return union(sheet(12, 4, 52, 60), rect(20, 40, 25, 50), rect(29, 32, 34, 50), rect(38, 26, 43, 50),
                 rect(20, 14, 36, 17), rect(20, 21, 32, 24))


def export_single():
    # A page with an arrow leaving it to the right.
    page = sheet(6, 4, 40, 60)
    arrow = union(line(22, 36, 50, 36, 5), polygon([(46, 26), (60, 36), (46, 46)]))
    return union(minus(page, rect(36, 28, 44, 44)), arrow)


ICONS = {
    "report.png": report(),
    "export-single.png": export_single(),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
