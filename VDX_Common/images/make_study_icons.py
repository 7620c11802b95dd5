#!/usr/bin/env python3
"""Draws the study workflow's icons (the kinds of source, patient, protocol,
institute) as white-on-transparent PNG masks, with the shapes and the writer
of make_icons.py. Run it from this folder; the PNGs are committed beside it."""
from make_icons import disc, line, minus, png, polygon, rect, render, ring, union, person, trash


def film(x0, y0, x1, y1):
    # A strip of film: a frame with its sprocket holes cut out.
    holes = union(*[rect(x0 + 3, y, x0 + 7, y + 4) for y in range(y0 + 4, y1 - 4, 8)],
                  *[rect(x1 - 7, y, x1 - 3, y + 4) for y in range(y0 + 4, y1 - 4, 8)])
    return minus(rect(x0, y0, x1, y1), union(holes, rect(x0 + 11, y0 + 4, x1 - 11, y1 - 4)))


def picture(x0, y0, x1, y1):
    frame = minus(rect(x0, y0, x1, y1), rect(x0 + 4, y0 + 4, x1 - 4, y1 - 4))
    hills = polygon([(x0 + 6, y1 - 6), (x0 + 18, y1 - 22), (x0 + 26, y1 - 12), (x0 + 34, y1 - 20), (x1 - 6, y1 - 6)])
    return union(frame, hills, disc(x1 - 14, y0 + 14, 5))


def dicom_sheet(x0, y0, x1, y1):
    # A sheet with a folded corner and a scan fan on it.
    w = x1 - x0
    sheet = minus(polygon([(x0, y0), (x1 - 12, y0), (x1, y0 + 12), (x1, y1), (x0, y1)]),
                  polygon([(x0 + 4, y0 + 4), (x1 - 14, y0 + 4), (x1 - 4, y0 + 14), (x1 - 4, y1 - 4), (x0 + 4, y1 - 4)]))
    cx = x0 + w / 2
    fan = polygon([(cx - 3, y0 + 14), (cx + 3, y0 + 14), (cx + 12, y1 - 10), (cx - 12, y1 - 10)])
    return union(sheet, fan)


def grabber():
    # A capture box with a cable.
    return union(minus(rect(8, 20, 56, 44), rect(12, 24, 52, 40)), rect(18, 29, 34, 35),
                 disc(44, 32, 4), line(32, 44, 32, 58, 4), line(20, 58, 44, 58, 4))


def probe():
    # A linear probe: a head on a handle with its cable.
    return union(rect(14, 8, 50, 18), polygon([(18, 18), (46, 18), (38, 44), (26, 44)]),
                 line(32, 44, 32, 60, 4))


def institute():
    return union(polygon([(32, 6), (58, 20), (6, 20)]), rect(8, 50, 56, 56),
                 *[rect(x, 24, x + 6, 48) for x in (12, 24, 36, 48)])


def protocol():
    board = minus(rect(12, 10, 52, 58), rect(16, 16, 48, 54))
    return union(board, rect(24, 6, 40, 14), *[rect(20, y, 44, y + 4) for y in (24, 34, 44)])


def clock():
    return union(ring(32, 32, 24, 5), line(32, 32, 32, 16, 5), line(32, 32, 44, 38, 5))


ICONS = {
    "clock.png": clock(),
    "sourceVideo.png": film(14, 6, 50, 58),
    "sourceVideos.png": union(film(6, 6, 36, 46), film(28, 18, 58, 58)),
    "sourceImage.png": picture(6, 10, 58, 54),
    "sourceDicom.png": dicom_sheet(12, 6, 52, 58),
    "sourceDicoms.png": union(dicom_sheet(4, 4, 38, 50), dicom_sheet(26, 14, 60, 60)),
    "sourceGrabber.png": grabber(),
    "sourceProbe.png": probe(),
    "noSource.png": union(ring(32, 32, 22, 6), line(17, 47, 47, 17, 6)),
    "patient.png": person(),
    "protocol.png": protocol(),
    "institute.png": institute(),
    "trash.png": trash(),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
