#!/usr/bin/env python3
"""Draws the FMD screens' monochrome icons (top bar, timeline, analysis kinds)
with the shapes of make_icons.py, and the graphs' stripe texture with ffmpeg.
Run it from this folder; the pictures are committed beside it."""
import math
import subprocess

from make_icons import disc, line, minus, png, polygon, rect, render, ring, union


def speaker():
    return polygon([(8, 24), (20, 24), (34, 12), (34, 52), (20, 40), (8, 40)])


def waves():
    right = lambda x, y: x > 38
    return union(minus(ring(34, 32, 10, 4), lambda x, y: not right(x, y)),
                 minus(ring(34, 32, 19, 4), lambda x, y: not right(x, y)))


def artery(widen):
    # Two vessel walls; for the dilation test they open towards the right.
    top = lambda x, y: abs(y - (22 - widen * x / 64.0)) <= 2.5 and 6 <= x <= 58
    bottom = lambda x, y: abs(y - (42 + widen * x / 64.0)) <= 2.5 and 6 <= x <= 58
    return union(top, bottom)


ICONS = {
    "pause.png": union(rect(16, 12, 26, 52), rect(38, 12, 48, 52)),
    "soundOn.png": union(speaker(), waves()),
    "soundOff.png": union(speaker(), line(40, 22, 56, 42, 5), line(56, 22, 40, 42, 5)),
    "fmd.png": union(artery(6), rect(26, 4, 38, 12), rect(26, 52, 38, 60)),
    "vasodilation.png": union(artery(10), polygon([(46, 26), (58, 32), (46, 38)])),
    # A ring with an arrow head: back to the first scale.
    "MD-Restore.png": union(minus(ring(32, 32, 18, 6), lambda x, y: x > 32 and y < 32),
                            polygon([(30, 4), (44, 14), (30, 24)])),
}

if __name__ == "__main__":
    for name, shape in ICONS.items():
        with open(name, "wb") as f:
            f.write(png(render(shape, (255, 255, 255))))
    # Grey diagonal stripes, 100 x 100 px, tiled behind the whole-examination graphs.
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=100x100",
                    "-vf", "format=gray,geq=lum='if(lt(mod(X+Y\\,20)\\,6)\\,200\\,40)'",
                    "-frames:v", "1", "diagonalStripes.jpg"], check=True)
